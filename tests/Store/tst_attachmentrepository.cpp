/*
 * Qt Test suite for AttachmentRepository and the Attachment value type. It checks the static
 * thumbnail builder, which turns a QImage into a PNG whose longer side is the given length. It
 * also checks Attachment equality and hashing, including the optional thumbnail, and an
 * insert/fetch round trip through a temporary SQLite store that requires an existing note. Finally
 * it checks thumbnailFor on raw encoded bytes, comparing a large JPEG's reduced decode with a
 * smooth downscale of its full decode, helped by the local image builders and a pixel-difference
 * measure.
 */
#include "Store/Model/Attachment.h"
#include "Store/Model/Repositories/AttachmentRepository.h"
#include "Store/Sqlite/SqliteError.h"

#include "Support/TemporaryStore.h"

#include "Support/TestEnvironment.h"

#include <QPainter>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

// Slots are declared here and defined below; each _data slot feeds the test slot of the same name.
class TestAttachmentRepository : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void makeThumbnail_data();
    void makeThumbnail();
    void noThumbnailForAnEmptyImage();
    void attachmentEquality();
    void insertedAttachmentsAreFetched_data();
    void insertedAttachmentsAreFetched();
    void unknownIdentifierFetchesNothing();
    void attachmentNeedsAnExistingNote();
    void thumbnailOfTheBytesLooksLikeTheWholeImage_data();
    void thumbnailOfTheBytesLooksLikeTheWholeImage();
};

namespace {

// Builds a solid blue PNG in memory through a QBuffer, giving insert real image bytes of a known
// size.
QByteArray pngBytes(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A picture with detail at every scale: gradients, hard edges and fine
// stripes, so a thumbnail that dropped or misplaced anything would show it.
QImage photograph(QSize size)
{
    // Red rises with x and green with y, while blue alternates 0 and 120 in 3-pixel stripes ((x /
    // 3) % 2) plus 100 right of the middle; for example x = 0..2 gives 0 and x = 3..5 gives 120 on
    // the left half.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb(x * 255 / size.width(), y * 255 / size.height(),
                           ((x / 3) % 2) * 120 + (x > size.width() / 2 ? 100 : 0));
    }
    QPainter painter(&image);
    painter.setBrush(Qt::yellow);
    // For 1600x1200 the ellipse's bounding box starts at (320, 300) and is 533x400, adding hard
    // curved edges.
    painter.drawEllipse(QRect(QPoint(size.width() / 5, size.height() / 4), size / 3));
    return image;
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Quality 95 is passed to the image writer for whichever format is asked for.
    image.save(&buffer, format, 95);
    return bytes;
}

// The largest difference of one channel of one pixel, averaged over the
// image; -1 when the sizes differ.
double meanDifference(const QImage &a, const QImage &b)
{
    // The -1 result lets callers reject a size mismatch by checking for a non-negative value.
    if (a.size() != b.size())
        return -1;
    // Both images are converted to ARGB32 so that their scanlines can be read as QRgb whatever
    // their source format.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column)
            sum += std::max({std::abs(qRed(p[column]) - qRed(q[column])),
                             std::abs(qGreen(p[column]) - qGreen(q[column])),
                             std::abs(qBlue(p[column]) - qBlue(q[column]))});
    }
    return sum / (x.width() * x.height());
}

} // namespace

void TestAttachmentRepository::makeThumbnail_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("thumbnail");
    // The longer side always becomes 200, and the shorter side is scaled in proportion: 400x100
    // gives 200x50.
    QTest::newRow("landscape reduced") << QSize(400, 100) << QSize(200, 50);
    QTest::newRow("portrait reduced") << QSize(100, 400) << QSize(50, 200);
    QTest::newRow("square") << QSize(300, 300) << QSize(200, 200);
    // A smaller source is scaled up, not left at its own size.
    QTest::newRow("small image enlarged") << QSize(50, 50) << QSize(200, 200);
    // 3x1 gives 200 x 66.7, which is rounded to 67.
    QTest::newRow("fraction rounded") << QSize(3, 1) << QSize(200, 67);
    // 1000x1 would give a height of 0.2, yet a height of 1 pixel is kept.
    QTest::newRow("very thin image keeps a pixel") << QSize(1000, 1) << QSize(200, 1);
}

