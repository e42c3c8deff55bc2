#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Desktop launchers (xdg-email and the like) tell by their exit status
// whether a program took the request, a moment after they started.
namespace LauncherProcess {

// Starts the program with its arguments (never through a shell) and calls
// done once, from the event loop: false when it could not be started, ended
// with an error or was killed; true when it ended successfully. The window
// is never blocked, and a launcher that stays in the foreground is left
// running when this program quits.
void run(const QString &program, const QStringList &arguments,
         std::function<void(bool succeeded)> done);

// The exit code of a run that ended, notFound when the program could not
// be started and crashed when it was killed or crashed.
constexpr int notFound = -1;
constexpr int crashed = -2;

// As run(), but tells the program's exit code.
void runForExitCode(const QString &program, const QStringList &arguments,
                    std::function<void(int exitCode)> ended);

} // namespace LauncherProcess
