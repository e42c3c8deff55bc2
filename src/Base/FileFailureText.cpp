/*
 * Turns the errno of a failed read or write into a localised phrase that names the file or its
 * folder. writing and reading try their own causes first, then ask shared for the causes both
 * have, and end with a generic phrase that carries the raw error number. The file is named by its
 * last path component, the folder by its absolute path in native separators.
 */
#include "Base/FileFailureText.h"

#include "Base/AppLanguage.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace FileFailureText {

namespace {

QString pick(const char *polish, const char *english, const QString &name)
{
    // The phrase is picked first and the name filled in after, so %1 takes the same name in either
    // language.
    return AppLanguage::pick(polish, english).arg(name);
}

// The causes a read and a write share.
QString shared(const QString &path, int errorNumber)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const QString folder = QDir::toNativeSeparators(info.absolutePath());
    switch (errorNumber) {
    case ENOTDIR:
        return pick("część ścieżki do „%1” nie jest folderem",
                    "part of the path to “%1” is not a folder", name);
    // A read-only disk is reported by the folder, the place that cannot change; the other shared
    // causes name the file.
    case EROFS:
        return pick("dysk z folderem „%1” jest tylko do odczytu",
                    "the disk holding the folder “%1” is read-only", folder);
    case EIO:
        return pick("wystąpił błąd odczytu lub zapisu na dysku z plikiem „%1”",
                    "a read or write error occurred on the disk holding “%1”", name);
    case ENAMETOOLONG:
        return pick("nazwa lub ścieżka „%1” jest za długa", "the name or path of “%1” is too long",
                    name);
    case EISDIR:
        return pick("„%1” jest folderem, a nie plikiem", "“%1” is a folder, not a file", name);
    default:
        break;
    }
    // An empty result means no shared cause matched, and both callers then fall back to their
    // generic phrase.
    return QString();
}

} // namespace

QString writing(const QString &path, int errorNumber)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const QString folder = QDir::toNativeSeparators(info.absolutePath());
    switch (errorNumber) {
    // An errno of 0 is read as the file having been replaced while it was written, not as a system
    // refusal.
    case 0:
        return pick("„%1” został zastąpiony innym plikiem w trakcie zapisu",
                    "“%1” was replaced by another file while it was being written", name);
    case ENOSPC:
    // Being over a disk quota reads the same as a full disk.
    case EDQUOT:
        return pick("na dysku zabrakło miejsca na „%1”", "the disk has no room left for “%1”",
                    name);
    case ENOENT:
        // When writing, a missing entry is taken to be the folder, so the folder is named; reading
        // names the file instead.
        return pick("folder „%1” nie istnieje", "the folder “%1” does not exist", folder);
    case EACCES:
    case EPERM:
        return pick("brak uprawnień do zapisu w folderze „%1”",
                    "there is no permission to write in the folder “%1”", folder);
    case EFBIG:
        return pick("„%1” jest za duży dla tego dysku", "“%1” is too large for this disk", name);
    default:
        break;
    }
    const QString common = shared(path, errorNumber);
    if (!common.isEmpty())
        return common;
    // The name fills %1 and the number %2, so the user still sees the raw code of an unlisted
    // cause.
    return AppLanguage::pick(QStringLiteral("system odmówił zapisu „%1” (błąd %2)"),
                             QStringLiteral("the system refused to write “%1” (error %2)"))
        .arg(name)
        .arg(errorNumber);
}

QString reading(const QString &path, int errorNumber)
{
    const QString name = QFileInfo(path).fileName();
    switch (errorNumber) {
    case ENOENT:
        // A missing file on reading names the file itself, as the file is what was asked for.
        return pick("„%1” nie istnieje", "“%1” does not exist", name);
    case EACCES:
    case EPERM:
        return pick("brak uprawnień do odczytu „%1”", "there is no permission to read “%1”", name);
    default:
        break;
    }
    const QString common = shared(path, errorNumber);
    if (!common.isEmpty())
        return common;
    return AppLanguage::pick(QStringLiteral("system odmówił odczytu „%1” (błąd %2)"),
                             QStringLiteral("the system refused to read “%1” (error %2)"))
        .arg(name)
        .arg(errorNumber);
}

} // namespace FileFailureText
