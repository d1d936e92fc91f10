#pragma once

#include <functional>

// Runs the event loop until done() holds or timeoutMs have passed; whether
// done() held. Checks every millisecond or so, so a test waits no longer than
// what it waits for.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 3000);
