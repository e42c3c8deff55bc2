#include "Rendering/HtmlImagePasses.h"
#include "Rendering/HtmlTag.h"
#include "Rendering/NoteHtmlBody.h"

#include "Store/Model/Repositories/AttachmentRepository.h"

#include "Support/TemporaryStore.h"
#include "Support/TestEnvironment.h"

#include <QtTest>

#include <stdexcept>
#include <sys/stat.h>

namespace {

// The only attachment id that lookup resolves. knownId.toString(QUuid::WithoutBraces) gives the
// 36-character form that appears in the references.
const QUuid knownId = QUuid::fromString(QStringLiteral("6f1c2b3a-4d5e-4f60-8a7b-9c0d1e2f3a4b"));
// An id whose look-up throws, used to show that one failed reference is left as written while
// later references are still resolved.
const QUuid failingId = QUuid::fromString(QStringLiteral("00000000-1111-2222-3333-444444444444"));
const QByteArray imageBytes("\x89PNG fake bytes", 15);

// Stands in for the attachment store. It throws for failingId, returns nullopt for any id other
// than knownId, and for knownId returns a PNG attachment holding imageBytes.
std::optional<Attachment> lookup(const QUuid &id)
{
    if (id == failingId)
        throw std::runtime_error("store failed");
    if (id != knownId)
        return std::nullopt;
    return Attachment{knownId, QStringLiteral("a.png"), QStringLiteral("image/png"), imageBytes,
                      std::nullopt};
}

// Builds the data URI that the passes are expected to write, such as "data:image/png;base64,..."
// with the bytes Base64-encoded.
QString uri(const QString &mime, const QByteArray &bytes)
{
    return QStringLiteral("data:%1;base64,%2").arg(mime, QString::fromLatin1(bytes.toBase64()));
}

// Texts of 1 to maxPieces pieces each, drawn by a small fixed generator so
// that every run tries the same texts and a failure can be replayed.
QStringList mixedTexts(const QStringList &pieces, quint32 seed, int texts, quint32 maxPieces)
{
    // A linear congruential step on the captured seed. The shift by 8 drops the low bits before
    // the modulo. bound must not be zero, so pieces must be non-empty and maxPieces at least 1.
    const auto next = [&seed](quint32 bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % bound;
    };
    QStringList out;
    out.reserve(texts);
    for (int i = 0; i < texts; ++i) {
        QString html;
        // Gives between 1 and maxPieces pieces per text, so no text is empty.
        const quint32 count = 1 + next(maxPieces);
        for (quint32 k = 0; k < count; ++k)
            html += pieces.at(qsizetype(next(quint32(pieces.size()))));
        out << html;
    }
    return out;
}

// A local-image lookup that finds every path, its data naming the path's length.
std::optional<QString> foundAnyPath(const QString &path, const QString &)
{
    // Because the returned text depends only on the path's length, the models can predict it
    // without touching any file. For example, "/p.png" yields "data:6".
    return QStringLiteral("data:") + QString::number(path.size());
}

} // namespace

class TestHtmlImagePasses : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void unchangedHtmlComesBackIdentical_data();
    void unchangedHtmlComesBackIdentical();
    void resolveAttachmentImages_data();
    void resolveAttachmentImages();
    void embedLocalImages_data();
    void embedLocalImages();
    void embedLocalImagesReadsEachTagToItsEnd_data();
    void embedLocalImagesReadsEachTagToItsEnd();
    void applyImageWidths_data();
    void applyImageWidths();
    void hostileShapesKeepTheirResults_data();
    void hostileShapesKeepTheirResults();
    void attachmentsAgreeWithTheirPattern();
    void widthsAgreeWithTheirPattern();
    void localImagesAgreeWithTheirPattern();
    void bothTagPassesInOneWalk_data();
    void bothTagPassesInOneWalk();
    void bothTagPassesInOneWalkOnMixedPieces();
    void imageMIMEType_data();
    void imageMIMEType();
    void passesChain();
    void storedImagesResolveInHtml();
    void eachImageIsLookedUpOncePerPage_data();
    void eachImageIsLookedUpOncePerPage();
    void imagesPastThePageLimitStayAsWritten_data();
    void imagesPastThePageLimitStayAsWritten();

private:
    // Writes bytes into m_dir and returns the absolute path. A failed open or short write calls
    // qFatal, which ends the whole run rather than just the current row.
    QString writeFile(const QString &name, const QByteArray &bytes);

    // Holds every file the rows use. It lives as long as the test object, so files created in a
    // _data function are still there when its test function runs.
    QTemporaryDir m_dir;
};

void TestHtmlImagePasses::initTestCase()
{
    TestEnvironment::isolateStandardPaths();
    QVERIFY(m_dir.isValid());
}

QString TestHtmlImagePasses::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestHtmlImagePasses::unchangedHtmlComesBackIdentical_data()
{
    QTest::addColumn<QString>("html");
    QTest::newRow("empty") << QString();
    QTest::newRow("paragraphs") << QStringLiteral(
        "<h1>Tytuł</h1>\n<p>Zażółć {width=50%} attachment://x</p>");
    QTest::newRow("remote and relative images") << QStringLiteral(
        "<p><img src=\"https://a.pl/x.png\" alt=\"\" /><img src=\"rel/x.png\"></p>");
}

