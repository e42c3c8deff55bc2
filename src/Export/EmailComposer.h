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
    // What the caller hears once it is known: true when the mail program
    // took the message, false when it could not.
    using Done = std::function<void(bool composed)>;
    // Starts a program with arguments and calls done once: false when it
    // could not be started or ended with an error, true when it ended well.
    using Launcher =
        std::function<void(const QString &program, const QStringList &arguments, Done done)>;

    // Starts xdg-email with QProcess and waits for its exit status without
    // blocking the event loop.
    EmailComposer();
    explicit EmailComposer(Launcher launcher);

    // Starts the mail program with the message. done(false) comes at once
    // when xdg-email is missing, and later when it could not be started or
    // failed (no mail program set up, for instance); done(true) when it
    // ended successfully. A mail program that keeps running is left alone.
    void composeEmail(const QString &subject, const QString &html, Done done) const;

    // xdg-email's arguments: "--utf8", then "--subject" and the subject on
    // one line, then "--body" and the body; an empty subject or body is
    // left out (the program refuses empty ones).
    static QStringList arguments(const QString &subject, const QString &body);
    // The text of an HTML page as a mail program shows plain text.
    static QString plainText(const QString &html);

private:
    Launcher m_launcher;
};
