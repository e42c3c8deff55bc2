#pragma once

#include "Base/AppError.h"

// A Markdown file on disk that could not be read or written; the message
// names the file and the cause, in the interface language.
class LocalFileError : public AppError
{
public:
    static LocalFileError cannotRead(const QString &path, const QString &cause);
    static LocalFileError notUtf8(const QString &path);
    static LocalFileError cannotWrite(const QString &path, const QString &cause);
    // The cause of a write refused because the file was never read.
    static QString notRead();

private:
    using AppError::AppError;
};