void TestHtmlImagePasses::unchangedHtmlComesBackIdentical()
{
    QFETCH(QString, html);
    QCOMPARE(HtmlImagePasses::resolveAttachmentImages(html, lookup), html);
    QCOMPARE(HtmlImagePasses::embedLocalImages(html), html);
    QCOMPARE(HtmlImagePasses::applyImageWidths(html), html);
}

void TestHtmlImagePasses::resolveAttachmentImages_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");

    const QString known = knownId.toString(QUuid::WithoutBraces);
    const QString data = uri(QStringLiteral("image/png"), imageBytes);
    const QString unknown = QStringLiteral("attachment://11111111-2222-3333-4444-555555555555");

    QTest::newRow("image source")
        << QStringLiteral("<img src=\"attachment://%1\" alt=\"\" />").arg(known)
        << QStringLiteral("<img src=\"%1\" alt=\"\" />").arg(data);
    QTest::newRow("repeated and unknown references")
        << QStringLiteral("<img src=\"attachment://%1\"> %2 <a href=\"attachment://%1\">x</a>")
               .arg(known, unknown)
        << QStringLiteral("<img src=\"%1\"> %2 <a href=\"%1\">x</a>").arg(data, unknown);
    // Identifiers are compared without regard to case, so the upper-case form still finds knownId.
    QTest::newRow("upper-case identifier")
        << QStringLiteral("attachment://") + known.toUpper() << data;
    QTest::newRow("characters after the identifier stay")
        << QStringLiteral("attachment://%1abc").arg(known) << data + QStringLiteral("abc");
    // These 36 characters are all hex digits and dashes, so they fit the reference pattern, but
    // the dashes sit where no UUID has them. The reference is therefore left untouched.
    QTest::newRow("not a canonical UUID")
        << QStringLiteral("attachment://6f1c2b3a4d5e-4f60-8a7b-9c0d1e2f3a4b-")
        << QStringLiteral("attachment://6f1c2b3a4d5e-4f60-8a7b-9c0d1e2f3a4b-");
    // lookup throws for the first id. That reference stays as written, and the second reference on
    // the same page is still replaced.
    QTest::newRow("failed look-up leaves the reference")
        << QStringLiteral("attachment://00000000-1111-2222-3333-444444444444 attachment://%1")
               .arg(known)
        << QStringLiteral("attachment://00000000-1111-2222-3333-444444444444 ") + data;
    QTest::newRow("upper-case scheme is not a reference")
        << QStringLiteral("ATTACHMENT://%1").arg(known)
        << QStringLiteral("ATTACHMENT://%1").arg(known);
}

void TestHtmlImagePasses::resolveAttachmentImages()
{
    QFETCH(QString, html);
    QFETCH(QString, expected);
    QCOMPARE(HtmlImagePasses::resolveAttachmentImages(html, lookup), expected);
}

void TestHtmlImagePasses::embedLocalImages_data()
{
    QTest::addColumn<QString>("src");
    QTest::addColumn<QString>("expectedSrc");

    // Only the extension chooses the MIME type, so these few bytes need not form a real JPEG.
    const QByteArray jpeg("\xFF\xD8\xFF jpeg", 8);
    const QString dir = m_dir.path();
    const QString spaced = writeFile(QStringLiteral("my photo.png"), "png bytes");
    const QString upper = writeFile(QStringLiteral("shot.JPG"), jpeg);
    const QString svg = writeFile(QStringLiteral("d.svg"), "<svg/>");
    const QString oddName = writeFile(QStringLiteral("100%zz.gif"), "gif");
    const QString noExtension = writeFile(QStringLiteral("id_ed25519"), "-----BEGIN KEY-----");
    const QString text = writeFile(QStringLiteral("notes.txt"), "secret");
    const QString big = writeFile(QStringLiteral("huge.png"), QByteArray());
    // Grows the empty file to one byte past the embedding cap, without writing any content.
    QVERIFY(QFile::resize(big, HtmlImagePasses::maxEmbeddedImageBytes + 1));
    const QString fifo = m_dir.filePath(QStringLiteral("pipe.png"));
    // A named pipe with no writer. Opening it for reading would wait forever, so the pass must
    // recognise it and leave the path unchanged without blocking.
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    const QString folder = m_dir.filePath(QStringLiteral("folder.png"));
    // A directory whose name ends in an image extension, to show that the name alone does not make
    // a path embeddable.
    QVERIFY(QDir().mkpath(folder));

    // "%20" in the source is decoded to the space in the written file's name before the file is
    // read.
    QTest::newRow("percent-encoded space") << QString(dir + QStringLiteral("/my%20photo.png"))
                                           << uri(QStringLiteral("image/png"), "png bytes");
    QTest::newRow("plain path with a space")
        << spaced << uri(QStringLiteral("image/png"), "png bytes");
    QTest::newRow("upper-case extension") << upper << uri(QStringLiteral("image/jpeg"), jpeg);
    QTest::newRow("svg") << svg << uri(QStringLiteral("image/svg+xml"), "<svg/>");
    // "%zz" is not a valid escape, so the name is read as written and "100%zz.gif" is found on
    // disk.
    QTest::newRow("malformed escape read as written")
        << oddName << uri(QStringLiteral("image/gif"), "gif");
    QTest::newRow("missing file") << QString(dir + QStringLiteral("/none.png"))
                                  << QString(dir + QStringLiteral("/none.png"));
    QTest::newRow("file without extension") << noExtension << noExtension;
    // An escaped NUL must not cut the path short of its image extension.
    const QString nulSuffixed = noExtension + QStringLiteral("%00.png");
    QTest::newRow("escaped NUL before an image extension") << nulSuffixed << nulSuffixed;
    QTest::newRow("not an image") << text << text;
    QTest::newRow("larger than the cap") << big << big;
    QTest::newRow("fifo does not block") << fifo << fifo;
    QTest::newRow("directory") << folder << folder;
    QTest::newRow("device") << QStringLiteral("/dev/zero") << QStringLiteral("/dev/zero");
    // A source that does not start with "/" is not a local path here, even though a file of that
    // name exists in m_dir.
    QTest::newRow("relative path")
        << QStringLiteral("my photo.png") << QStringLiteral("my photo.png");
    QTest::newRow("file URL") << QString(QStringLiteral("file://") + spaced)
                              << QString(QStringLiteral("file://") + spaced);
}

