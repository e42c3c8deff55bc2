#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Hands a note to the desktop's mail program as a new message through
// xdg-email: the subject and a readable plain-text body, each as an argument
// of its own (never a shell, never a compose address the text could add
// fields to). Nothing is sent and no recipient is set.
class EmailComposer
{
public:
    enum class Outcome {
        // The mail program took the message.
        composed,
        // No mail program could be opened: xdg-email is missing, could not
        // be started, or found no mail program.
        noMailProgram,
        // The message is longer than a command line can hand over.
        tooLong,
        // The note's page could not be read to its end, so its text would
        // be missing a part.
        unreadable,
        // The mail program was found but did not take the message.
        failed,
    };
    // What the caller hears once it is known.
    using Done = std::function<void(Outcome outcome)>;
    // Starts a program with arguments and calls ended once with its exit
    // code, or LauncherProcess::notFound or ::crashed.
    using Launcher = std::function<void(const QString &program, const QStringList &arguments,
                                        std::function<void(int exitCode)> ended)>;

    // Starts xdg-email with QProcess and waits for its exit code without
    // blocking the event loop.
    EmailComposer();
    explicit EmailComposer(Launcher launcher);

    // Starts the mail program with the message. The outcome comes at once
    // when xdg-email is missing or the message is too long, else once
    // xdg-email has ended. A mail program that keeps running is left alone.
    void composeEmail(const QString &subject, const QString &html, Done done) const;

    // xdg-email's arguments: "--utf8", then "--subject" and the subject on
    // one line, then "--body" and the body; an empty subject or body is
    // left out (the program refuses empty ones).
    static QStringList arguments(const QString &subject, const QString &body);
    // Whether xdg-email can hand the message on: it passes subject and body
    // on as one percent-encoded address, and the system takes no single
    // argument longer than 128 KiB.
    static bool fitsCommandLine(const QString &subject, const QString &body);
    // The text of an HTML page as the message's plain-text body; nothing
    // when the page could not be read to its end.
    static std::optional<QString> plainText(const QString &html);
    // What the user is told, in the interface language; empty for composed.
    static QString outcomeText(Outcome outcome);

private:
    Launcher m_launcher;
};
