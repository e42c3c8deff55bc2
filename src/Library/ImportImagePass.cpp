#include "Library/ImportImagePass.h"

#include "Base/AppError.h"
#include "Base/Log.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QUrl>

namespace ImportImagePass {

namespace {

struct Kind
{
    const char *extension;
    const char *mimeType;
    bool reencode;
};

const Kind kinds[] = {
    {"png", "image/png", false},  {"jpg", "image/jpeg", false},  {"jpeg", "image/jpeg", false},
    {"gif", "image/gif", false},  {"webp", "image/webp", false}, {"heic", "image/heic", true},
    {"tiff", "image/tiff", true}, {"bmp", "image/bmp", true},    {"svg", "image/svg+xml", true},
};

const Kind *kindOf(const QString &fileName)
{
    const QString extension = QFileInfo(fileName).suffix().toLower();
    for (const Kind &kind : kinds) {
        if (extension == QLatin1String(kind.extension))
            return &kind;
    }
    return nullptr;
}

bool isInside(const QString &path, const QString &root)
{
    return path == root || path.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + '/');
}

// The canonical path of a regular file inside the root, or empty.
QString resolve(const QString &target, const QString &baseFolder, const QString &root)
{
    QString path = QUrl::fromPercentEncoding(target.toUtf8());
    if (path.isEmpty())
        return {};
    const QString joined = path.startsWith(QLatin1Char('/')) ? path : baseFolder + '/' + path;
    const QFileInfo info(joined);
    const QString canonical = info.canonicalFilePath();
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonical.isEmpty() || canonicalRoot.isEmpty() || !isInside(canonical, canonicalRoot))
        return {};
    if (!QFileInfo(canonical).isFile() || QFileInfo(canonical).size() > maxImageBytes)
        return {};
    return canonical;
}

} // namespace

std::optional<StoredImage> storedForm(const QString &fileName, const QByteArray &bytes)
{
    const Kind *kind = kindOf(fileName);
    if (!kind)
        return std::nullopt;
    // The bytes must be the image the name promises: never a key file or a
    // document named .png.
    const QString sniffed = QMimeDatabase().mimeTypeForData(bytes).name();
    const bool svg = QLatin1String(kind->extension) == QLatin1String("svg");
    if (svg ? !sniffed.contains(QLatin1String("svg")) && !sniffed.contains(QLatin1String("xml"))
            : !sniffed.startsWith(QLatin1String("image/")))
        return std::nullopt;

    StoredImage image{QFileInfo(fileName).fileName(), QString::fromLatin1(kind->mimeType), bytes};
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

Result rewrite(const QString &text, const QString &baseFolder, const QString &root,
               const Store &store)
{
    static const QRegularExpression reference(QStringLiteral("!\\[([^\\]]*)\\]\\(([^)]+)\\)"));
    Result result{text, 0};
    QList<QRegularExpressionMatch> matches;
    for (auto it = reference.globalMatch(text); it.hasNext();)
        matches.append(it.next());
    // From the last to the first, so earlier ranges stay valid.
    for (auto match = matches.crbegin(); match != matches.crend(); ++match) {
        const QString target = match->captured(2);
        if (target.startsWith(QLatin1String("http://")) ||
            target.startsWith(QLatin1String("https://")) ||
            target.startsWith(QLatin1String("attachment://")))
            continue;
        const qsizetype brace = target.indexOf(QLatin1Char('{'));
        const QString path = brace >= 0 ? target.left(brace) : target;
        const QString suffix = brace >= 0 ? target.mid(brace) : QString();
        const QString file = resolve(path, baseFolder, root);
        if (file.isEmpty())
            continue;
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            continue;
        const std::optional<StoredImage> image = storedForm(file, in.readAll());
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
