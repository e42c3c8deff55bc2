#pragma once

#include "Editor/LocalFileText.h"
#include "Store/Bookmarks/BookmarkAccess.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

// The Markdown file on disk that the note in the editor tracks, while it is
// open: the access to it, the text last read from or written to it (the
// "synced" text), the form it writes its text in, and a watcher that
// notices other programs' changes.
//
// The synced text is what tells our own writes from outside changes: after
// every event the file is read again (a short delay later, so a burst of
// events reads once) and only text that differs from the synced text is
// reported. Nothing is ever written to a file that was not read first.
//
// QFileSystemWatcher loses a file that is replaced by a rename (every
// atomic save, ours included) or deleted, so the watch is re-armed after
// each event, and the file's folder is watched too, so that a file that
// disappears and comes back is picked up.
class TrackedFile : public QObject
{
    Q_OBJECT
public:
    explicit TrackedFile(BookmarkAccess access, QObject *parent = nullptr);
    ~TrackedFile() override;

    const QString &path() const { return m_access.path(); }

    // Reads the whole file as UTF-8 and makes its text the synced text.
    // Throws LocalFileError.
    QString read();
    bool hasBeenRead() const { return m_hasBeenRead; }
    const QString &syncedText() const { return m_syncedText; }

    // Writes the text atomically in the file's own form (line breaks, byte
    // order mark), keeping its permissions, and makes it the synced text.
    // Text equal to the synced text is not written again. Throws
    // LocalFileError, also for a file that has not been read.
    void write(const QString &text);
    bool isWriting() const { return m_isWriting; }

    // Takes text seen on disk (and reported by diskTextChanged) as the
    // synced text, once the editor shows it.
    void acceptDiskText(const QString &text);

    void startWatching();
    void stopWatching();
    bool isWatching() const { return m_watcher != nullptr; }

    // Wait between an event and the re-read; 100 ms unless a test sets it.
    void setReloadDelay(int milliseconds) { m_reloadTimer.setInterval(milliseconds); }
    // Reads the file now if an event is waiting for its re-read.
    void flushPendingReload();
    bool hasPendingReload() const { return m_reloadTimer.isActive(); }

signals:
    // The file now holds valid UTF-8 text other than the synced text.
    void diskTextChanged(const QString &text);
    // An event found the file gone (deleted or moved away).
    void fileMissing();
    // The file was looked at after an event, whatever was found.
    void checked();

private:
    struct Identity
    {
        bool exists = false;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 modifiedNs = 0;
        qint64 size = 0;
        friend bool operator==(const Identity &, const Identity &) = default;
    };
    static Identity identityOf(const QString &path);

    void onFileEvent();
    void onFolderEvent();
    void rearm();
    void checkDisk();
    void examineDisk();
    QString folderPath() const;

    BookmarkAccess m_access;
    LocalFileText::Format m_format;
    QString m_syncedText;
    bool m_hasBeenRead = false;
    bool m_isWriting = false;
    bool m_reportedMissing = false;
    Identity m_lastSeen;
    QFileSystemWatcher *m_watcher = nullptr;
    QTimer m_reloadTimer;
};
