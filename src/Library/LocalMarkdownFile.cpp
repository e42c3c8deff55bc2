#include "Library/LocalMarkdownFile.h"

#include "Base/UserFileWriter.h"
#include "Platform/FileSizeLimits.h"
#include "Platform/RegularFile.h"
#include "Platform/StrictUtf8.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace LocalMarkdownFile {

bool hasOpenableExtension(const QString &path)
{
    static const QStringList extensions = {QStringLiteral("md"), QStringLiteral("markdown"),
                                           QStringLiteral("mdown"), QStringLiteral("mkd"),
                                           QStringLiteral("txt")};
    return extensions.contains(QFileInfo(path).suffix().toLower());
}

std::optional<QString> readText(const QString &path, bool *tooLarge)
{
    const RegularFile::Contents contents =
        RegularFile::read(path, FileSizeLimits::maxTextFileBytes);
    if (tooLarge)
        *tooLarge = contents.failure == RegularFile::Failure::tooLarge;
    if (!contents.ok())
        return std::nullopt;
    return StrictUtf8::decode(contents.bytes);
}

QString canonicalPath(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

bool liesInside(const QString &path, const QString &folder)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    QString root = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || root.isEmpty())
        return false;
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