void TestHtmlImagePasses::embedLocalImages()
{
    QFETCH(QString, src);
    QFETCH(QString, expectedSrc);
    // %1 is filled in with the row's source and with its expected source, so both pages differ
    // only inside the quotes.
    const QString html = QStringLiteral("<p><img src=\"%1\" alt=\"x\" /></p>");
    QCOMPARE(HtmlImagePasses::embedLocalImages(html.arg(src)), html.arg(expectedSrc));

    // Only double-quoted sources count.
    const QString single = QStringLiteral("<img src='%1'>").arg(src);
    QCOMPARE(HtmlImagePasses::embedLocalImages(single), single);
}

void TestHtmlImagePasses::embedLocalImagesReadsEachTagToItsEnd_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");

    const QString path = writeFile(QStringLiteral("valid.png"), "valid");
    const QString data = uri(QStringLiteral("image/png"), "valid");
    const QString valid = QStringLiteral("<img src=\"%1\">");
    QString broken;
    // Each broken tag opens a quote that is never closed before its ">". The pattern's path stops
    // at '"' and '>', so these tags give no source, and the valid tag after them must still be
    // found.
    for (int i = 0; i < 10; ++i)
        broken += QStringLiteral("<img src=\"/broken%1.png>text ").arg(i);
    QTest::newRow("unclosed quotes before a valid tag")
        << broken + valid.arg(path) << broken + valid.arg(data);
    QTest::newRow("unclosed tags without any closing bracket")
        << QStringLiteral("<img src=\"/a.png <img src=\"") + path
        << QStringLiteral("<img src=\"/a.png <img src=\"") + path;
    // When a tag has more than one src= match, the last one is the one that gets replaced. Here
    // data-src names a missing file, but it is the later src that counts.
    QTest::newRow("the last source of a tag counts")
        << QStringLiteral("<img data-src=\"/none.png\" src=\"%1\">").arg(path)
        << QStringLiteral("<img data-src=\"/none.png\" src=\"%1\">").arg(data);
    // The later src= inside the first attribute's value is the one the pattern ends on, so that
    // inner path is what gets replaced.
    QTest::newRow("a source written inside another attribute's path")
        << QStringLiteral("<img src=\"/x/src=\"%1\">").arg(path)
        << QStringLiteral("<img src=\"/x/src=\"%1\">").arg(data);
    // The path must have at least one character after the slash.
    QTest::newRow("a bare slash is no path")
        << QStringLiteral("<img src=\"/\">") << QStringLiteral("<img src=\"/\">");
    // A browser reads "<img&nbsp;src=...>" as one tag named "img&nbsp;src=...".
    QTest::newRow("only HTML white space ends the name img")
        << QString::fromUtf16(u"<img\u00A0src=\"%1\"><img\u000Bsrc=\"%1\"><img\u2028src=\"%1\">"
                              u"<img\tsrc=\"%1\"><img\fsrc=\"%1\">")
               .arg(path)
        << QString::fromUtf16(u"<img\u00A0src=\"%1\"><img\u000Bsrc=\"%1\"><img\u2028src=\"%1\">"
                              u"<img\tsrc=\"%2\"><img\fsrc=\"%2\">")
               .arg(path, data);
    // "<a<img" is one tag name that merely contains "img", so no image tag starts there.
    QTest::newRow("an image name inside another name is no tag")
        << QStringLiteral("<a<img src=\"%1\">").arg(path)
        << QStringLiteral("<a<img src=\"%1\">").arg(path);
    QTest::newRow("an image tag after another tag's name")
        << QStringLiteral("<a <img src=\"%1\">").arg(path)
        << QStringLiteral("<a <img src=\"%1\">").arg(data);
}

void TestHtmlImagePasses::embedLocalImagesReadsEachTagToItsEnd()
{
    QFETCH(QString, html);
    QFETCH(QString, expected);
    QCOMPARE(HtmlImagePasses::embedLocalImages(html), expected);
}

