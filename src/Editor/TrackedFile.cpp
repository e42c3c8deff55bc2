/*
 * Reads, writes and watches one file on disk for the editor. read and write record the synced
 * text, the text form and the file's identity (device, inode, modification time, size). Every
 * watcher event restarts a single-shot timer. When the timer fires, checkDisk reads the file again
 * and reports only text that differs from the synced text, or reports a missing file once.
 * Comparing identities lets folder events for other files, and for our own save, be ignored. rearm
 * puts the file back on the watcher after it is replaced or deleted.
 */
#include "Editor/TrackedFile.h"

#include "Editor/LocalFileError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr int defaultReloadDelayMs = 100;

// The bytes of a regular file, read without blocking on a FIFO or device
// that might have taken the file's place.
QByteArray readRegularFile(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // O_NONBLOCK keeps the open from waiting for a FIFO writer; the fstat check below then refuses
    // anything that is not a regular file.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        throw LocalFileError::cannotRead(path, QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw LocalFileError::cannotRead(path, QStringLiteral("not a regular file"));
    }
    QByteArray bytes;
    // The size from fstat only reserves space; reading goes on until read returns 0, so a file
    // that grows in the meantime is still read whole.
    bytes.reserve(qsizetype(st.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // The message is taken before close, because close can change errno.
            const QString cause = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            throw LocalFileError::cannotRead(path, cause);
        }
        if (n == 0)
            break;
        bytes.append(buffer, qsizetype(n));
    }
    ::close(fd);
    return bytes;
}

} // namespace

TrackedFile::TrackedFile(BookmarkAccess access, QObject *parent)
    : QObject(parent)
    , m_access(std::move(access))
{
    m_reloadTimer.setSingleShot(true);
    // Each event calls start again, which restarts the timer, so a burst of events closer together
    // than the delay ends in a single read.
    m_reloadTimer.setInterval(defaultReloadDelayMs);
    connect(&m_reloadTimer, &QTimer::timeout, this, &TrackedFile::checkDisk);
}

TrackedFile::~TrackedFile()
{
    stopWatching();
}

QString TrackedFile::read()
{
    const QByteArray bytes = readRegularFile(path());
    std::optional<LocalFileText::Decoded> decoded = LocalFileText::decode(bytes);
    // Bytes that do not decode throw, leaving the synced text, the format and the read flag as
    // they were.
    if (!decoded)
        throw LocalFileError::notUtf8(path());
    m_format = decoded->format;
    m_syncedText = decoded->text;
    m_hasBeenRead = true;
    // Recorded so that folder events leave this file alone until its identity really changes.
    m_lastSeen = identityOf(path());
    return decoded->text;
}

void TrackedFile::write(const QString &text)
{
    if (!m_hasBeenRead)
        throw LocalFileError::cannotWrite(path(), QStringLiteral("the file was not read"));
    // Unchanged text is skipped only while the file exists; a deleted file is written again even
    // when the text is the same.
    if (text == m_syncedText && identityOf(path()).exists)
        return;

    m_isWriting = true;
    QSaveFile file(path());
    const QByteArray bytes = LocalFileText::encode(text, m_format);
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    // Cleared before the throw below; QSaveFile reports failure through return values.
    m_isWriting = false;
    if (!written)
        throw LocalFileError::cannotWrite(path(), file.errorString());
    m_syncedText = text;
    // The new identity makes the folder event from our own rename compare equal, so it is dropped.
    // A file event still reads the file, but finds the synced text and reports nothing.
    m_lastSeen = identityOf(path());
    m_reportedMissing = false;
    // The rename replaced the watched file: watch the new one.
    rearm();
}

void TrackedFile::acceptDiskText(const QString &text)
{
    m_syncedText = text;
}

void TrackedFile::startWatching()
{
    // Any earlier watcher and any pending read are dropped first, so calling this twice still
    // leaves one watcher.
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
    // A failed stat, such as for a missing file, gives the default identity, whose exists is
    // false.
    if (::stat(native.constData(), &st) != 0)
        return identity;
    identity.exists = true;
    identity.device = quint64(st.st_dev);
    identity.inode = quint64(st.st_ino);
    // Modification time in nanoseconds: 5 s and 250 ns give 5000000250.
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
    // Only an existing file is added; a missing one is left to the folder watch until it comes
    // back.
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
    // Stored first, so the folder events that follow compare against what was just seen.
    m_lastSeen = now;
    if (!now.exists) {
        // A missing file is reported once; m_reportedMissing is cleared when the file is seen
        // again or written.
        if (!m_reportedMissing) {
            m_reportedMissing = true;
            emit fileMissing();
        }
        return;
    }
    m_reportedMissing = false;
    rearm();
    QByteArray bytes;
    try {
        bytes = readRegularFile(path());
    } catch (const LocalFileError &) {
        return; // unreadable for now: the editor keeps its text
    }
    const std::optional<LocalFileText::Decoded> decoded = LocalFileText::decode(bytes);
    // The synced text is not changed here, so later events report the same text again until
    // acceptDiskText takes it. The format is updated first so that a later write uses the form
    // found on disk.
    if (!decoded || decoded->text == m_syncedText)
        return;
    m_format = decoded->format;
    emit diskTextChanged(decoded->text);
}

QString TrackedFile::folderPath() const
{
    return QFileInfo(path()).absolutePath();
}
