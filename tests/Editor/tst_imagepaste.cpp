// qf-test-labels: gui
#include "Editor/Images/ImagePasteSource.h"
#include "Platform/FileSizeLimits.h"

#include "Support/TestEnvironment.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

// Where a pasted or dropped image is taken from, with the data as a real
// clipboard or drag carries it.
class TestImagePaste : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void sourcePriority_data();
    void sourcePriority();
    void photoIsTurnedUpright();
    void dragOffersCopy_data();
    void dragOffersCopy();

private:
    // Used only by dragOffersCopy, which builds a path inside it for notes.txt. That file is never
    // created, so only the path matters.
    QTemporaryDir m_dir;
};

namespace {

// Writes the image into an in-memory buffer in the named format. A format with no writer calls
// qFatal, which ends the whole test run rather than failing one row. For example, every row that
// puts image/tiff on the clipboard needs a TIFF writer.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
        qFatal("cannot write %s: %s", format, qPrintable(writer.errorString()));
    return data;
}

// The default 3 × 2 size is not square, so turning the image a quarter turn swaps width and
// height. photoIsTurnedUpright relies on this.
QImage sample(int width = 3, int height = 2)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.setPixel(0, 0, qRgb(0, 0, 255));
    return image;
}

bool isPng(const QByteArray &data)
{
    // Compares the leading bytes with the PNG file signature. Data shorter than the signature
    // gives false.
    return data.startsWith("\x89PNG\r\n\x1a\n");
}

} // namespace

// Each file entry is "name=kind", and the kind chooses what is written. A kind of "huge" writes a
// valid PNG and then stretches it past the size bound. A format entry ending in "=broken" carries
// bytes that no decoder accepts.
void TestImagePaste::sourcePriority_data()
{
    QTest::addColumn<QStringList>("files"); // name=format (written into the temporary folder)
    QTest::addColumn<QStringList>("formats"); // mime formats on the clipboard besides files
    QTest::addColumn<QString>("name"); // expected file name, empty for none
    QTest::addColumn<bool>("png"); // whether the data handed on is PNG
    QTest::addColumn<QString>("origin"); // which data it came from

    QTest::newRow("copied JPEG file: own name, PNG data")
        << QStringList{u"photo.jpg=jpg"_qs} << QStringList{u"image/png"_qs} << u"photo.jpg"_qs
        << true << u"file"_qs;
    QTest::newRow("upper-case extension counts")
        << QStringList{u"SCAN.JPEG=jpg"_qs} << QStringList{} << u"SCAN.JPEG"_qs << true
        << u"file"_qs;
    QTest::newRow("SVG file falls through to image data")
        << QStringList{u"drawing.svg=svg"_qs} << QStringList{u"image/png"_qs}
        << u"pasted-image.png"_qs << true << u"image/png"_qs;
    QTest::newRow("SVG file without image data gives nothing")
        << QStringList{u"drawing.svg=svg"_qs} << QStringList{} << QString() << false << QString();
    QTest::newRow("text file is no image")
        << QStringList{u"notes.txt=text"_qs} << QStringList{} << QString() << false << QString();
    QTest::newRow("image file above the bound passed over unread")
        << QStringList{u"huge.png=huge"_qs} << QStringList{u"image/png"_qs}
        << u"pasted-image.png"_qs << true << u"image/png"_qs;
    QTest::newRow("next image file after one above the bound")
        << QStringList{u"huge.png=huge"_qs, u"b.png=png"_qs} << QStringList{} << u"b.png"_qs << true
        << u"file"_qs;
    QTest::newRow("first image file wins")
        << QStringList{u"notes.txt=text"_qs, u"b.png=png"_qs, u"c.bmp=bmp"_qs} << QStringList{}
        << u"b.png"_qs << true << u"file"_qs;
    QTest::newRow("screenshot as PNG") << QStringList{} << QStringList{u"image/png"_qs}
                                       << u"pasted-image.png"_qs << true << u"image/png"_qs;
    QTest::newRow("PNG before TIFF")
        << QStringList{} << QStringList{u"image/tiff"_qs, u"image/png"_qs} << u"pasted-image.png"_qs
        << true << u"image/png"_qs;
    QTest::newRow("TIFF converted") << QStringList{} << QStringList{u"image/tiff"_qs}
                                    << u"pasted-image.png"_qs << true << u"image/tiff"_qs;
    QTest::newRow("broken TIFF falls to other image data")
        << QStringList{} << QStringList{u"image/tiff=broken"_qs, u"image/jpeg"_qs}
        << u"pasted-image.png"_qs << true << u"image/jpeg"_qs;
    // Undecodable data is still handed on under the default name, byte for byte, so the png column
    // is false here.
    QTest::newRow("undecodable image data kept as it is")
        << QStringList{} << QStringList{u"image/x-unknown=broken"_qs} << u"pasted-image.png"_qs
        << false << u"image/x-unknown"_qs;
    QTest::newRow("text only") << QStringList{} << QStringList{u"text/plain"_qs} << QString()
                               << false << QString();
}

