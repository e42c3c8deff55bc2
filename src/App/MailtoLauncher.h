#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Hands a mailto address to the desktop's mail program through xdg-email
// and tells, once it is known, whether a mail program could be started.
namespace MailtoLauncher {

inline const QString defaultProgram = QStringLiteral("xdg-email");

// Starts the launcher with the address as its one argument (never through a
// shell). done(false) comes when the launcher could not be started or
// reported a failure (no mail program set up, for instance); done(true) when
// it ended successfully. A mail program that keeps running is left alone,
// also when this program quits.
void open(const QUrl &mailto, std::function<void(bool started)> done,
          const QString &program = defaultProgram);

} // namespace MailtoLauncher
