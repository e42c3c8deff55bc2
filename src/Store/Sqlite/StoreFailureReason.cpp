/*
 * Turns a store failure into a Cause, and a Cause into a clause in the interface language.
 * classify() decides mainly by the primary result code and consults the errno only for I/O errors
 * and files that would not open. of() applies classify() to a SqliteError and calls every other
 * exception `other`. describe() builds on of() and text(), naming the file when a folder stands
 * where a companion file belongs.
 */
#include "Store/Sqlite/StoreFailureReason.h"

#include "Base/AppLanguage.h"
#include "Store/Sqlite/SqliteError.h"

#include <sqlite3.h>

#include <cerrno>

StoreFailureReason::Cause StoreFailureReason::classify(int extendedCode, int systemErrno)
{
    // Only the low byte, the primary code, chooses the case: SQLITE_IOERR_WRITE, for example,
    // counts as SQLITE_IOERR.
    switch (extendedCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Cause::storeHeld;
    case SQLITE_FULL:
        return Cause::diskFull;
    case SQLITE_READONLY:
        // The store file was moved or replaced under the connection: not
        // something a writable disk would mend.
        return extendedCode == SQLITE_READONLY_DBMOVED ? Cause::other : Cause::readOnly;
    case SQLITE_PERM:
        return Cause::readOnly;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return Cause::notAStore;
    case SQLITE_NOTFOUND:
        return Cause::noteMissing;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        // These two go on to the errno switch below instead of returning here.
        break;
    default:
        return Cause::other;
    }
    // An I/O error or a file that would not open: the system's errno of
    // that call tells the disk's state more exactly.
    switch (systemErrno) {
    // These values may also have been set by SqliteError::fromConnection after it inspected the
    // folder and the path, not only by SQLite.
    case ENAMETOOLONG:
        return Cause::pathTooLong;
    case EISDIR:
        return Cause::folderInPlaceOfFile;
    case ENOSPC:
    case EDQUOT:
        return Cause::diskFull;
    case EROFS:
    case EACCES:
    case EPERM:
        return Cause::readOnly;
    default:
        break;
    }
    // An I/O error with an unlisted errno such as EIO gives readWriteError. A file that would not
    // open with ENOENT gives other.
    return (extendedCode & 0xff) == SQLITE_IOERR ? Cause::readWriteError : Cause::other;
}

StoreFailureReason::Cause StoreFailureReason::of(const std::exception &error)
{
    // A pointer dynamic_cast yields null for any other exception type, so this never throws.
    if (const auto *store = dynamic_cast<const SqliteError *>(&error))
        return classify(store->extendedCode(), store->systemErrno());
    return Cause::other;
}

QString StoreFailureReason::text(Cause cause)
{
    switch (cause) {
    case Cause::storeHeld:
        return AppLanguage::pick("inny program trzyma bazę notatek",
                                 "another program holds the notes store");
    case Cause::diskFull:
        return AppLanguage::pick("dysk jest pełny", "the disk is full");
    case Cause::readOnly:
        return AppLanguage::pick("dysk lub folder bazy notatek jest tylko do odczytu",
                                 "the disk or folder of the notes store is read-only");
    case Cause::readWriteError:
        return AppLanguage::pick("wystąpił błąd odczytu lub zapisu na dysku",
                                 "a read or write error occurred on the disk");
    case Cause::notAStore:
        return AppLanguage::pick("plik bazy notatek nie jest bazą notatek lub jest uszkodzony",
                                 "the notes store's file is not a notes store or is damaged");
    case Cause::noteMissing:
        return AppLanguage::pick("notatki nie ma już w bazie",
                                 "the note is no longer in the store");
    case Cause::pathTooLong:
        // The limit is worked out at call time from the default VFS, eight bytes below its path
        // limit.
        return AppLanguage::pick(
                   QStringLiteral("ścieżka jest dłuższa, niż przyjmuje baza notatek (limit: %1 B)"),
                   QStringLiteral("the path is longer than the notes store accepts (limit: %1 "
                                  "bytes)"))
            .arg(SqliteError::longestStorePath());
    case Cause::folderInPlaceOfFile:
        return AppLanguage::pick(
            "w miejscu pliku, który baza notatek trzyma obok siebie, jest folder",
            "a folder is where the notes store keeps a file beside it");
    case Cause::other:
        break;
    }
    return AppLanguage::pick("baza notatek zgłosiła błąd", "the notes store reported an error");
}

QString StoreFailureReason::describe(const std::exception &error)
{
    const Cause cause = of(error);
    const auto *store = dynamic_cast<const SqliteError *>(&error);
    // The specific clause needs a file name; without one, the general clause for the same cause is
    // used.
    if (cause == Cause::folderInPlaceOfFile && store && !store->file().isEmpty()) {
        return AppLanguage::pick(
                   QStringLiteral("w miejscu pliku „%1”, który baza notatek trzyma obok siebie, "
                                  "jest folder"),
                   QStringLiteral("“%1”, a file the notes store keeps beside it, is a folder"))
            .arg(store->file());
    }
    return text(cause);
}
