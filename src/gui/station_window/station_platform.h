#pragma once

#include "desktop/qt_platform.h"

class QThread;

// The desktop seam of carrier-station. A tone plays on a thread of its own:
// the Qt seam's tone returns when the sound has ended, and a 600 ms FAIL
// tone would freeze the other lanes' banners and the address field.
// Tones still follow each other in the order they were asked for.
class StationPlatform : public QtPlatform {
public:
    StationPlatform();
    ~StationPlatform() override;

    void tone(int frequencyHz, int durationMs) override;

private:
    QThread* toneThread_;
    QObject* toneContext_;
};
