#include "Library/ImportFileReader.h"

#include "Library/LocalMarkdownFile.h"
#include "Library/MarkdownImporter.h"
#include "Store/Text/NoteText.h"

#include <QFileInfo>

namespace ImportFileReader {

PreparedImportFile read(const QString &path, const QString &root)
{
    PreparedImportFile file;
    // A symlink in a folder may lead anywhere (another folder's notes,
    // /etc/passwd, /proc/self/environ).
    QString readPath = path;
    if (!root.isEmpty()) {
        readPath = QFileInfo(path).canonicalFilePath();
        if (!LocalMarkdownFile::liesInside(readPath, root))
            return file;
    }
    file.text = LocalMarkdownFile::readText(readPath, &file.tooLarge);
    if (!file.text)
        return file;
    file.title = MarkdownImporter::titleFor(*file.text, path);
    file.wordCount = NoteText::wordCount(*file.text);
    const QString baseFolder = QFileInfo(path).absolutePath();
    for (const QString &target : ImportImagePass::localTargets(*file.text)) {
        std::optional<ImportImagePass::StoredImage> image =
            ImportImagePass::load(target, baseFolder, root);
        if (image)
            image = ImportImagePass::withThumbnail(std::move(*image));
        file.images.insert(target, std::move(image));
    }
    return file;
}

qint64 heldBytes(const PreparedImportFile &file)
{
    qint64 bytes = file.text ? file.text->size() * qint64(sizeof(QChar)) : 0;
    for (const std::optional<ImportImagePass::StoredImage> &image : file.images) {
        if (!image)
            continue;
        bytes += image->data.size();
        if (image->thumbnail)
            bytes += image->thumbnail->size();
    }
    return bytes;
}

} // namespace ImportFileReader
