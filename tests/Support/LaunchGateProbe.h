#pragma once

#include "App/LaunchGate.h"

// Acts for a LaunchGate's timers from a test, at the point the test holds
// it at.
class LaunchGateProbe
{
public:
    // What the gate does each time its retry timer fires: looks at the
    // store's lock and socket again, and asks the instance again when no
    // hand-over is under way.
    static void retryNow(LaunchGate &gate) { gate.lookAtLock(); }
};
