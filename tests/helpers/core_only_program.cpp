// A program built from the core alone: the check of its libraries proves the
// core needs no window library.
#include "wire/hex_text.h"
#include "link/module_session.h"
#include "serial/comm_control.h"

int main()
{
    CommControl port;
    ModuleSession session(port);
    return bytesToHex(QByteArray::fromHex("E1")) == QStringLiteral("E1") && !session.search().running() ? 0 : 1;
}
