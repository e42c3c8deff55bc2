#pragma once

#include <QString>

#include <exception>

// Why the store refused something, in words a user can act on. SQLite's own
// English message names the same failure for the log; what the window shows
// is the cause, in the interface language.
class StoreFailureReason
{
public:
    enum class Cause {
        // Another program (or connection) holds the store's lock.
        storeHeld,
        diskFull,
        // The disk or the store's folder cannot be written.
        readOnly,
        // The disk failed to read or write.
        readWriteError,
        // The file at the store's path is no notes store, or is damaged.
        notAStore,
        // The note asked for is no longer in the store.
        noteMissing,
        // The store's path is longer than SQLite opens.
        pathTooLong,
        // A folder is where the store keeps a file beside it (its log).
        folderInPlaceOfFile,
        other,
    };

    // The cause of a failure with SQLite's (extended) result code and the
    // system's errno of the failed call, 0 when unknown.
    static Cause classify(int extendedCode, int systemErrno);
    // The cause of any failure: a store error's by its codes; anything
    // else is `other`.
    static Cause of(const std::exception &error);
    // The cause as a clause in the interface language, without a capital
    // or a full stop, to stand in a sentence: "the disk is full".
    static QString text(Cause cause);
    // The cause of any failure as a clause, naming the file beside the
    // store that it is about where there is one.
    static QString describe(const std::exception &error);
};
