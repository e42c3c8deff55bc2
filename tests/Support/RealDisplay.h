#pragma once

#include <QByteArray>
#include <QString>

// Some faults show only on a real X display (the offscreen platform keeps no
// picture of what a window shows). A test that looks at the screen runs
// itself again, as a child on a private X server started by xvfb-run, with
// the xcb platform.
namespace RealDisplay {

struct Run
{
    // Why the run could not happen (no xvfb-run); empty when it ran.
    QString skipReason;
    // Whether the child ended normally with exit code 0.
    bool passed = false;
    // How many "PASS" lines the child printed for the test function (one
    // per data row).
    int passes = 0;
    // The child's own verdict lines, or the end of its output when there
    // are none (the web engine is talkative).
    QByteArray report;
};

// Whether this process already draws on an X display.
bool isCurrent();

// Whether a window manager frames the windows on the private display (the
// child waits for it to frame a window before it tests).
enum class Frames { none, windowManager };

// Runs one test function of this test program on a private X display.
// `testClass` is the QObject class name QtTest prints in its verdicts.
Run runTestFunction(const QString &testClass, const QString &testFunction,
                    Frames frames = Frames::none);

} // namespace RealDisplay
