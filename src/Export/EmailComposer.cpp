#include "Export/EmailComposer.h"

#include "Base/AppLanguage.h"
#include "Export/EmailBodyText.h"
#include "Platform/LauncherProcess.h"

#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// The exit code xdg-email gives when it found no program for the message.
constexpr int noMethodAvailable = 3;

// The longest single argument the system passes to a program, less room
// for what xdg-email and the mail program put around the address.
constexpr qsizetype longestAddress = 128 * 1024 - 1024;

// The length of the text as xdg-email percent-encodes it: letters, digits
// and "@.-\/" stay, a line break becomes "%0D%0A", every other byte "%XX".
qsizetype encodedLength(const QString &text)
{
    qsizetype length = 0;
    for (const char byte : text.toUtf8()) {
        const auto c = static_cast<unsigned char>(byte);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '@' || c == '.' || c == '-' || c == '\\' || c == '/')
            length += 1;
        else if (c == '\n')
            length += 6;
        else
            length += 3;
    }
    return length;
}

} // namespace

EmailComposer::EmailComposer()
    // The launcher's exit code tells whether a mail program took the
    // message: xdg-email ends with an error when none is set up.
    : EmailComposer(LauncherProcess::runForExitCode)
{
}

EmailComposer::EmailComposer(Launcher launcher)
    : m_launcher(std::move(launcher))
{
}

QStringList EmailComposer::arguments(const QString &subject, const QString &body)
{
    QStringList arguments{QStringLiteral("--utf8")};
    // A subject is one header line: a line break in a title must not start
    // another header.
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]+"));
    const QString oneLine = QString(subject).replace(lineBreaks, QStringLiteral(" "));
    if (!oneLine.isEmpty())
        arguments << QStringLiteral("--subject") << oneLine;
    if (!body.isEmpty())
        arguments << QStringLiteral("--body") << body;
    return arguments;
}

bool EmailComposer::fitsCommandLine(const QString &subject, const QString &body)
{
    // "mailto:?subject=…&body=…&"
    const qsizetype address = 17 + encodedLength(subject) + 6 + encodedLength(body) + 1;
    return address <= longestAddress;
}

std::optional<QString> EmailComposer::plainText(const QString &html)
{
    return EmailBodyText::fromHtml(html);
}

QString EmailComposer::outcomeText(Outcome outcome)
{
    switch (outcome) {
    case Outcome::composed:
        return QString();
    case Outcome::noMailProgram:
        return AppLanguage::pick(
            QStringLiteral("Nie udało się otworzyć żadnego programu pocztowego. Ustaw domyślny "
                           "program pocztowy w ustawieniach pulpitu i spróbuj ponownie."),
            QStringLiteral("No mail program could be opened. Set a default mail program in the "
                           "desktop's settings and try again."));
    case Outcome::tooLong:
        return AppLanguage::pick(
            QStringLiteral("Notatka jest zbyt długa, by przekazać ją programowi pocztowemu. "
                           "Wyeksportuj ją do pliku i dołącz go do wiadomości."),
            QStringLiteral("The note is too long to hand to the mail program. Export it to a "
                           "file and attach that to a message."));
    case Outcome::unreadable:
        return AppLanguage::pick(
            QStringLiteral("Nie udało się odczytać całej notatki, więc nie została przekazana "
                           "programowi pocztowemu. Wyeksportuj ją do pliku HTML i dołącz go do "
                           "wiadomości."),
            QStringLiteral("The note could not be read to its end, so it was not handed to the "
                           "mail program. Export it to an HTML file and attach that to a "
                           "message."));
    case Outcome::failed:
        break;
    }
    return AppLanguage::pick(QStringLiteral("Nie można wysłać e-maila. Sprawdź czy masz "
                                            "skonfigurowane konto pocztowe w programie pocztowym."),
                             QStringLiteral("Cannot send email. Please check that you have "
                                            "a mail account configured in the mail program."));
}

void EmailComposer::composeEmail(const QString &subject, const QString &html, Done done) const
{
    auto tell = [&done](Outcome outcome) {
        if (done)
            done(outcome);
    };
    const std::optional<QString> text = plainText(html);
    if (!text) {
        tell(Outcome::unreadable);
        return;
    }
    const QString &body = *text;
    if (!fitsCommandLine(subject, body)) {
        tell(Outcome::tooLong);
        return;
    }
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty() || !m_launcher) {
        tell(Outcome::noMailProgram);
        return;
    }
    m_launcher(program, arguments(subject, body), [done = std::move(done)](int exitCode) {
        if (!done)
            return;
        if (exitCode == 0)
            done(Outcome::composed);
        else if (exitCode == LauncherProcess::notFound || exitCode == noMethodAvailable)
            done(Outcome::noMailProgram);
        else
            done(Outcome::failed);
    });
}
