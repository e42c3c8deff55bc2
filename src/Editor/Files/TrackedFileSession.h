#pragma once

#include "Editor/Files/TrackedFileEditor.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

class TrackedFile;
struct Note;

// The open note's file on disk as the editor sees it: opening and closing
// it, writing the editor's text through to it, and deciding what the editor
// shows and asks when the file changes, goes missing or is replaced, or a
// write fails. The file itself (reading, writing, watching) is TrackedFile's.
//
// A change on disk while the editor holds the file's text comes straight
// into the editor; a change against unsaved typing waits for the user's
// choice, and until then nothing is written. A note left with that choice
// open asks it again when it is opened next, in this run or a later one:
// the note's bookmark records the file as it stood when it last held the
// note's text, and is renewed only when the file holds it again.
class TrackedFileSession : public QObject
{
    Q_OBJECT
public:
    explicit TrackedFileSession(TrackedFileEditor &editor, QObject *parent = nullptr);
    ~TrackedFileSession() override;

    bool isOpen() const { return m_file != nullptr; }
    // Empty when no file is open.
    QString path() const;
    bool isWatching() const;

    // Opens the note's file, renews a stale bookmark, shows the file's text
    // (or the typing the store kept for it) and starts watching. A file that
    // cannot be read stays closed and the note's stored text is shown.
    void open(const Note &note);
    void close();

    // Writes the text to the file; true when the file holds it. Nothing is
    // written while a choice is open or the file is not where it was.
    bool writeThrough(const QString &text);
    // Records in the note, about to be stored, that the file holds its
    // text as the file stands now (after writeThrough() succeeded, or the
    // file's own text was taken into the editor).
    void recordSync(Note &note) const;

    // The user's answers to the notice (see EditorViewModel).
    void reloadFromDisk();
    void keepEditorText();
    void retryWrite();
    void saveAgain();
    // Closes the file without remembering an open choice.
    void stopTracking();

    void setReloadDelay(int milliseconds);
    void flushPendingReload();
    bool hasPendingReload() const;

signals:
    // The file was read again after an event (changed or not).
    void checked();

private:
    // `note` as the store had it; changedMeanwhile, whether the file is no
    // longer as its bookmark recorded it.
    void showTextTheFileLacks(const Note &note, bool changedMeanwhile);
    void onDiskTextChanged(const QString &text);
    void onPresenceChanged();
    void reportWriteError(const QString &message);

    TrackedFileEditor &m_editor;
    std::unique_ptr<TrackedFile> m_file;
    QUuid m_noteID;
    int m_reloadDelay = -1;
    std::optional<QString> m_diskTextAwaitingChoice;
    // Notes left in this run while a change on disk waited for a choice.
    // Their bookmarks tell it too, but a change made within the same tick
    // of the file system's clock as our last write leaves the same time.
    QSet<QUuid> m_notesLeftWithDiskChange;
};
