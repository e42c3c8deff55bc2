#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Hands a note to the desktop's mail program as a new message through
// xdg-email: the subject and a readable plain-text body, each as an argument
// of its own (never a shell, never a compose address the text could add
// fields to). Nothing is sent and no recipient is set.
class EmailComposer
{
public:
    // Starts a program with arguments, detached; false when it could not.
    using Launcher = std::function<bool(const QString &program, const QStringList &arguments)>;

    // Starts programs with QProcess::startDetached.
    EmailComposer();
    explicit EmailComposer(Launcher launcher);

    // True when the mail program was started with the message; false when
    // xdg-email is missing or could not be started.
    bool composeEmail(const QString &subject, const QString &html) const;

    // xdg-email's arguments: "--utf8", then "--subject" and the subject on
    // one line, then "--body" and the body; an empty subject or body is
    // left out (the program refuses empty ones).
    static QStringList arguments(const QString &subject, const QString &body);
    // The text of an HTML page as a mail program shows plain text.
    static QString plainText(const QString &html);

private:
    Launcher m_launcher;
};
