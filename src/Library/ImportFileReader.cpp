#include "Library/ImportFileReader.h"

#include "Library/LocalMarkdownFile.h"
#include "Library/MarkdownImporter.h"
#include "Library/ReadAheadBudget.h"
#include "Store/Text/NoteText.h"

#include <QFileInfo>

namespace ImportFileReader {

namespace {

qint64 heldBytes(const std::optional<ImportImagePass::StoredImage> &image)
{
    if (!image)
        return 0;
    return image->data.size() + (image->thumbnail ? image->thumbnail->size() : 0);
}

} // namespace

PreparedImportFile read(const QString &path, const QString &root, ReadAheadBudget *budget)
{
    PreparedImportFile file;
    // A symlink in a folder may lead anywhere (another folder's notes,
    // /etc/passwd, /proc/self/environ).
    QString readPath = path;
    if (!root.isEmpty()) {
        readPath = QFileInfo(path).canonicalFilePath();
        if (!LocalMarkdownFile::liesInside(readPath, root)) {
            file.failure = LocalMarkdownFile::ReadFailure::unreadable;
            return file;
        }
    }
    LocalMarkdownFile::Reading reading = LocalMarkdownFile::read(readPath);
    file.failure = reading.failure;
    file.detail = std::move(reading.detail);
    file.text = std::move(reading.text);
    if (!file.text)
        return file;
    if (budget)
        budget->add(heldBytes(file));
    file.title = MarkdownImporter::titleFor(*file.text, path);
    file.wordCount = NoteText::wordCount(*file.text);
    const QString baseFolder = QFileInfo(path).absolutePath();
    for (const QString &target : ImportImagePass::localTargets(*file.text)) {
        const std::optional<QString> imageFile =
            ImportImagePass::imageFile(target, baseFolder, root);
        if (!imageFile) {
            file.images.insert(target, std::nullopt);
            continue;
        }
        // A note may show many large pictures: each must fit the budget
        // before it is read, and the rest wait for the note to be stored,
        // which reads them one at a time.
        const qint64 expected = QFileInfo(*imageFile).size();
        if (budget && !budget->reserve(expected))
            continue;
        std::optional<ImportImagePass::StoredImage> image = ImportImagePass::loadFile(*imageFile);
        if (image)
            image = ImportImagePass::withThumbnail(std::move(*image));
        if (budget)
            budget->add(heldBytes(image) - expected);
        file.images.insert(target, std::move(image));
    }
    return file;
}

qint64 heldBytes(const PreparedImportFile &file)
{
    qint64 bytes = file.text ? file.text->size() * qint64(sizeof(QChar)) : 0;
    for (const std::optional<ImportImagePass::StoredImage> &image : file.images)
        bytes += heldBytes(image);
    return bytes;
}

} // namespace ImportFileReader
