#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// Base of every failure the program reports to a caller. message() is the
// text shown to the user or printed after a log prefix; what() gives the
// same text in UTF-8 for code that only knows std::exception.
class AppError : public std::exception
{
public:
    explicit AppError(QString message);

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

    // The message of any failure: an AppError's own, another's what().
    static QString messageOf(const std::exception &error);

private:
    QString m_message;
    QByteArray m_utf8;
};
