/*
 * Keeps the message together with its UTF-8 bytes made once, so what() returns a pointer that
 * lives as long as the error.
 */
#include "Base/AppError.h"

#include <utility>

AppError::AppError(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{
}

QString AppError::messageOf(const std::exception &error)
{
    if (const auto *appError = dynamic_cast<const AppError *>(&error))
        return appError->message();
    return QString::fromUtf8(error.what());
}