void TestHtmlImagePasses::applyImageWidths_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");

    // The style goes before a self-closing " />" and the suffix is removed.
    QTest::newRow("percent after self-closing tag")
        << QStringLiteral("<p><img src=\"a.png\" alt=\"\" />{width=50%}</p>")
        << QStringLiteral("<p><img src=\"a.png\" alt=\"\" style=\"width:50%;\" /></p>");
    // White space, including line breaks, between the tag and the suffix is dropped together with
    // the suffix. The text after it stays.
    QTest::newRow("pixels after a line break")
        << QStringLiteral("<img src=\"a.png\">\n  {width=200px} tail")
        << QStringLiteral("<img src=\"a.png\" style=\"width:200px;\"> tail");
    QTest::newRow("plain number and decimals")
        << QStringLiteral("<img src=\"a\">{width=120}<img src=\"b\">{width=2.5em}")
        << QStringLiteral(
               "<img src=\"a\" style=\"width:120;\"><img src=\"b\" style=\"width:2.5em;\">");
    QTest::newRow("no image before the suffix")
        << QStringLiteral("<p>{width=50%}</p>") << QStringLiteral("<p>{width=50%}</p>");
    QTest::newRow("text between image and suffix")
        << QStringLiteral("<img src=\"a\"> x {width=50%}")
        << QStringLiteral("<img src=\"a\"> x {width=50%}");
    // Only a number with an allowed unit, or a bare number, is taken as a width. Anything else,
    // like this text holding ";" and a URL, stays on the page unchanged.
    QTest::newRow("style injection left as text")
        << QStringLiteral("<img src=\"a\">{width=1px;background:url(http://x)}")
        << QStringLiteral("<img src=\"a\">{width=1px;background:url(http://x)}");
    // The quote cannot end up inside the style attribute, because this is not an allowed width
    // value.
    QTest::newRow("attribute injection left as text")
        << QStringLiteral("<img src=\"a\">{width=5\" onerror=\"x}")
        << QStringLiteral("<img src=\"a\">{width=5\" onerror=\"x}");
    QTest::newRow("line break after the number left as text")
        << QStringLiteral("<img src=\"a\">{width=50%\n}")
        << QStringLiteral("<img src=\"a\">{width=50%\n}");
    QTest::newRow("unknown unit left as text") << QStringLiteral("<img src=\"a\">{width=wide}")
                                               << QStringLiteral("<img src=\"a\">{width=wide}");
    QTest::newRow("only HTML white space ends the name img")
        << QString::fromUtf16(u"<img\u00A0src=\"a\">{width=5%}<img\nsrc=\"b\">{width=6%}")
        << QString::fromUtf16(u"<img\u00A0src=\"a\">{width=5%}<img\nsrc=\"b\" style=\"width:6%;\">");
    QTest::newRow("an image name inside another name is no tag")
        << QStringLiteral("<a<img src=\"a\">{width=5%}")
        << QStringLiteral("<a<img src=\"a\">{width=5%}");
    // The tag runs from the first "<img" to the one ">". The style is therefore added once, at
    // that ">", and not once per "<img".
    QTest::newRow("image tags up to one bracket end there together")
        << QStringLiteral("<img <img src=\"a\">{width=5%}")
        << QStringLiteral("<img <img src=\"a\" style=\"width:5%;\">");
    // The first suffix runs to the first "}", so it holds "<img b>{width=50%". That is no width,
    // and the walk does not look inside it for "<img b>". It moves on and finds "<img c>".
    QTest::newRow("a suffix runs to the first closing brace")
        << QStringLiteral("<img a>{width=<img b>{width=50%} <img c>{width=7%}")
        << QStringLiteral("<img a>{width=<img b>{width=50%} <img c style=\"width:7%;\">");
    // An empty value is no suffix, so the walk does not skip ahead past it. "<img b>" is still
    // seen and gets its width.
    QTest::newRow("an empty width is no suffix")
        << QStringLiteral("<img a>{width=}<img b>{width=5%}")
        << QStringLiteral("<img a>{width=}<img b style=\"width:5%;\">");
    QTest::newRow("no closing brace left") << QStringLiteral("<img a>{width=5%<img b>{width=6%")
                                           << QStringLiteral("<img a>{width=5%<img b>{width=6%");
}

// Raw HTML shaped to make a scanner read the text again and again: what
// the three passes make of three of each piece followed by an image with a
// local source and a width. PATH stands for the image's path, DATA for its
// data URI.
void TestHtmlImagePasses::hostileShapesKeepTheirResults_data()
{
    QTest::addColumn<QString>("piece");
    QTest::addColumn<QString>("expected");

    // The final image, which has a local source and a width, should become this shown tag, unless
    // a row's pieces swallow it.
    const QString image = QStringLiteral("<img src=\"PATH\">{width=50%}");
    const QString shown = QStringLiteral("<img src=\"DATA\" style=\"width:50%;\">");
    const auto row = [&](const char *name, const QString &piece, const QString &expected) {
        QTest::newRow(name) << piece << expected;
    };
    // "<a<a<a<img" is one long name, so the image is no tag. It only gets its PATH placeholder
    // filled in.
    row("names running on", QStringLiteral("<a"), QStringLiteral("<a<a<a") + image);
    row("names set apart by spaces", QStringLiteral("<a "), QStringLiteral("<a <a <a ") + shown);
    row("image names running on", QStringLiteral("<img"), QStringLiteral("<img<img<img") + image);
    row("names holding NUL", QStringLiteral("<a") + QChar(0) + u'b',
        QStringLiteral("<a") + QChar(0) + QStringLiteral("b<a") + QChar(0) +
            QStringLiteral("b<a") + QChar(0) + u'b' + image);
    row("names holding a no-break space", QStringLiteral("<img") + QChar(0xA0) + u'x',
        QStringLiteral("<img") + QChar(0xA0) + QStringLiteral("x<img") + QChar(0xA0) +
            QStringLiteral("x<img") + QChar(0xA0) + u'x' + image);
    // A comment that never ends is not read as one: the image after it counts.
    row("unended comments", QStringLiteral("<!--<a "),
        QStringLiteral("<!--<a <!--<a <!--<a ") + shown);
    // Every image tag up to the one ">" is one match, whose last source counts.
    row("unclosed source quotes", QStringLiteral("<img src=\"/a.png "),
        QStringLiteral("<img src=\"/a.png <img src=\"/a.png <img src=\"/a.png ") + shown);
    // All three attribute lists and the final image make up one tag up to its single ">". Its last
    // source gets embedded and its end gets the style.
    row("long attribute lists", QStringLiteral("<img a b=1 c='2' d=\"3\" "),
        QStringLiteral("<img a b=1 c='2' d=\"3\" <img a b=1 c='2' d=\"3\" "
                       "<img a b=1 c='2' d=\"3\" ") +
            shown);
    // The first suffix runs to the first "}": no width it can take.
    row("widths without their brace", QStringLiteral("<img a>{width="),
        QStringLiteral("<img a>{width=<img a>{width=<img a>{width=<img src=\"DATA\">{width=50%}"));
}

