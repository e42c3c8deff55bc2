#pragma once

#include "Store/Sqlite/StoreFileState.h"

#include <QString>

#include <optional>

// What the program last did to its store file with the write-ahead log
// beside it, kept in "<store>.checkpointed". SQLite applies whatever log
// it finds beside a store file; the record says which file that log was
// written for, so a launch can tell a log left by a crash from one left
// beside a file put in the store's place afterwards (a backup restored).
//
// The record is written before the program's first write into the store
// file ("copying", with the state the file had) and again once the copy
// is done and on disk ("copied", with the state it has now). A process
// killed between the two leaves "copying": the file's content then cannot
// be judged, only that it is still the same file.
//
// It also names the log file the program wrote beside the store then: a
// log that is another file was put there by someone else (a store restored
// together with its log), and the record says nothing about it.
class CheckpointRecord
{
public:
    enum class Stage { copying, copied };

    Stage stage = Stage::copied;
    StoreFileState file;
    // The log file beside the store; none when there was none.
    std::optional<FileIdentity> log;

    // "<store>.checkpointed": a name SQLite never opens.
    static QString pathFor(const QString &storePath);
    // Nothing when there is no record or it cannot be read whole.
    static std::optional<CheckpointRecord> read(const QString &storePath);
    // Written whole or not at all (the old record stays on failure).
    bool write(const QString &storePath) const;
    // True when no record is left.
    static bool remove(const QString &storePath);

    // The record as it stands for the store at storePath now.
    static CheckpointRecord of(Stage stage, const StoreFileState &file, const QString &storePath);

    // Whether a log beside `current` (nothing: no store file) was written
    // for it. A file still being copied into is judged by its identity
    // only, as the copy has changed its size and time.
    bool describes(const std::optional<StoreFileState> &current) const;

    friend bool operator==(const CheckpointRecord &, const CheckpointRecord &) = default;
};
