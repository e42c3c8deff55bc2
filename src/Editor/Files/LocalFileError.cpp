#include "Editor/Files/LocalFileError.h"

LocalFileError LocalFileError::cannotRead(const QString &path, const QString &cause)
{
    return LocalFileError(QStringLiteral("Cannot read file: ") + path + QStringLiteral(" (") +
                          cause + u')');
}

LocalFileError LocalFileError::notUtf8(const QString &path)
{
    return LocalFileError(QStringLiteral("File is not valid UTF-8 text: ") + path);
}

LocalFileError LocalFileError::cannotWrite(const QString &path, const QString &cause)
{
    return LocalFileError(QStringLiteral("Cannot write file: ") + path + QStringLiteral(" (") +
                          cause + u')');
}
