/*
 * Reads notes' Markdown files from disk, resolves their real paths and writes them back. read()
 * takes the bytes within the text size limit and decodes them as strict UTF-8, turning each
 * failure into a ReadFailure the user is shown; readText() wraps it. canonicalPath() and
 * liesInside() follow symlinks, and writeText() writes through them to the file they name.
 */
#include "Library/LocalMarkdownFile.h"

#include "Base/UserFileWriter.h"
#include "Platform/FileSizeLimits.h"
#include "Platform/RegularFile.h"
#include "Platform/StrictUtf8.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <utility>

namespace LocalMarkdownFile {

Refusal Reading::refusal(const QString &path) const
{
    return {QFileInfo(path).fileName(), failure, detail};
}

Reading read(const QString &path)
{
    const RegularFile::Contents contents =
        RegularFile::read(path, FileSizeLimits::maxTextFileBytes);
    Reading reading;
    // Failures of size or file kind map directly; only an unreadable file falls through to the
    // errno mapping below.
    switch (contents.failure) {
    case RegularFile::Failure::none:
        reading.text = StrictUtf8::decode(contents.bytes);
        // Bytes read whole but not valid strict UTF-8 leave no text.
        if (!reading.text)
            reading.failure = ReadFailure::notUtf8;
        return reading;
    case RegularFile::Failure::tooLarge:
        reading.failure = ReadFailure::tooLarge;
        return reading;
    case RegularFile::Failure::notRegularFile:
        // A folder is named apart from FIFOs, devices and sockets.
        reading.failure =
            QFileInfo(path).isDir() ? ReadFailure::folder : ReadFailure::notRegularFile;
        return reading;
    case RegularFile::Failure::unreadable:
        break;
    }
    switch (contents.errorNumber) {
    case ENOENT:
    // ENOTDIR means some part of the path is not a folder, so the file counts as missing.
    case ENOTDIR:
        reading.failure = ReadFailure::missing;
        break;
    case EACCES:
    case EPERM:
        reading.failure = ReadFailure::permissionDenied;
        break;
    case EISDIR:
        reading.failure = ReadFailure::folder;
        break;
    default:
        reading.failure = ReadFailure::unreadable;
        // Only this case carries the system's message as detail.
        reading.detail = qt_error_string(contents.errorNumber);
        break;
    }
    return reading;
}

std::optional<QString> readText(const QString &path, bool *tooLarge)
{
    Reading reading = read(path);
    // The out-flag is optional; null skips it.
    if (tooLarge)
        *tooLarge = reading.failure == ReadFailure::tooLarge;
    return std::move(reading.text);
}

QString canonicalPath(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath() is empty for a file that does not exist, hence the cleaned absolute
    // path.
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

bool liesInside(const QString &path, const QString &folder)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    QString root = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || root.isEmpty())
        return false;
    // The trailing slash keeps "/a/bc" out of "/a/b/"; the equality test covers the folder itself,
    // since "/a/b" plus "/" equals the root "/a/b/".
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return canonical + QLatin1Char('/') == root || canonical.startsWith(root);
}

bool writeText(const QString &path, const QString &text, QString *error)
{
    // Through a link to the file it names, as the note that tracks the
    // file is found by that file's own path.
    return UserFileWriter::write(canonicalPath(path), text.toUtf8(), error);
}

} // namespace LocalMarkdownFile
