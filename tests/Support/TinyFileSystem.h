#pragma once

#include <QString>
#include <QTemporaryDir>

// A file system of a few kilobytes of memory mounted on a temporary folder,
// to see what writes do when the disk is full. Mounting needs root (or the
// right to mount); a test skips when isMounted() is false. Unmounted when
// it goes.
class TinyFileSystem
{
public:
    explicit TinyFileSystem(int kilobytes = 16);
    ~TinyFileSystem();
    TinyFileSystem(const TinyFileSystem &) = delete;
    TinyFileSystem &operator=(const TinyFileSystem &) = delete;

    bool isMounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // Takes the remaining space with a filler file, so the next write of
    // any size fails; free() gives it back.
    void fill();
    void free();
    // Mounts it again read-only; false when that was refused.
    bool makeReadOnly();

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};