void TestAttachmentRepository::makeThumbnail()
{
    QFETCH(QSize, source);
    QFETCH(QSize, thumbnail);

    QImage image(source, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 40));
    const std::optional<QByteArray> png = AttachmentRepository::makeThumbnail(image, 200);
    QVERIFY(png.has_value());
    // The result must begin with the PNG file signature.
    QVERIFY(png->startsWith("\x89PNG"));

    const QImage decoded = QImage::fromData(*png, "PNG");
    QCOMPARE(decoded.size(), thumbnail);
    // A solid fill survives scaling, so the centre pixel keeps the source colour.
    QCOMPARE(decoded.pixelColor(decoded.width() / 2, decoded.height() / 2), QColor(200, 30, 40));
}

void TestAttachmentRepository::noThumbnailForAnEmptyImage()
{
    // Both a null image and a zero side length give no thumbnail.
    QVERIFY(!AttachmentRepository::makeThumbnail(QImage(), 200).has_value());
    QVERIFY(
        !AttachmentRepository::makeThumbnail(QImage(10, 10, QImage::Format_RGB32), 0).has_value());
}

void TestAttachmentRepository::attachmentEquality()
{
    const Attachment a{QUuid::createUuid(), QStringLiteral("pasted-image.png"),
                       QStringLiteral("image/png"), QByteArray("bytes"), std::nullopt};
    Attachment b = a;
    QCOMPARE(a, b);
    // Equal attachments must hash equally.
    QCOMPARE(qHash(a), qHash(b));

    b.thumbnailData = QByteArray();
    QVERIFY(a != b); // absent and present (even empty) differ

    Attachment c = a;
    c.thumbnailData = QByteArray("t");
    b.thumbnailData = QByteArray("t");
    QCOMPARE(b, c);
    // The data bytes take part in equality as well.
    c.data = QByteArray("other");
    QVERIFY(b != c);
}

void TestAttachmentRepository::insertedAttachmentsAreFetched_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QSize>("thumbnailSize");
    QTest::newRow("image gets a thumbnail") << pngBytes(QSize(400, 100)) << QSize(200, 50);
    // An invalid QSize marks the row where no thumbnail is expected.
    QTest::newRow("other bytes get none") << QByteArray("not an image") << QSize();
}

void TestAttachmentRepository::insertedAttachmentsAreFetched()
{
    QFETCH(QByteArray, data);
    QFETCH(QSize, thumbnailSize);

    TemporaryStore store;
    // The attachment needs an existing note, so one is inserted first into this store.
    const NoteEntity note = store.insertNote(QStringLiteral("Note"));
    AttachmentRepository repository(store.db());

    const Attachment inserted = repository.insert(note.id, QStringLiteral("pasted-image.png"),
                                                  QStringLiteral("image/png"), data);
    const std::optional<Attachment> fetched = repository.fetch(inserted.id);
    QVERIFY(fetched);
    // The fetched record equals the one insert returned, including any thumbnail it generated.
    QCOMPARE(*fetched, inserted);
    QCOMPARE(fetched->data, data);
    QCOMPARE(fetched->filename, QStringLiteral("pasted-image.png"));
    if (thumbnailSize.isValid()) {
        QVERIFY(fetched->thumbnailData);
        QCOMPARE(QImage::fromData(*fetched->thumbnailData, "PNG").size(), thumbnailSize);
    } else {
        QVERIFY(!fetched->thumbnailData);
    }
}

void TestAttachmentRepository::unknownIdentifierFetchesNothing()
{
    TemporaryStore store;
    // An id that was never inserted fetches nullopt rather than throwing.
    QVERIFY(!AttachmentRepository(store.db()).fetch(QUuid::createUuid()));
}

