#pragma once

// The tones that tell PASS from FAIL without looking: a short high one for
// a good unit, a long low one for a bad one.
struct StationTones {
    static constexpr int passHz = 1800;
    static constexpr int passMs = 120;
    static constexpr int failHz = 440;
    static constexpr int failMs = 600;
};
