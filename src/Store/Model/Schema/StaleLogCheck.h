#pragma once

#include <QString>

// Looks, before a store is opened, at the write-ahead log a crash (or a
// kill) left beside it. SQLite applies any log it finds to whatever file
// has the store's name, so a log left beside a file put there afterwards (a
// backup moved or copied into place) would overwrite that file's pages with
// others and leave it malformed. The store's CheckpointRecord says which
// file the log was written for; a log the record shows to belong to
// another file is set aside under a name SQLite never opens, its index
// removed, and the store opens as it is.
//
// Where it cannot be told, the log is kept, as SQLite would: no record (a
// store last written by an earlier version), a log with no pages, a log
// that is not the file the program wrote (put back with the store, from
// the same backup), or one another program has open (it may have copied
// the log itself).
class StaleLogCheck
{
public:
    enum class Verdict {
        // No log, or one that belongs to the file: it is applied.
        kept,
        setAside,
        // The log belongs to another file but could not be set aside.
        stuck,
    };
    struct Outcome
    {
        Verdict verdict = Verdict::kept;
        // The log's new name (set aside) or its path (stuck).
        QString logPath;
        // The system's words for a log that could not be set aside.
        QString error;
    };

    // `stamp` ("20261214T101500Z") goes into the log's new name.
    static Outcome run(const QString &storePath, const QString &stamp);

    // The name a log file of the store is set aside under.
    static QString setAsideName(const QString &logPath, const QString &stamp);
};
