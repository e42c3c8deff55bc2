/*
 * Reruns one test function of the current executable as a child process under xvfb-run on the xcb
 * platform, optionally after starting openbox first. A missing tool yields a skip reason. A child
 * that will not start, or that runs past four minutes, yields a failure report. Otherwise the
 * result records whether the child exited normally with code 0, how many PASS lines it printed for
 * the function, and its QtTest verdict lines.
 */
#include "Support/RealDisplay.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

namespace RealDisplay {

bool isCurrent()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

Run runTestFunction(const QString &testClass, const QString &testFunction, Frames frames)
{
    Run run;
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty()) {
        run.skipReason = QStringLiteral("xvfb-run is not installed");
        return run;
    }
    // The child runs this same program with the function name as its argument, so QtTest runs only
    // that function, with all of its data rows.
    QStringList command{QCoreApplication::applicationFilePath(), testFunction};
    // The shell receives openbox as $0 and the test command as $@. It starts openbox in the
    // background with a startup command that touches a fresh temporary file. It then polls for
    // that file every 0.1 s, up to 300 times (about 30 s), removes it and execs the test in its
    // own place.
    if (frames == Frames::windowManager) {
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (openbox.isEmpty()) {
            run.skipReason = QStringLiteral("openbox is not installed");
            return run;
        }
        // The test starts once the window manager has started (it ends
        // with the display).
        command = QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                              QStringLiteral("ready=\"$(mktemp -u)\"; "
                                             "\"$0\" --sm-disable --startup \"touch $ready\" "
                                             ">/dev/null 2>&1 & "
                                             "n=0; while [ ! -e \"$ready\" ] && [ $n -lt 300 ]; do "
                                             "sleep 0.1; n=$((n + 1)); done; "
                                             "rm -f \"$ready\"; exec \"$@\""),
                              openbox} +
            command;
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Setting xcb overrides any QT_QPA_PLATFORM the parent itself was given, such as offscreen.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    child.setProcessEnvironment(environment);
    // Merging stderr into stdout lets a single readAll below gather both for the verdict scan.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Tests run in parallel: each starts its search for a free display
    // number at its own place, so two never race for the same one.
    const qint64 firstDisplay = 100 + QCoreApplication::applicationPid() % 800;
    // -a makes xvfb-run try further display numbers from the -n start, and -s passes a 1280x1024,
    // 24-bit screen to the X server. For example, pid 12345 gives 100 + 345 = 445, and starts
    // always fall in 100 to 899.
    child.start(xvfbRun, QStringList{QStringLiteral("-a"), QStringLiteral("-n"),
                                     QString::number(firstDisplay), QStringLiteral("-s"),
                                     QStringLiteral("-screen 0 1280x1024x24")} +
                             command);
    if (!child.waitForStarted()) {
        run.report = "xvfb-run did not start";
        return run;
    }
    // 240000 ms is four minutes; a child still running then is killed and waited for before the
    // report.
    if (!child.waitForFinished(240000)) {
        child.kill();
        child.waitForFinished();
        run.report = "the run on the private display did not end in time";
        return run;
    }
    const QByteArray output = child.readAll();
    // Data-row verdicts read "PASS   : Class::function(row)", which the startsWith test below
    // still counts.
    const QByteArray pass = QStringLiteral("PASS   : %1::%2").arg(testClass, testFunction).toUtf8();
    QByteArray verdicts;
    for (const QByteArray &line : output.split('\n')) {
        // Keeps failure lines, the pass lines of every function including initTestCase, and the
        // "Loc:" lines that locate failures.
        if (line.startsWith("FAIL!") || line.startsWith("PASS") || line.contains("Loc:"))
            verdicts += line + '\n';
        if (line.startsWith(pass))
            ++run.passes;
    }
    // passed rests on the exit alone, so a caller can use passes to check that the function
    // actually ran.
    run.passed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    // When no verdict lines appear, the last 2000 bytes of output stand in.
    run.report = verdicts.isEmpty() ? output.right(2000) : verdicts;
    return run;
}

} // namespace RealDisplay
