#include "Export/EmailComposer.h"

#include "Platform/LauncherProcess.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextDocument>

EmailComposer::EmailComposer()
    // The launcher's exit status tells whether a mail program took the
    // message: xdg-email ends with an error when none is set up.
    : EmailComposer(LauncherProcess::run)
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

QString EmailComposer::plainText(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText().trimmed();
}

void EmailComposer::composeEmail(const QString &subject, const QString &html, Done done) const
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty() || !m_launcher) {
        if (done)
            done(false);
        return;
    }
    m_launcher(program, arguments(subject, plainText(html)), std::move(done));
}
