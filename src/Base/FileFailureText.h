#pragma once

#include <QString>

// Why the system refused to write or read a user's file, as a clause in the
// interface language that names the file (or its folder, where the folder
// is the cause): "the folder “/x/y” does not exist". The system's own
// English words are for the log.
namespace FileFailureText {

// For a write of the file at `path` that failed with the errno; 0 means the
// file was replaced by another while it was being written.
QString writing(const QString &path, int errorNumber);

// For a read of the file at `path` that failed with the errno.
QString reading(const QString &path, int errorNumber);

} // namespace FileFailureText