void TestHtmlImagePasses::hostileShapesKeepTheirResults()
{
    QFETCH(QString, piece);
    QFETCH(QString, expected);
    const QString path = writeFile(QStringLiteral("shape.png"), "shape");
    // Builds the page from three copies of the piece followed by the image with a local source and
    // a width.
    const QString html = piece.repeated(3) + QStringLiteral("<img src=\"PATH\">{width=50%}");
    // Runs the three passes in the same order passesChain uses.
    const QString page = HtmlImagePasses::applyImageWidths(HtmlImagePasses::embedLocalImages(
        HtmlImagePasses::resolveAttachmentImages(QString(html).replace("PATH", path), lookup)));
    QCOMPARE(page, QString(expected)
                       .replace("PATH", path)
                       .replace("DATA", uri(QStringLiteral("image/png"), "shape")));
}

void TestHtmlImagePasses::applyImageWidths()
{
    QFETCH(QString, html);
    QFETCH(QString, expected);
    QCOMPARE(HtmlImagePasses::applyImageWidths(html), expected);
}

// The attachment pass against the pattern it follows,
// attachment://([0-9A-Fa-f\-]{36}), on texts made of pieces that meet in
// every order.
void TestHtmlImagePasses::attachmentsAgreeWithTheirPattern()
{
    static const QRegularExpression pattern(QStringLiteral("attachment://([0-9A-Fa-f\\-]{36})"));
    const QString known = knownId.toString(QUuid::WithoutBraces);
    const QString data = uri(QStringLiteral("image/png"), imageBytes);
    const auto expected = [&](const QString &html) {
        QString out;
        qsizetype copied = 0;
        for (auto it = pattern.globalMatch(html); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            // Only knownId resolves, and any other id looks up to nullopt. failingId cannot be
            // built from these pieces, so no look-up in this test throws.
            if (match.captured(1).compare(known, Qt::CaseInsensitive) != 0)
                continue;
            out += html.mid(copied, match.capturedStart() - copied) + data;
            copied = match.capturedEnd();
        }
        return out + html.mid(copied);
    };
    // Among the pieces are partial schemes, an upper-case id, a 20-character prefix of the id and
    // loose hex characters, so ids get cut short or run on where pieces meet.
    const QStringList pieces{"attachment://", "attachment:/", "atta", known, known.toUpper(),
                             known.left(20), "-", "0", "x", "ATTACHMENT://"};
    for (const QString &html : mixedTexts(pieces, 777, 5000, 8)) {
        QCOMPARE(HtmlImagePasses::resolveAttachmentImages(html, lookup), expected(html));
    }
}

// The width pass against the pattern it follows, (<img\s[^>]*>)\s*\{width=
// ([^}]+)\}, tried at each "<img" that starts a tag, on texts made of
// pieces that meet in every order.
void TestHtmlImagePasses::widthsAgreeWithTheirPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("<img[ \\t\\n\\f\\r][^>]*>\\s*\\{width=([^}]+)\\}"));
    const auto expected = [](const QString &html) {
        QString out;
        qsizetype copied = 0;
        for (qsizetype at = 0; at < html.size(); ++at) {
            const QRegularExpressionMatch match =
                pattern.match(html, at, QRegularExpression::NormalMatch,
                              QRegularExpression::AnchorAtOffsetMatchOption);
            // A match counts only where "<img" starts a tag. HtmlTag::isInsideName rules out cases
            // such as "<a<img".
            if (!match.hasMatch() || HtmlTag::isInsideName(html, at))
                continue;
            const QString width = match.captured(1);
            // Among the pieces, only "5%" forms an allowed width. A capture like "5%5%" or "x" is
            // no width and leaves the text as it is.
            if (width == QStringLiteral("5%")) {
                // The tag is cut just before its first ">". If it ends in "/", the trailing spaces
                // are stripped before " style=... />" is added.
                QString tag = html.mid(at, html.indexOf(u'>', at) - at);
                const QString style = QStringLiteral(" style=\"width:5%;\"");
                if (tag.endsWith(u'/')) {
                    tag.chop(1);
                    while (tag.endsWith(u' '))
                        tag.chop(1);
                    tag += style + QStringLiteral(" />");
                } else {
                    tag += style + u'>';
                }
                out += html.mid(copied, at - copied) + tag;
                copied = match.capturedEnd();
            }
            // Together with the loop's ++at, this jumps to the end of the match, so a tag or
            // suffix that has been passed over is never tried again from inside. This holds
            // whether or not the width was taken.
            at = match.capturedEnd() - 1;
        }
        return out + html.mid(copied);
    };
    const QStringList pieces{"<img ", "<img", "<a", " ", ">", "{width=", "5%", "}", "x", "\n",
                             "/"};
    for (const QString &html : mixedTexts(pieces, 12345, 5000, 9)) {
        QCOMPARE(HtmlImagePasses::applyImageWidths(html), expected(html));
    }
}

