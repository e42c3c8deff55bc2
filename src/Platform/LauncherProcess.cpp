#include "Platform/LauncherProcess.h"

#include <QProcess>

#include <memory>

namespace LauncherProcess {

void run(const QString &program, const QStringList &arguments,
         std::function<void(bool succeeded)> done)
{
    // No parent: a launcher that stays in the foreground while the program
    // it started runs must not be killed when this program quits.
    auto *process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);

    auto pending = std::make_shared<std::function<void(bool)>>(std::move(done));
    auto finish = [process, pending](bool succeeded) {
        if (*pending) {
            const std::function<void(bool)> callback = std::move(*pending);
            *pending = nullptr;
            callback(succeeded);
        }
        process->deleteLater();
    };
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [finish](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart)
                             finish(false);
                     });
    QObject::connect(process, &QProcess::finished, process,
                     [finish](int exitCode, QProcess::ExitStatus status) {
                         finish(status == QProcess::NormalExit && exitCode == 0);
                     });
    process->start();
}

} // namespace LauncherProcess
