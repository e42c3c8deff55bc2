#pragma once

#include <QString>

// The names of the actions on one note, in the current interface language.
// The editor header's buttons and the notes list's context menu offer the
// same actions and say them in the same words, from here.
namespace NoteActionLabels {

QString pin();
QString unpin();
QString archive();
QString unarchive();
QString moveToTrash();
QString revealInFileManager();
QString stopTracking();
QString restoreFromTrash();
QString deletePermanently();

} // namespace NoteActionLabels