// The local-image pass against the pattern it follows, (<img\s[^>]*src\s*=\s*")
// (/[^"]+)("[^>]*>), tried at each "<img" that starts a tag, its path read
// no further than the tag's first ">".
void TestHtmlImagePasses::localImagesAgreeWithTheirPattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        "<img[ \\t\\n\\f\\r][^>]*src[ \\t\\n\\f\\r]*=[ \\t\\n\\f\\r]*\"(/[^\">]+)\"[^>]*>"));
    // The extension is read from the last path segment, compared exactly. dot > 0 means a name
    // like ".png" has no extension.
    const auto isPng = [](const QString &path) {
        const QString name = path.mid(path.lastIndexOf(u'/') + 1);
        const qsizetype dot = name.lastIndexOf(u'.');
        return dot > 0 && name.mid(dot + 1) == QStringLiteral("png");
    };
    const auto expected = [&](const QString &html) {
        QString out;
        qsizetype copied = 0;
        for (qsizetype at = 0; at < html.size(); ++at) {
            const QRegularExpressionMatch match =
                pattern.match(html, at, QRegularExpression::NormalMatch,
                              QRegularExpression::AnchorAtOffsetMatchOption);
            if (!match.hasMatch() || HtmlTag::isInsideName(html, at))
                continue;
            // Only the path group is replaced. The quotes and the rest of the tag are copied as
            // they are, and copied moves to the end of the group.
            if (isPng(match.captured(1))) {
                out += html.mid(copied, match.capturedStart(1) - copied) +
                    QStringLiteral("data:") + QString::number(match.captured(1).size());
                copied = match.capturedEnd(1);
            }
            // Like the width model, this skips to the end of the tag, so a "<img" inside a tag
            // that has been read is never started from again.
            at = match.capturedEnd() - 1;
        }
        return out + html.mid(copied);
    };
    // Makes the expected data depend only on the path length, so the test needs no files and runs
    // quickly over 20000 texts.
    const HtmlImagePasses::LocalImageLookup found = foundAnyPath;
    const QStringList pieces{"<img ", "<img", "<a", " ", ">", "src", "=", "\"", "/p", ".png",
                             "x", "\n"};
    for (const QString &html : mixedTexts(pieces, 54321, 20000, 12)) {
        QCOMPARE(HtmlImagePasses::embedLocalImages(html, found), expected(html));
    }
}

// Sources and widths made in one walk give what the two passes give one
// after the other, also where a suffix that is no width holds image tags
// (the walk for widths passes over it, the one for sources does not).
void TestHtmlImagePasses::bothTagPassesInOneWalk_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");

    QTest::newRow("source and width on one tag")
        << "<img src=\"/p.png\" />\n{width=5%}"
        << "<img src=\"data:6\" style=\"width:5%;\" />";
    // The width walk passes over "<img src=...>" inside the suffix that is no width, but the
    // source walk does not, so that image is still embedded. "<img b>" still gets its width.
    QTest::newRow("an image inside a suffix that is no width")
        << "<img a>{width=<img src=\"/p.png\">}<img b>{width=5%}"
        << "<img a>{width=<img src=\"data:6\">}<img b style=\"width:5%;\">";
    // "<img b" has no ">" inside the suffix, so its tag reaches past the "}" to the first ">" of
    // the next image. The one walk must still give the same result as the two passes.
    QTest::newRow("a tag in a suffix reaching past it")
        << "<img a>{width=<img b}<img src=\"/p.png\">{width=5%}"
        << "<img a>{width=<img b}<img src=\"data:6\" style=\"width:5%;\">";
    QTest::newRow("a suffix that is no width holding an image with a width")
        << "<img a>{width=<img b>{width=5%}"
        << "<img a>{width=<img b>{width=5%}";
    QTest::newRow("a suffix reaching past a tag with a source")
        << "<img a>{width=x <img src=\"/p.png\"> }<img c>{width=5%}"
        << "<img a>{width=x <img src=\"data:6\"> }<img c style=\"width:5%;\">";
}

void TestHtmlImagePasses::bothTagPassesInOneWalk()
{
    QFETCH(QString, html);
    QFETCH(QString, expected);
    const HtmlImagePasses::LocalImageLookup found = foundAnyPath;
    QCOMPARE(HtmlImagePasses::applyImageWidths(HtmlImagePasses::embedLocalImages(html, found)),
             expected);
    // The one-walk pass must give the same result as embedding and then applying widths.
    QCOMPARE(HtmlImagePasses::embedLocalImagesAndApplyWidths(html, found), expected);
}

