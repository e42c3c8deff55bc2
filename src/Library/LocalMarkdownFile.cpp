#include "Library/LocalMarkdownFile.h"

#include "Platform/AtomicFileWriter.h"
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

std::optional<QString> readText(const QString &path)
{
    // isFile() is true only for regular files (after symlinks): opening a
    // FIFO would wait for a writer forever.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return StrictUtf8::decode(bytes);
}

QString canonicalPath(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

bool writeText(const QString &path, const QString &text, QString *error)
{
    // Through a link to the file it names, as the note that tracks the
    // file is found by that file's own path.
    return AtomicFileWriter::write(canonicalPath(path), text.toUtf8(), error);
}

} // namespace LocalMarkdownFile