void TestAttachmentRepository::attachmentNeedsAnExistingNote()
{
    TemporaryStore store;
    AttachmentRepository repository(store.db());
    // A random note id matches no note, so insert throws SqliteError.
    QVERIFY_THROWS_EXCEPTION(SqliteError,
                             repository.insert(QUuid::createUuid(), QStringLiteral("a.png"),
                                               QStringLiteral("image/png"), QByteArray("x")));
}

void TestAttachmentRepository::thumbnailOfTheBytesLooksLikeTheWholeImage_data()
{
    // A large JPEG is decoded at a reduced size; its thumbnail must still
    // be the picture as it looks at that size: the full decode scaled down
    // smoothly (mean difference of a few levels in 255: the decoder and
    // the scaling round differently). Other images are decoded whole and
    // give exactly the thumbnail of the full decode, as before.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("thumbnail");
    QTest::addColumn<bool>("reduced");
    // 1600x1200 gives 200x150 through the reduced decode.
    QTest::newRow("large JPEG") << encoded(photograph(QSize(1600, 1200)), "JPEG") << QSize(200, 150)
                                << true;
    // 1001x1999 gives 100.15 x 200, rounded to 100x200.
    QTest::newRow("large portrait JPEG, odd size")
        << encoded(photograph(QSize(1001, 1999)), "JPEG") << QSize(100, 200) << true;
    // A longer side of 390 is under twice 200, so the image is decoded whole; 300 scaled by
    // 200/390 rounds to 154.
    QTest::newRow("JPEG under twice the thumbnail")
        << encoded(photograph(QSize(390, 300)), "JPEG") << QSize(200, 154) << false;
    // PNG is not a reduced-decode format here even at a large size.
    QTest::newRow("large PNG") << encoded(photograph(QSize(1600, 1200)), "PNG") << QSize(200, 150)
                               << false;
}

void TestAttachmentRepository::thumbnailOfTheBytesLooksLikeTheWholeImage()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, thumbnail);
    QFETCH(bool, reduced);

    // The full decode detects the format from the bytes themselves.
    const QImage full = QImage::fromData(bytes);
    const std::optional<QByteArray> made = AttachmentRepository::thumbnailFor(bytes);
    QVERIFY(made);
    const QImage shown = QImage::fromData(*made, "PNG");
    QCOMPARE(shown.size(), thumbnail);
    if (reduced) {
        // The reference image is the full decode scaled smoothly to exactly the thumbnail size.
        const QImage seen = full.scaled(thumbnail, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const double difference = meanDifference(shown, seen);
        // Requiring a non-negative value also catches a size mismatch; up to 10 levels of mean
        // difference is allowed.
        QVERIFY2(difference >= 0 && difference <= 10, qPrintable(QString::number(difference)));
        // Never further from the look than the full decode's thumbnail,
        // whose scaling samples the fine stripes instead of blending them.
        const std::optional<QByteArray> whole =
            AttachmentRepository::makeThumbnail(full, AttachmentRepository::thumbnailSide);
        QVERIFY(whole);
        // Both differences are measured against the same smooth reference.
        QVERIFY(difference <= meanDifference(QImage::fromData(*whole, "PNG"), seen));
    } else {
        // Without reduction, thumbnailFor must match the full decode's thumbnail exactly, byte for
        // byte.
        QCOMPARE(made,
                 AttachmentRepository::makeThumbnail(full, AttachmentRepository::thumbnailSide));
    }
    // Bytes that do not decode as an image give no thumbnail.
    QVERIFY(!AttachmentRepository::thumbnailFor(QByteArray("not an image")).has_value());
}

// Generates a main() without a GUI application; the moc include is needed for the Q_OBJECT class
// in this file.
QTEST_GUILESS_MAIN(TestAttachmentRepository)
#include "tst_attachmentrepository.moc"
