#pragma once

#include "Editor/Files/LocalFileText.h"
#include "Store/Bookmarks/BookmarkAccess.h"
#include "Store/Bookmarks/FileFingerprint.h"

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
// Nor is anything written over a file that is no longer the one last read
// or written: before each write the file's identity (device, inode), size
// and modification time are compared with what was last seen. A file
// changed in place comes back as a conflict to resolve; a file that is gone
// or whose place another file, a link or anything else took (a link is
// never followed), or that no longer holds text a note can show, is left
// alone until the user decides.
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
    const QString &syncedText() const { return m_syncedText; }
    // The file as it stood when it last held the synced text, and bookmark
    // data that records it so: stored with the note, it tells a later
    // opening whether another program changed the file meanwhile.
    FileFingerprint syncedFingerprint() const;
    QByteArray syncedBookmarkData() const;

    // Where the file stands, as last seen by a check or a write.
    enum class Presence {
        present,
        // Deleted or moved away.
        missing,
        // Another file, a link or something else than a regular file now
        // holds the path.
        replaced,
        // The file is there but no note can show it: another program made
        // it something else than UTF-8 text, or larger than a note holds.
        notText,
        tooLarge,
    };
    Presence presence() const { return m_presence; }

    enum class WriteResult {
        // The file holds the text (written now, or it already did).
        saved,
        // Another program changed the file since it was last seen; its
        // text is given back, and nothing was written.
        changedOnDisk,
        // Nothing was written: the file is missing, was replaced or can no
        // longer be read as a note (presenceChanged tells).
        notPresent,
    };

    // Writes the text atomically in the file's own form (line breaks, byte
    // order mark), keeping its permissions, and makes it the synced text.
    // Text equal to the synced text is not written again. Only the file as
    // last seen is written (see the class comment); for changedOnDisk the
    // file's text goes to `diskText`. Throws LocalFileError when writing
    // fails (a read-only file, a full disk), and for a file not read.
    WriteResult write(const QString &text, QString *diskText = nullptr);
    // Writes the text at the path whatever is there now (the user chose to
    // save it again after the file went missing, was replaced or could no
    // longer be read); a link there is replaced, not followed. Throws
    // LocalFileError.
    void writeAgain(const QString &text);

    // Takes text seen on disk (and reported by diskTextChanged) as the
    // synced text, and the file as it is now as the one last seen, once
    // the editor shows that text or the user chose to write over it.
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
    // The file went missing, was replaced, or is back (presence()).
    void presenceChanged();
    // The file was looked at after an event, whatever was found.
    void checked();

private:
    struct Identity
    {
        bool exists = false;
        // A regular file, not a link (links are not followed).
        bool isRegular = false;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 modifiedNs = 0;
        qint64 size = 0;
        friend bool operator==(const Identity &, const Identity &) = default;
    };
    static Identity identityOf(const QString &path);
    // What the file holds now, read as a note's text: its text, or the
    // presence that says why it cannot be one. Throws LocalFileError when
    // it cannot be read at all.
    struct DiskText
    {
        std::optional<LocalFileText::Decoded> decoded;
        Presence presence = Presence::present;
    };
    DiskText readDiskText() const;

    void onFileEvent();
    void onFolderEvent();
    void rearm();
    void checkDisk();
    void examineDisk();
    QString folderPath() const;
    void setPresence(Presence presence);
    void commit(const QString &text);
    void sync(const QString &text, const Identity &identity);

    BookmarkAccess m_access;
    LocalFileText::Format m_format;
    QString m_syncedText;
    bool m_hasBeenRead = false;
    Presence m_presence = Presence::present;
    Identity m_lastSeen;
    // The file as it stood when it held m_syncedText.
    Identity m_synced;
    QFileSystemWatcher *m_watcher = nullptr;
    QTimer m_reloadTimer;
};
