#include "Editor/Files/TrackedFile.h"

#include "Base/AppLanguage.h"
#include "Base/FileFailureText.h"
#include "Base/Log.h"
#include "Base/UserFileWriter.h"
#include "Editor/Files/LocalFileError.h"
#include "Platform/FileSizeLimits.h"
#include "Platform/RegularFile.h"
#include "Store/Bookmarks/BookmarkManager.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr int defaultReloadDelayMs = 100;

LocalFileError tooLarge(const QString &path)
{
    return LocalFileError::cannotRead(path,
                                      AppLanguage::pick(QStringLiteral("jest większy niż %1 MB"),
                                                        QStringLiteral("it is larger than %1 MB"))
                                          .arg(FileSizeLimits::maxTextFileMegabytes));
}

} // namespace

TrackedFile::TrackedFile(BookmarkAccess access, QObject *parent)
    : QObject(parent)
    , m_access(std::move(access))
{
    m_reloadTimer.setSingleShot(true);
    m_reloadTimer.setInterval(defaultReloadDelayMs);
    connect(&m_reloadTimer, &QTimer::timeout, this, &TrackedFile::checkDisk);
}

TrackedFile::~TrackedFile()
{
    stopWatching();
}

// The bytes of a regular file, read without blocking on a FIFO or device
// that might have taken the file's place, and never through a link. A file
// that is, or grows while read, beyond the size a note can hold is refused
// rather than read whole.
TrackedFile::DiskText TrackedFile::readDiskText() const
{
    RegularFile::Contents contents =
        RegularFile::read(path(), FileSizeLimits::maxTextFileBytes, RegularFile::Links::refuse);
    DiskText disk;
    switch (contents.failure) {
    case RegularFile::Failure::none:
        break;
    case RegularFile::Failure::unreadable:
        // The system's words for the log; the notice names the cause.
        Log::line(QStringLiteral("Could not read ") + path() + QStringLiteral(": ") +
                  QString::fromLocal8Bit(std::strerror(contents.errorNumber)));
        throw LocalFileError::cannotRead(path(),
                                         FileFailureText::reading(path(), contents.errorNumber));
    case RegularFile::Failure::notRegularFile:
        throw LocalFileError::cannotRead(
            path(),
            AppLanguage::pick(QStringLiteral("to nie jest zwykły plik"),
                              QStringLiteral("it is not a regular file")));
    case RegularFile::Failure::tooLarge:
        disk.presence = Presence::tooLarge;
        return disk;
    }
    disk.decoded = LocalFileText::decode(contents.bytes);
    if (!disk.decoded)
        disk.presence = Presence::notText;
    return disk;
}

QString TrackedFile::read()
{
    DiskText disk = readDiskText();
    if (disk.presence == Presence::tooLarge)
        throw tooLarge(path());
    if (!disk.decoded)
        throw LocalFileError::notUtf8(path());
    m_format = disk.decoded->format;
    m_hasBeenRead = true;
    m_lastSeen = identityOf(path());
    sync(disk.decoded->text, m_lastSeen);
    return disk.decoded->text;
}

void TrackedFile::sync(const QString &text, const Identity &identity)
{
    m_syncedText = text;
    m_synced = identity;
}

FileFingerprint TrackedFile::syncedFingerprint() const
{
    return {m_synced.device, m_synced.inode, m_synced.modifiedNs};
}

QByteArray TrackedFile::syncedBookmarkData() const
{
    return BookmarkManager::bookmarkDataFor(path(), syncedFingerprint());
}

TrackedFile::WriteResult TrackedFile::write(const QString &text, QString *diskText)
{
    if (!m_hasBeenRead)
        throw LocalFileError::cannotWrite(path(), LocalFileError::notRead());

    const Identity now = identityOf(path());
    if (!now.exists) {
        setPresence(Presence::missing);
        return WriteResult::notPresent;
    }
    if (!now.isRegular || now.device != m_lastSeen.device || now.inode != m_lastSeen.inode) {
        // Whatever holds the path now is not the file we read: an outside
        // save just before ours, or a link put in its place. The watcher's
        // next look decides what it is; nothing is written meanwhile.
        setPresence(Presence::replaced);
        return WriteResult::notPresent;
    }
    if (now != m_lastSeen) {
        // Rewritten in place since we last looked, and the watcher has not
        // caught up yet: what it holds must not be lost to our write.
        if (text == m_syncedText)
            return WriteResult::saved; // no edits: the watcher brings the new text
        // A file that cannot be read at all is left as it is; the error
        // says why.
        const DiskText disk = readDiskText();
        if (!disk.decoded) {
            // No longer text a note can hold: the user decides.
            m_lastSeen = now;
            setPresence(disk.presence);
            return WriteResult::notPresent;
        }
        const LocalFileText::Decoded &decoded = *disk.decoded;
        if (decoded.text == text) {
            m_format = decoded.format;
            m_lastSeen = now;
            sync(text, now);
            return WriteResult::saved;
        }
        if (decoded.text != m_syncedText) {
            if (diskText)
                *diskText = decoded.text;
            return WriteResult::changedOnDisk;
        }
        // Touched, text unchanged: ours may go in.
        m_lastSeen = now;
        m_synced = now;
    }
    if (text == m_syncedText)
        return WriteResult::saved;
    commit(text);
    return WriteResult::saved;
}

