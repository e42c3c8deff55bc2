#include "Store/Model/Attachment.h"
#include "Store/Model/Repositories/AttachmentRepository.h"
#include "Store/Sqlite/SqliteError.h"

#include "Support/TemporaryStore.h"

#include "Support/TestEnvironment.h"

#include <QtTest>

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
};

namespace {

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

} // namespace

void TestAttachmentRepository::makeThumbnail_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("thumbnail");
    QTest::newRow("landscape reduced") << QSize(400, 100) << QSize(200, 50);
    QTest::newRow("portrait reduced") << QSize(100, 400) << QSize(50, 200);
    QTest::newRow("square") << QSize(300, 300) << QSize(200, 200);
    QTest::newRow("small image enlarged") << QSize(50, 50) << QSize(200, 200);
    QTest::newRow("fraction rounded") << QSize(3, 1) << QSize(200, 67);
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
    QVERIFY(png->startsWith("\x89PNG"));

    const QImage decoded = QImage::fromData(*png, "PNG");
    QCOMPARE(decoded.size(), thumbnail);
    QCOMPARE(decoded.pixelColor(decoded.width() / 2, decoded.height() / 2), QColor(200, 30, 40));
}

void TestAttachmentRepository::noThumbnailForAnEmptyImage()
{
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
    QCOMPARE(qHash(a), qHash(b));

    b.thumbnailData = QByteArray();
    QVERIFY(a != b); // absent and present (even empty) differ

    Attachment c = a;
    c.thumbnailData = QByteArray("t");
    b.thumbnailData = QByteArray("t");
    QCOMPARE(b, c);
    c.data = QByteArray("other");
    QVERIFY(b != c);
}

void TestAttachmentRepository::insertedAttachmentsAreFetched_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QSize>("thumbnailSize");
    QTest::newRow("image gets a thumbnail") << pngBytes(QSize(400, 100)) << QSize(200, 50);
    QTest::newRow("other bytes get none") << QByteArray("not an image") << QSize();
}

void TestAttachmentRepository::insertedAttachmentsAreFetched()
{
    QFETCH(QByteArray, data);
    QFETCH(QSize, thumbnailSize);

    TemporaryStore store;
    const NoteEntity note = store.insertNote(QStringLiteral("Note"));
    AttachmentRepository repository(store.db());

    const Attachment inserted = repository.insert(note.id, QStringLiteral("pasted-image.png"),
                                                  QStringLiteral("image/png"), data);
    const std::optional<Attachment> fetched = repository.fetch(inserted.id);
    QVERIFY(fetched);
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
    QVERIFY(!AttachmentRepository(store.db()).fetch(QUuid::createUuid()));
}

void TestAttachmentRepository::attachmentNeedsAnExistingNote()
{
    TemporaryStore store;
    AttachmentRepository repository(store.db());
    QVERIFY_THROWS_EXCEPTION(SqliteError,
                             repository.insert(QUuid::createUuid(), QStringLiteral("a.png"),
                                               QStringLiteral("image/png"), QByteArray("x")));
}

QTEST_GUILESS_MAIN(TestAttachmentRepository)
#include "tst_attachmentrepository.moc"
