/*
 * Builds the failure messages for a tracked file, each a lowercase clause chosen by
 * AppLanguage::pick for the interface language, with the path and cause filled in afterwards.
 */
#include "Editor/Files/LocalFileError.h"

#include "Base/AppLanguage.h"

// Each message stands inside the editor's notice, which says what failed
// and what happens to the text: a clause in the interface language.

LocalFileError LocalFileError::cannotRead(const QString &path, const QString &cause)
{
    // The two-argument arg() fills %1 and %2 in one pass, so a path that itself contains "%2" is
    // not replaced by the cause.
    return LocalFileError(AppLanguage::pick(QStringLiteral("nie można odczytać pliku %1: %2"),
                                            QStringLiteral("cannot read file %1: %2"))
                              .arg(path, cause));
}

LocalFileError LocalFileError::notUtf8(const QString &path)
{
    return LocalFileError(AppLanguage::pick(QStringLiteral("plik %1 nie jest tekstem UTF-8"),
                                            QStringLiteral("file %1 is not valid UTF-8 text"))
                              .arg(path));
}

LocalFileError LocalFileError::cannotWrite(const QString &path, const QString &cause)
{
    return LocalFileError(AppLanguage::pick(QStringLiteral("nie można zapisać pliku %1: %2"),
                                            QStringLiteral("cannot write file %1: %2"))
                              .arg(path, cause));
}

// Only the cause is returned here; cannotWrite() wraps it with the path.
QString LocalFileError::notRead()
{
    return AppLanguage::pick(QStringLiteral("plik nie został wcześniej odczytany"),
                             QStringLiteral("the file was not read first"));
}