void TestHtmlImagePasses::bothTagPassesInOneWalkOnMixedPieces()
{
    const HtmlImagePasses::LocalImageLookup found = foundAnyPath;
    const QStringList pieces{"<img a>", "<img src=\"/p.png\">", "<img src=\"/p.png\" />",
                             "<img ",   "<a",                  "{width=",
                             "{width=5%}", "5%", "}", " ", "x", "\"", ">"};
    // Draws up to 16 pieces per text, including whole tags, stray quotes and brackets, so that
    // suffixes and tags overlap in many ways. The two-pass result serves as the model.
    for (const QString &html : mixedTexts(pieces, 2024, 30000, 16)) {
        QCOMPARE(HtmlImagePasses::embedLocalImagesAndApplyWidths(html, found),
                 HtmlImagePasses::applyImageWidths(HtmlImagePasses::embedLocalImages(html, found)));
    }
}

void TestHtmlImagePasses::imageMIMEType_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("mime");
    QTest::newRow("jpg") << QStringLiteral("jpg") << QStringLiteral("image/jpeg");
    QTest::newRow("jpeg") << QStringLiteral("jpeg") << QStringLiteral("image/jpeg");
    QTest::newRow("gif") << QStringLiteral("gif") << QStringLiteral("image/gif");
    QTest::newRow("webp") << QStringLiteral("webp") << QStringLiteral("image/webp");
    QTest::newRow("svg") << QStringLiteral("svg") << QStringLiteral("image/svg+xml");
    QTest::newRow("bmp") << QStringLiteral("bmp") << QStringLiteral("image/bmp");
    QTest::newRow("tif") << QStringLiteral("tif") << QStringLiteral("image/tiff");
    QTest::newRow("tiff") << QStringLiteral("tiff") << QStringLiteral("image/tiff");
    QTest::newRow("heic") << QStringLiteral("heic") << QStringLiteral("image/heic");
    QTest::newRow("png") << QStringLiteral("png") << QStringLiteral("image/png");
    // An empty or unknown extension falls back to image/png.
    QTest::newRow("empty") << QString() << QStringLiteral("image/png");
    // Upper-case "JPG" does not match "jpg" here and so falls back to image/png. Upper-case file
    // names are handled before this function is called, as the shot.JPG row shows.
    QTest::newRow("compared exactly") << QStringLiteral("JPG") << QStringLiteral("image/png");
}

void TestHtmlImagePasses::imageMIMEType()
{
    QFETCH(QString, extension);
    QFETCH(QString, mime);
    QCOMPARE(HtmlImagePasses::imageMIMEType(extension), mime);
}

void TestHtmlImagePasses::passesChain()
{
    const QString local = writeFile(QStringLiteral("local.webp"), "webp");
    const QString html = QStringLiteral("<p><img src=\"attachment://%1\" alt=\"\" />\n{width=50%}"
                                        "<img src=\"%2\" alt=\"\" /> {width=30%}</p>")
                             .arg(knownId.toString(QUuid::WithoutBraces), local);

    // The order matters. Attachments become data URIs first, local paths are then embedded, and
    // last the widths are applied to tags whose sources have already been rewritten.
    QString page = HtmlImagePasses::resolveAttachmentImages(html, lookup);
    page = HtmlImagePasses::embedLocalImages(page);
    page = HtmlImagePasses::applyImageWidths(page);

    QCOMPARE(page,
             QStringLiteral("<p><img src=\"%1\" alt=\"\" style=\"width:50%;\" />"
                            "<img src=\"%2\" alt=\"\" style=\"width:30%;\" /></p>")
                 .arg(uri(QStringLiteral("image/png"), imageBytes),
                      uri(QStringLiteral("image/webp"), "webp")));
}

void TestHtmlImagePasses::storedImagesResolveInHtml()
{
    TemporaryStore store;
    const NoteEntity note = store.insertNote(QStringLiteral("Note"));
    // This stores a real attachment, so the overload that takes the database reads it back from
    // the store.
    const Attachment gif = AttachmentRepository(store.db())
                               .insert(note.id, QStringLiteral("a.gif"),
                                       QStringLiteral("image/gif"), QByteArray("GIF89a"));
    // A fresh random id that no attachment has, so its reference stays as written.
    const QString missing = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString html =
        QStringLiteral("<img src=\"attachment://%1\"><img src=\"attachment://%2\">")
            .arg(gif.id.toString(QUuid::WithoutBraces).toUpper(), missing);

    // The upper-case id still finds the stored GIF, and its six bytes become eight Base64
    // characters.
    QCOMPARE(
        HtmlImagePasses::resolveAttachmentImages(html, store.db()),
        QStringLiteral("<img src=\"data:image/gif;base64,R0lGODlh\"><img src=\"attachment://%1\">")
            .arg(missing));
}

// A note may show one picture hundreds of times: its file (or stored image)
// is read and encoded once per page, and every tag shares that one URI.
void TestHtmlImagePasses::eachImageIsLookedUpOncePerPage_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("lookedUp");
    QTest::addColumn<int>("embedded");

    const QString tag = QStringLiteral("<img src=\"%1\">");
    const QString stored = tag.arg(QStringLiteral("attachment://") +
                                   knownId.toString(QUuid::WithoutBraces));
    QTest::newRow("a local image shown four times")
        << tag.arg(QStringLiteral("/p.png")).repeated(4) << QStringList{"/p.png"} << 4;
    // Both spellings name the same file once decoded, so the decoded path is looked up once and
    // all three tags share the result.
    QTest::newRow("one file written with and without escapes")
        << tag.arg(QStringLiteral("/a b.png")) + tag.arg(QStringLiteral("/a%20b.png")) +
            tag.arg(QStringLiteral("/a%20b.png"))
        << QStringList{"/a b.png"} << 3;
    QTest::newRow("two files, each shown twice")
        << tag.arg(QStringLiteral("/p.png")) + tag.arg(QStringLiteral("/q.png")) +
            tag.arg(QStringLiteral("/p.png")) + tag.arg(QStringLiteral("/q.png"))
        << QStringList{"/p.png", "/q.png"} << 4;
    QTest::newRow("a stored image shown three times")
        << stored.repeated(3) << QStringList{knownId.toString()} << 3;
}

