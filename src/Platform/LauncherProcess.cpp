/*
 * Starts a program without waiting and reports exactly once how it ended; run() reduces that
 * report to success or failure. A callback shared by both signal handlers is emptied on first use,
 * and the process object deletes itself later whichever way it ended.
 */
#include "Platform/LauncherProcess.h"

#include <QProcess>

#include <memory>

namespace LauncherProcess {

void run(const QString &program, const QStringList &arguments,
         std::function<void(bool succeeded)> done)
{
    // Zero is success; any other code, including the negative notFound and crashed, is failure.
    runForExitCode(program, arguments, [done = std::move(done)](int exitCode) {
        if (done)
            done(exitCode == 0);
    });
}

void runForExitCode(const QString &program, const QStringList &arguments,
                    std::function<void(int exitCode)> ended)
{
    // No parent: a launcher that stays in the foreground while the program
    // it started runs must not be killed when this program quits.
    auto *process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);

    // Whichever handler fires first takes the callback; a later one finds it empty and only
    // schedules deletion again.
    auto pending = std::make_shared<std::function<void(int)>>(std::move(ended));
    auto finish = [process, pending](int exitCode) {
        if (*pending) {
            const std::function<void(int)> callback = std::move(*pending);
            *pending = nullptr;
            callback(exitCode);
        }
        process->deleteLater();
    };
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [finish](QProcess::ProcessError error) {
                         // A crash also emits finished, which reports it as crashed; a failed
                         // start emits no finished, so only it ends here.
                         if (error == QProcess::FailedToStart)
                             finish(notFound);
                     });
    QObject::connect(process, &QProcess::finished, process,
                     [finish](int exitCode, QProcess::ExitStatus status) {
                         finish(status == QProcess::NormalExit ? exitCode : crashed);
                     });
    process->start();
}

} // namespace LauncherProcess
