/*
 * Turns the address into its fully percent-encoded text and passes it, with done, to
 * LauncherProcess::run.
 */
#include "App/MailtoLauncher.h"

#include "Platform/LauncherProcess.h"

namespace MailtoLauncher {

void open(const QUrl &mailto, std::function<void(bool started)> done, const QString &program)
{
    LauncherProcess::run(program, {mailto.toString(QUrl::FullyEncoded)}, std::move(done));
}

} // namespace MailtoLauncher