void TestHtmlImagePasses::eachImageIsLookedUpOncePerPage()
{
    QFETCH(QString, html);
    QFETCH(QStringList, lookedUp);
    QFETCH(int, embedded);

    // Records each look-up in the order it happens, so a repeated entry would show that an image
    // was looked up twice.
    QStringList asked;
    NoteHtmlBody::ImageSources sources;
    sources.attachmentURI = [&asked](const QUuid &id) -> std::optional<QString> {
        asked << id.toString();
        return QStringLiteral("data:stored");
    };
    sources.localImageURI = [&asked](const QString &path, const QString &) {
        asked << path;
        return std::optional<QString>(QStringLiteral("data:local"));
    };
    const QString page = NoteHtmlBody::withImages(html, sources);
    QCOMPARE(asked, lookedUp);
    // Counts how many tags now hold a data URI, whichever look-up made it.
    QCOMPARE(page.count(QStringLiteral("src=\"data:")), embedded);
}

// An image whose URI would take the page past its limit stays as written
// (the page only grows, so it never fits further on), smaller images after
// it still go in, and the limit tells that one was left out. The stored
// images and the local files share one limit. A caller that wants the page
// whole only (an export) has the pass that leaves an image out stop there
// and give back its input: no partial page is built.
void TestHtmlImagePasses::imagesPastThePageLimitStayAsWritten_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<qsizetype>("room");
    QTest::addColumn<bool>("wholePageOnly");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("leftOut");

    // "/big.png" is 8 characters and becomes 40, so the page grows by 32. "/small.png" is 10
    // characters and becomes 12, a growth of 2.
    const QString big = QStringLiteral("<img src=\"/big.png\">");     // grows by 32
    const QString small = QStringLiteral("<img src=\"/small.png\">"); // grows by 2
    const QString stored = QStringLiteral("<img src=\"attachment://%1\">")
                               .arg(knownId.toString(QUuid::WithoutBraces)); // grows by 31
    const QString bigIn = QStringLiteral("<img src=\"%1\">").arg(QString(40, u'b'));
    const QString smallIn = QStringLiteral("<img src=\"%1\">").arg(QString(12, u's'));
    const QString storedIn = QStringLiteral("<img src=\"%1\">").arg(QString(80, u'a'));

    QTest::newRow("every image fits")
        << big + big << qsizetype(64) << false << bigIn + bigIn << false;
    // Room 63 fits one growth of 32 but not two, which would need 64. The second image stays as
    // written, and leftOut is set.
    QTest::newRow("room for the first of two")
        << big + big << qsizetype(63) << false << bigIn + big << true;
    QTest::newRow("room for none") << big + big << qsizetype(31) << false << big + big << true;
    // With room 10, neither big image (32) fits, but the small one (2) still does.
    QTest::newRow("a smaller image after one that does not fit")
        << big + small + big << qsizetype(10) << false << big + smallIn + big << true;
    // The stored image uses 31 of the 40, and the remaining 9 cannot hold the big image's 32.
    QTest::newRow("a stored image takes the room a local one needed")
        << stored + big << qsizetype(40) << false << storedIn + big << true;
    QTest::newRow("a stored image shown twice with room for once")
        << stored + stored << qsizetype(61) << false << storedIn + stored << true;
    QTest::newRow("whole page only: every image fits")
        << big + big << qsizetype(64) << true << bigIn + bigIn << false;
    // The three images need 32 + 2 + 32 = 66, which is more than 63. With wholePageOnly set, the
    // input comes back unchanged rather than as a partial page.
    QTest::newRow("whole page only: room for the first of two")
        << big + small + big << qsizetype(63) << true << big + small + big << true;
    QTest::newRow("whole page only: a stored image shown twice with room for once")
        << stored + big + stored << qsizetype(61) << true << stored + big + stored << true;
}

void TestHtmlImagePasses::imagesPastThePageLimitStayAsWritten()
{
    QFETCH(QString, html);
    QFETCH(qsizetype, room);
    QFETCH(bool, wholePageOnly);
    QFETCH(QString, expected);
    QFETCH(bool, leftOut);

    NoteHtmlBody::ImageSources sources;
    sources.attachmentURI = [](const QUuid &) -> std::optional<QString> {
        return QString(80, u'a');
    };
    sources.localImageURI = [](const QString &path, const QString &) {
        return std::optional<QString>(path == u"/big.png" ? QString(40, u'b')
                                                          : QString(12, u's'));
    };
    // maxLength counts the whole page, not only its growth, so room is added to the input's
    // length.
    HtmlImagePasses::PageLimit limit{.maxLength = html.size() + room,
                                     .wholePageOnly = wholePageOnly};
    const QString page = NoteHtmlBody::withImages(html, sources, &limit);
    QCOMPARE(page, expected);
    QCOMPARE(limit.leftOut, leftOut);
    // Whichever images go in, the page must never exceed the limit.
    QVERIFY(page.size() <= limit.maxLength);
}

QTEST_GUILESS_MAIN(TestHtmlImagePasses)
#include "tst_htmlimagepasses.moc"
