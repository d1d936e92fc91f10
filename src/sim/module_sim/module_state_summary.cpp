/*
 * Describes a configured module by decoding the read reply built from its state, and an
 * unconfigured one by its serial rate alone.
 */
#include "module_sim/module_state_summary.h"
#include "wire/frame_text.h"
#include "wire/module_frames.h"

QString moduleStateSummary(const ModuleState& state)
{
    return (state.configured ? describeParameters(readReplyFrame(state))
                             : QStringLiteral("unconfigured, serial %1Bps").arg(state.serialBaudRate()))
        + QStringLiteral(", hardware %1, software %2").arg(state.hardwareNumber).arg(state.softwareVersion);
}