void TestImagePaste::sourcePriority()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, formats);
    QFETCH(QString, name);
    QFETCH(bool, png);
    QFETCH(QString, origin);

    // Each row gets its own temporary folder, so files from earlier rows are never among the URLs.
    QTemporaryDir dir;
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString &file : files) {
        // For "photo.jpg=jpg" this gives "photo.jpg" and "jpg". section(u'=', 1) keeps everything
        // after the first '='.
        const QString fileName = file.section(u'=', 0, 0);
        const QString kind = file.section(u'=', 1);
        QByteArray data;
        if (kind == u"svg"_qs)
            data = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>";
        else if (kind == u"text"_qs)
            data = "just words\n";
        else if (kind == u"huge"_qs)
            data = encoded(sample(), "png");
        else
            data = encoded(sample(), kind.toLatin1());
        QFile out(dir.filePath(fileName));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(data);
        // A PNG with a sparse tail past the bound: no room taken on disk.
        if (kind == u"huge"_qs)
            QVERIFY(out.resize(FileSizeLimits::maxImageFileBytes + 1));
        out.close();
        urls << QUrl::fromLocalFile(out.fileName());
    }
    // URLs are set only when there are files, so rows without files carry no URL list on the mime
    // data.
    if (!urls.isEmpty())
        mime.setUrls(urls);
    // Holds the exact bytes put on the mime data for each format. This lets a row check whether
    // the result is those bytes unchanged.
    QHash<QString, QByteArray> carried;
    for (const QString &entry : formats) {
        const QString format = entry.section(u'=', 0, 0);
        QByteArray data;
        if (entry.endsWith(u"=broken"_qs))
            data = "not an image";
        else if (format == u"text/plain"_qs)
            data = "hello";
        else
            data = encoded(sample(), format.section(u'/', 1).toLatin1());
        // The format is the part before '='. For "image/tiff=broken" the data goes under
        // image/tiff.
        mime.setData(format, data);
        carried.insert(format, data);
    }

    const std::optional<ImagePasteSource::PastedImage> image = ImagePasteSource::read(mime);
    // An empty expected name means read must find nothing usable and return no value.
    if (name.isEmpty()) {
        QVERIFY(!image);
        return;
    }
    QVERIFY(image);
    QCOMPARE(image->fileName, name);
    QCOMPARE(isPng(image->data), png);
    if (origin == u"image/png"_qs)
        QCOMPARE(image->data, carried.value(origin)); // handed on unchanged
    else if (!png)
        QCOMPARE(image->data, carried.value(origin));
    QImage decoded;
    // Any PNG result must decode to the sample's 3 × 2 size, whichever source it was converted
    // from.
    if (png) {
        QVERIFY(decoded.loadFromData(image->data, "png"));
        QCOMPARE(decoded.size(), sample().size());
    }
}

void TestImagePaste::photoIsTurnedUpright()
{
    // A JPEG taken with the camera on its side: 3 × 2 pixels stored, with
    // the EXIF orientation 6 ("rotate 90° clockwise to show").
    QByteArray jpeg = encoded(sample(3, 2), "jpg");
    const QByteArray exif = QByteArray("Exif\0\0", 6) +
        QByteArray("MM\0\x2a\0\0\0\x08", 8) + // big-endian TIFF header
        QByteArray("\0\x01", 2) + // one entry
        QByteArray("\x01\x12\0\x03\0\0\0\x01\0\x06\0\0", 12) +
        QByteArray("\0\0\0\0", 4); // no further directory
    QByteArray segment("\xff\xe1", 2);
    // The length field counts its own two bytes plus the payload, but not the marker. The payload
    // is 6 + 8 + 2 + 12 + 4 = 32 bytes, so the length is 34, stored high byte first as 0 and 34.
    const int length = exif.size() + 2;
    segment.append(char(length >> 8)).append(char(length & 0xff)).append(exif);
    // Offset 2 places the segment right after the two-byte start-of-image marker, ahead of every
    // segment the writer produced.
    jpeg.insert(2, segment);

    const std::optional<QByteArray> png = ImagePasteSource::pngData(jpeg);
    QVERIFY(png);
    QImage upright;
    QVERIFY(upright.loadFromData(*png, "png"));
    // Without the rotation the result would keep the stored 3 × 2 size, and this comparison would
    // fail.
    QCOMPARE(upright.size(), QSize(2, 3));
}

// The answer depends on the mime formats alone. Every image type is offered, and so is a URL list
// whatever its file is, while plain text is not.
void TestImagePaste::dragOffersCopy_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("offered");

    QTest::newRow("PNG") << u"image/png"_qs << true;
    QTest::newRow("TIFF") << u"image/tiff"_qs << true;
    QTest::newRow("other image") << u"image/gif"_qs << true;
    QTest::newRow("file of any kind") << u"text/uri-list"_qs << true;
    QTest::newRow("text") << u"text/plain"_qs << false;
}

void TestImagePaste::dragOffersCopy()
{
    QFETCH(QString, format);
    QFETCH(bool, offered);
    QMimeData mime;
    // The URL points at a file that is never created. An offered result therefore cannot depend on
    // the file existing or being an image.
    if (format == u"text/uri-list"_qs)
        mime.setUrls({QUrl::fromLocalFile(m_dir.filePath(u"notes.txt"_qs))});
    else
        mime.setData(format, "x");
    QCOMPARE(ImagePasteSource::mayHoldImage(mime), offered);
}

// QTEST_MAIN creates a GUI application object, in line with the gui label at the top of the file.
QTEST_MAIN(TestImagePaste)
#include "tst_imagepaste.moc"
