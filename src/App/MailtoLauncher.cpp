#include "App/MailtoLauncher.h"

#include <QProcess>

#include <memory>

namespace MailtoLauncher {

void open(const QUrl &mailto, std::function<void(bool started)> done, const QString &program)
{
    // No parent: a launcher that stays in the foreground while the mail
    // program runs must not be killed when this program quits.
    auto *process = new QProcess;
    process->setProgram(program);
    process->setArguments({mailto.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);

    auto report = std::make_shared<std::function<void(bool)>>(std::move(done));
    auto finish = [process, report](bool started) {
        if (*report) {
            auto callback = std::move(*report);
            *report = nullptr;
            callback(started);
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

} // namespace MailtoLauncher