void TrackedFile::writeAgain(const QString &text)
{
    if (!m_hasBeenRead)
        throw LocalFileError::cannotWrite(path(), LocalFileError::notRead());
    commit(text);
    setPresence(Presence::present);
}

void TrackedFile::commit(const QString &text)
{
    QString error;
    const bool written =
        UserFileWriter::write(path(), LocalFileText::encode(text, m_format), &error);
    if (!written)
        throw LocalFileError::cannotWrite(path(), error);
    m_lastSeen = identityOf(path());
    sync(text, m_lastSeen);
    // The rename replaced the watched file: watch the new one.
    rearm();
}

void TrackedFile::acceptDiskText(const QString &text)
{
    m_lastSeen = identityOf(path());
    sync(text, m_lastSeen);
}

void TrackedFile::setPresence(Presence presence)
{
    if (m_presence == presence)
        return;
    m_presence = presence;
    emit presenceChanged();
}

void TrackedFile::startWatching()
{
    stopWatching();
    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &TrackedFile::onFileEvent);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &TrackedFile::onFolderEvent);
    m_watcher->addPath(folderPath());
    rearm();
}

void TrackedFile::stopWatching()
{
    m_reloadTimer.stop();
    delete m_watcher;
    m_watcher = nullptr;
}

void TrackedFile::flushPendingReload()
{
    if (!m_reloadTimer.isActive())
        return;
    m_reloadTimer.stop();
    checkDisk();
}

TrackedFile::Identity TrackedFile::identityOf(const QString &path)
{
    Identity identity;
    struct stat st;
    const QByteArray native = QFile::encodeName(path);
    if (::lstat(native.constData(), &st) != 0)
        return identity;
    identity.exists = true;
    identity.isRegular = S_ISREG(st.st_mode);
    identity.device = quint64(st.st_dev);
    identity.inode = quint64(st.st_ino);
    identity.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000LL + qint64(st.st_mtim.tv_nsec);
    identity.size = qint64(st.st_size);
    return identity;
}

void TrackedFile::onFileEvent()
{
    rearm();
    m_reloadTimer.start();
}

void TrackedFile::onFolderEvent()
{
    // The folder changes for every file in it: only a change of our file
    // (created, replaced, removed, rewritten) matters.
    if (identityOf(path()) == m_lastSeen)
        return;
    rearm();
    m_reloadTimer.start();
}

void TrackedFile::rearm()
{
    if (!m_watcher)
        return;
    if (!m_watcher->directories().contains(folderPath()))
        m_watcher->addPath(folderPath());
    if (!m_watcher->files().contains(path()) && QFileInfo::exists(path()))
        m_watcher->addPath(path());
}

void TrackedFile::checkDisk()
{
    examineDisk();
    emit checked();
}

void TrackedFile::examineDisk()
{
    const Identity now = identityOf(path());
    if (!now.exists) {
        m_lastSeen = now;
        setPresence(Presence::missing);
        return;
    }
    if (!now.isRegular) {
        m_lastSeen = now;
        setPresence(Presence::replaced);
        return;
    }
    rearm();
    DiskText disk;
    try {
        disk = readDiskText();
    } catch (const LocalFileError &) {
        // Unreadable for now: the editor keeps its text, and the file's new
        // state is not taken as seen, so a save first looks at it again
        // rather than writing over what another program put there.
        return;
    }
    // A regular file holds the path again (another program's save puts a
    // new one in place): it is the tracked file from now on, as text or as
    // a file that needs the user's choice.
    m_lastSeen = now;
    setPresence(disk.presence);
    if (!disk.decoded)
        return;
    if (disk.decoded->text == m_syncedText) {
        m_synced = now;
        return;
    }
    m_format = disk.decoded->format;
    emit diskTextChanged(disk.decoded->text);
}

QString TrackedFile::folderPath() const
{
    return QFileInfo(path()).absolutePath();
}
