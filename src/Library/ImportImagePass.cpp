#include "Library/ImportImagePass.h"

#include "Base/AppError.h"
#include "Base/Log.h"
#include "Library/LocalMarkdownFile.h"
#include "Platform/FileSizeLimits.h"
#include "Platform/ImageExtensions.h"
#include "Platform/RegularFile.h"
#include "Platform/StrictUtf8.h"
#include "Store/Model/Repositories/AttachmentRepository.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeDatabase>
#include <QRegularExpression>

#include <algorithm>

namespace ImportImagePass {

namespace {

struct Kind
{
    QString extension;
    QString mimeType;
    bool reencode = false;
};

// An image file the import takes in, by its extension: every image
// extension but the short "tif". The formats every web view shows are
// stored as read; the others are re-encoded.
std::optional<Kind> kindOf(const QString &fileName)
{
    const QString extension = QFileInfo(fileName).suffix().toLower();
    if (extension == QLatin1String("tif"))
        return std::nullopt;
    const std::optional<QString> mimeType = ImageExtensions::mimeType(extension);
    if (!mimeType)
        return std::nullopt;
    static const QStringList asRead{QStringLiteral("image/png"), QStringLiteral("image/jpeg"),
                                    QStringLiteral("image/gif"), QStringLiteral("image/webp")};
    return Kind{extension, *mimeType, !asRead.contains(*mimeType)};
}

// A control character has no place in a file name a note links to, and
// the system reads a path only up to a NUL: "a.png<NUL>/../b.png" would be
// checked as one file and read as another.
bool hasControlCharacter(const QString &path)
{
    return std::any_of(path.cbegin(), path.cend(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The path with its percent escapes decoded; the path as written when an
// escape is malformed ("a%zz.png"), the decoded bytes are not UTF-8 or
// hold a control character ("a%00.png" names that file, not "a").
QString decodedPath(const QString &path)
{
    if (!path.contains(QLatin1Char('%')))
        return path;
    QByteArray bytes;
    const QByteArray utf8 = path.toUtf8();
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8[i] != '%') {
            bytes.append(utf8[i]);
            continue;
        }
        const int high = i + 2 < utf8.size() ? hexValue(utf8[i + 1]) : -1;
        const int low = high >= 0 ? hexValue(utf8[i + 2]) : -1;
        if (low < 0)
            return path;
        bytes.append(char(high * 16 + low));
        i += 2;
    }
    const std::optional<QString> decoded = StrictUtf8::decode(bytes);
    if (!decoded || hasControlCharacter(*decoded))
        return path;
    return *decoded;
}

} // namespace

std::optional<QString> imageFile(const QString &target, const QString &baseFolder,
                                 const QString &root)
{
    const QString path = decodedPath(target);
    if (path.isEmpty() || hasControlCharacter(path))
        return std::nullopt;
    const QString joined = path.startsWith(QLatin1Char('/')) ? path : baseFolder + '/' + path;
    const QString canonical = QFileInfo(joined).canonicalFilePath();
    if (canonical.isEmpty() || (!root.isEmpty() && !LocalMarkdownFile::liesInside(canonical, root)))
        return std::nullopt;
    // A file of another kind is not even read.
    if (!kindOf(canonical))
        return std::nullopt;
    return canonical;
}

std::optional<StoredImage> loadFile(const QString &file)
{
    // Read on its open descriptor, so never a FIFO or device.
    const RegularFile::Contents contents =
        RegularFile::read(file, FileSizeLimits::maxImageFileBytes);
    if (!contents.ok())
        return std::nullopt;
    return storedForm(file, contents.bytes);
}

std::optional<StoredImage> storedForm(const QString &fileName, const QByteArray &bytes)
{
    const std::optional<Kind> kind = kindOf(fileName);
    if (!kind)
        return std::nullopt;
    // The bytes must be the image the name promises: never a key file or a
    // document named .png.
    const QString sniffed = QMimeDatabase().mimeTypeForData(bytes).name();
    const bool svg = kind->extension == QLatin1String("svg");
    if (svg ? !sniffed.contains(QLatin1String("svg")) && !sniffed.contains(QLatin1String("xml"))
            : !sniffed.startsWith(QLatin1String("image/")))
        return std::nullopt;

    StoredImage image{QFileInfo(fileName).fileName(), kind->mimeType, bytes, std::nullopt, false};
    if (kind->reencode) {
        QBuffer in;
        in.setData(bytes);
        QImageReader reader(&in);
        const QImage decoded = reader.read();
        QByteArray png;
        QBuffer out(&png);
        if (!decoded.isNull() && out.open(QIODevice::WriteOnly) && decoded.save(&out, "PNG")) {
            image.mimeType = QStringLiteral("image/png");
            image.data = png;
        } else if (!svg) {
            // Kept as read, labelled with what the bytes are.
            image.mimeType = sniffed;
        }
    }
    return image;
}

namespace {

const QString referencePattern = QStringLiteral("!\\[([^\\]]*)\\]\\(([^)]+)\\)");

// The file part of a reference's target; none for remote and attachment
// targets. What follows a brace (size hints) is kept apart in `suffix`.
std::optional<QString> localPath(const QString &target, QString *suffix)
{
    if (target.startsWith(QLatin1String("http://")) ||
        target.startsWith(QLatin1String("https://")) ||
        target.startsWith(QLatin1String("attachment://")))
        return std::nullopt;
    const qsizetype brace = target.indexOf(QLatin1Char('{'));
    if (suffix)
        *suffix = brace >= 0 ? target.mid(brace) : QString();
    return brace >= 0 ? target.left(brace) : target;
}

} // namespace

std::optional<StoredImage> load(const QString &target, const QString &baseFolder,
                                const QString &root)
{
    const std::optional<QString> file = imageFile(target, baseFolder, root);
    return file ? loadFile(*file) : std::nullopt;
}

StoredImage withThumbnail(StoredImage image)
{
    if (!image.thumbnailMade) {
        image.thumbnail = AttachmentRepository::thumbnailFor(image.data);
        image.thumbnailMade = true;
    }
    return image;
}

QStringList localTargets(const QString &text)
{
    // An expression of its own: this may run on several threads at once.
    const QRegularExpression reference(referencePattern);
    QStringList targets;
    for (auto it = reference.globalMatch(text); it.hasNext();) {
        const std::optional<QString> path = localPath(it.next().captured(2), nullptr);
        if (path && !targets.contains(*path))
            targets.append(*path);
    }
    return targets;
}

Result rewrite(const QString &text, const QString &baseFolder, const QString &root,
               const Store &store)
{
    return rewrite(
        text, [&](const QString &target) { return load(target, baseFolder, root); }, store);
}

Result rewrite(const QString &text, const Source &source, const Store &store)
{
    static const QRegularExpression reference(referencePattern);
    Result result{text, 0};
    QList<QRegularExpressionMatch> matches;
    for (auto it = reference.globalMatch(text); it.hasNext();)
        matches.append(it.next());
    // From the last to the first, so earlier ranges stay valid.
    for (auto match = matches.crbegin(); match != matches.crend(); ++match) {
        QString suffix;
        const std::optional<QString> path = localPath(match->captured(2), &suffix);
        if (!path)
            continue;
        const std::optional<StoredImage> image = source(*path);
        if (!image)
            continue;
        QString id;
        try {
            id = store(*image);
        } catch (const AppError &error) {
            Log::line(QStringLiteral("Error importing image ") + image->fileName +
                      QStringLiteral(": ") + error.message());
            continue;
        }
        result.text.replace(match->capturedStart(), match->capturedLength(),
                            QStringLiteral("![") + match->captured(1) +
                                QStringLiteral("](attachment://") + id + QLatin1Char(')') + suffix);
        ++result.imported;
    }
    return result;
}

} // namespace ImportImagePass
