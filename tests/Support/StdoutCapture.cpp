/*
 * Sends the process's standard output into a new temporary file while the object lives. Every step
 * flushes the C stream first, so buffered text lands on the right side of each switch.
 */
#include "Support/StdoutCapture.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

StdoutCapture::StdoutCapture()
    : m_path(QDir::temp().filePath(QStringLiteral("qf-stdout-%1.txt")
                                       .arg(QUuid::createUuid().toString(QUuid::WithoutBraces))))
{
    std::fflush(stdout);
    // The saved copy of descriptor 1 is what the destructor puts back.
    m_savedFd = ::dup(STDOUT_FILENO);
    const int fd =
        ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, STDOUT_FILENO);
    ::close(fd);
}

StdoutCapture::~StdoutCapture()
{
    std::fflush(stdout);
    ::dup2(m_savedFd, STDOUT_FILENO);
    ::close(m_savedFd);
    QFile::remove(m_path);
}

QString StdoutCapture::text() const
{
    // Without this flush, text printf'd but still buffered would be missing from the file read
    // below.
    std::fflush(stdout);
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}
