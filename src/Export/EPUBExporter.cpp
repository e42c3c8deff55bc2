/*
 * Turns a note into the bytes of an EPUB 3 book. bookFiles renders the note's body with its images
 * embedded and reads the chapter's headings once. It then builds the seven files from the static
 * XML, XHTML and CSS builders, whose cross-references (content.opf, chapter1.xhtml, nav.xhtml,
 * toc.ncx, styles/style.css) must agree with the paths bookFiles stores them under. zip packs the
 * files, in order, into a ZIP held in memory. Every packing failure throws ExportError, which run
 * turns into a failed result; on success the bytes go to finish.
 */
#include "Export/EPUBExporter.h"

#include "Export/ExportError.h"
#include "Export/ExportText.h"
#include "Export/XmlCharacters.h"
#include "Rendering/MarkdownParserService.h"
#include "Rendering/ThemeManager.h"

#include <QStringList>

#include <zip.h>

#include <memory>

namespace {

const QString kNavTitle = QStringLiteral("Table of Contents");

// The UUID, upper-cased and without braces. The OPF and the NCX both put it after "urn:uuid:", so
// the package identifier and the NCX's dtb:uid match.
QString identifier(const Note &note)
{
    return note.id.toString(QUuid::WithoutBraces).toUpper();
}

QString bookDate(const Note &note)
{
    // Seconds in UTC with a "Z", as the package's modified date must be.
    const QDateTime date =
        note.modifiedAt.isValid() ? note.modifiedAt : QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    // An invalid modification time falls back to the epoch, giving "1970-01-01T00:00:00Z".
    // Converting to UTC before formatting makes the trailing Z true for a local time as well.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

QString zipErrorText(zip_error_t *error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

// Every archive failure ends here, with libzip's or the caller's cause after a fixed prefix.
[[noreturn]] void failArchive(const QString &cause)
{
    throw ExportError::epubCreationFailed(QStringLiteral("Cannot create archive: ") + cause);
}

} // namespace

EPUBExporter::EPUBExporter(QObject *parent)
    : Exporter(parent)
{
}

QString EPUBExporter::escapeXML(const QString &text)
{
    QString escaped = text;
    // The ampersand must go first; replacing it after the others would turn "&lt;" into
    // "&amp;lt;". Example: a<b & "c" becomes a&lt;b &amp; &quot;c&quot;.
    escaped.replace(u'&', QStringLiteral("&amp;"));
    escaped.replace(u'<', QStringLiteral("&lt;"));
    escaped.replace(u'>', QStringLiteral("&gt;"));
    escaped.replace(u'"', QStringLiteral("&quot;"));
    escaped.replace(u'\'', QStringLiteral("&apos;"));
    return escaped;
}

QString EPUBExporter::bookTitle(const Note &note)
{
    // The title goes into XML files: what XML cannot hold is left out.
    const QString title = XmlCharacters::allowedOnly(note.title);
    // Trimming is used only for the emptiness test: a non-empty title keeps its leading and
    // trailing spaces.
    return title.trimmed().isEmpty() ? QStringLiteral("Untitled") : title;
}

QList<EPUBExporter::TOCEntry> EPUBExporter::extractTOC(const QString &markdown)
{
    // Renders the plain Markdown, without the image embedding that bookFiles applies, and reads
    // the headings off the result.
    return XhtmlChapter(MarkdownParserService().renderHTML(markdown)).headings();
}

QString EPUBExporter::containerXML()
{
    // The single rootfile path must match the place where bookFiles stores the package document.
    return QStringList{
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
        QStringLiteral("<container version=\"1.0\" "
                       "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"),
        QStringLiteral("    <rootfiles>"),
        QStringLiteral("        <rootfile full-path=\"OEBPS/content.opf\" "
                       "media-type=\"application/oebps-package+xml\"/>"),
        QStringLiteral("    </rootfiles>"),
        QStringLiteral("</container>"),
    }
        .join(u'\n');
}

QString EPUBExporter::contentOPF(const Note &note)
{
    // One date serves both dc:date and the dcterms:modified property. The language is always "en",
    // whatever the note is written in. The manifest hrefs are relative to OEBPS and match the
    // paths in bookFiles, and the spine's toc attribute names the NCX item by its id.
    const QString date = bookDate(note);
    return QStringList{
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
        QStringLiteral("<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" "
                       "unique-identifier=\"uid\">"),
        QStringLiteral("    <metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"),
        QStringLiteral("        <dc:identifier id=\"uid\">urn:uuid:") + identifier(note) +
            QStringLiteral("</dc:identifier>"),
        QStringLiteral("        <dc:title>") + escapeXML(bookTitle(note)) +
            QStringLiteral("</dc:title>"),
        QStringLiteral("        <dc:language>en</dc:language>"),
        QStringLiteral("        <dc:date>") + date + QStringLiteral("</dc:date>"),
        QStringLiteral("        <dc:creator>qel Folian</dc:creator>"),
        QStringLiteral("        <meta property=\"dcterms:modified\">") + date +
            QStringLiteral("</meta>"),
        QStringLiteral("    </metadata>"),
        QStringLiteral("    <manifest>"),
        QStringLiteral("        <item id=\"nav\" href=\"nav.xhtml\" "
                       "media-type=\"application/xhtml+xml\" properties=\"nav\"/>"),
        QStringLiteral("        <item id=\"ncx\" href=\"toc.ncx\" "
                       "media-type=\"application/x-dtbncx+xml\"/>"),
        QStringLiteral("        <item id=\"chapter1\" href=\"chapter1.xhtml\" "
                       "media-type=\"application/xhtml+xml\"/>"),
        QStringLiteral("        <item id=\"style\" href=\"styles/style.css\" "
                       "media-type=\"text/css\"/>"),
        QStringLiteral("    </manifest>"),
        QStringLiteral("    <spine toc=\"ncx\">"),
        QStringLiteral("        <itemref idref=\"chapter1\"/>"),
        QStringLiteral("    </spine>"),
        QStringLiteral("</package>"),
    }
        .join(u'\n');
}

QString EPUBExporter::tocNCX(const Note &note, const QList<TOCEntry> &entries)
{
    QString points;
    // With no headings, the NCX still gets one navPoint: the whole chapter, under the book's
    // title.
    if (entries.isEmpty()) {
        points = QStringLiteral("    <navPoint id=\"navpoint-1\" playOrder=\"1\">\n"
                                "        <navLabel><text>") +
            escapeXML(bookTitle(note)) +
            QStringLiteral("</text></navLabel>\n"
                           "        <content src=\"chapter1.xhtml\"/>\n"
                           "    </navPoint>\n");
    } else {
        // Ids and playOrder count from 1 in heading order. Example: two headings give navpoint-1
        // and navpoint-2 with playOrder 1 and 2, each linking chapter1.xhtml# plus that heading's
        // escaped id.
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const QString n = QString::number(i + 1);
            points += QStringLiteral("    <navPoint id=\"navpoint-") + n +
                QStringLiteral("\" playOrder=\"") + n +
                QStringLiteral("\">\n        <navLabel><text>") + escapeXML(entries[i].title) +
                QStringLiteral("</text></navLabel>\n        <content src=\"chapter1.xhtml#") +
                escapeXML(entries[i].id) + QStringLiteral("\"/>\n    </navPoint>");
        }
        points += u'\n';
    }
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" "
                          "version=\"2005-1\">\n"
                          "    <head>\n"
                          "        <meta name=\"dtb:uid\" content=\"urn:uuid:") +
        identifier(note) +
        QStringLiteral("\"/>\n"
                       "    </head>\n"
                       "    <docTitle><text>") +
        escapeXML(bookTitle(note)) +
        QStringLiteral("</text></docTitle>\n"
                       "    <navMap>\n") +
        points + QStringLiteral("    </navMap>\n</ncx>");
}

QString EPUBExporter::navXHTML(const Note &note, const QList<TOCEntry> &entries)
{
    QString items;
    if (entries.isEmpty()) {
        // An empty list is not a valid navigation document: the whole
        // chapter under the book's title stands in, as in the NCX.
        items = QStringLiteral("            <li><a href=\"chapter1.xhtml\">") +
            escapeXML(bookTitle(note)) + QStringLiteral("</a></li>\n");
    }
    // Each heading links to its id in the single chapter. Both the id and the title are escaped,
    // since either could hold markup characters.
    for (const TOCEntry &entry : entries) {
        items += QStringLiteral("            <li><a href=\"chapter1.xhtml#") + escapeXML(entry.id) +
            QStringLiteral("\">") + escapeXML(entry.title) + QStringLiteral("</a></li>\n");
    }
    // kNavTitle is fixed text with nothing to escape, so it goes in as it is.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<html xmlns=\"http://www.w3.org/1999/xhtml\" "
                          "xmlns:epub=\"http://www.idpf.org/2007/ops\">\n"
                          "<head>\n"
                          "    <meta charset=\"utf-8\"/>\n"
                          "    <title>") +
        kNavTitle +
        QStringLiteral("</title>\n"
                       "</head>\n"
                       "<body>\n"
                       "    <nav epub:type=\"toc\" id=\"toc\">\n"
                       "        <h1>") +
        kNavTitle + QStringLiteral("</h1>\n        <ol>\n") + items +
        QStringLiteral("\n        </ol>\n"
                       "    </nav>\n"
                       "</body>\n"
                       "</html>");
}

QString EPUBExporter::chapterXHTML(const Note &note, const QString &xhtmlBody)
{
    // Only the title is escaped; the body goes in as markup, and escaping it would show its tags
    // as text.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<!DOCTYPE html>\n"
                          "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
                          "<head>\n"
                          "    <meta charset=\"utf-8\"/>\n"
                          "    <title>") +
        escapeXML(bookTitle(note)) +
        QStringLiteral("</title>\n"
                       "    <link rel=\"stylesheet\" type=\"text/css\" "
                       "href=\"styles/style.css\"/>\n"
                       "</head>\n"
                       "<body>\n"
                       "    ") +
        xhtmlBody + QStringLiteral("\n</body>\n</html>");
}

QString EPUBExporter::defaultStyleSheet()
{
    // Used only when the export options turn the theme off; the theme's CSS otherwise replaces it
    // whole.
    return QStringList{
        QStringLiteral("body {"),
        QStringLiteral("    font-family: Georgia, serif;"),
        QStringLiteral("    font-size: 1em;"),
        QStringLiteral("    line-height: 1.6;"),
        QStringLiteral("    color: #333;"),
        QStringLiteral("    margin: 1em;"),
        QStringLiteral("}"),
        QStringLiteral("h1 { font-size: 1.8em; margin-top: 1em; }"),
        QStringLiteral("h2 { font-size: 1.4em; margin-top: 0.8em; }"),
        QStringLiteral("h3 { font-size: 1.2em; margin-top: 0.6em; }"),
        QStringLiteral("code { font-family: monospace; background: #f5f5f5; padding: 2px 4px; }"),
        QStringLiteral("pre { background: #f5f5f5; padding: 1em; overflow-x: auto; }"),
        QStringLiteral("pre code { background: none; padding: 0; }"),
        QStringLiteral(
            "blockquote { border-left: 3px solid #ccc; padding-left: 1em; color: #666; }"),
        QStringLiteral("img { max-width: 100%; }"),
    }
        .join(u'\n');
}

EPUBExporter::BookFiles EPUBExporter::bookFiles(const Note &note, const ExportOptions &options,
                                                const Theme &theme, SqliteConnection *context)
{
    const QString css = options.applyTheme ? ThemeManager::css(theme) : defaultStyleSheet();
    // The body comes with its images embedded, so the book carries no separate image files and the
    // manifest lists none.
    const XhtmlChapter chapter(ExportText::embeddedImagesBody(note.content, context));
    // A reference into chapter, which lives until the return. The NCX and the navigation document
    // both read this one list, so their entries agree.
    const QList<TOCEntry> &entries = chapter.headings();
    // "mimetype" must stay first, because zip stores the first file uncompressed. Its bytes carry
    // no line break.
    return {
        {QStringLiteral("mimetype"), QByteArrayLiteral("application/epub+zip")},
        {QStringLiteral("META-INF/container.xml"), ExportText::utf8Bytes(containerXML())},
        {QStringLiteral("OEBPS/content.opf"), ExportText::utf8Bytes(contentOPF(note))},
        {QStringLiteral("OEBPS/toc.ncx"), ExportText::utf8Bytes(tocNCX(note, entries))},
        {QStringLiteral("OEBPS/nav.xhtml"), ExportText::utf8Bytes(navXHTML(note, entries))},
        {QStringLiteral("OEBPS/chapter1.xhtml"),
         ExportText::utf8Bytes(chapterXHTML(note, chapter.body()))},
        {QStringLiteral("OEBPS/styles/style.css"), ExportText::utf8Bytes(css)},
    };
}

QByteArray EPUBExporter::zip(const BookFiles &files)
{
    zip_error_t error;
    // libzip fills error only on failure; it must be initialised before its text can be read.
    zip_error_init(&error);
    // A buffer source with no data starts as an empty, writable target for the archive.
    zip_source_t *target = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!target)
        failArchive(zipErrorText(&error));
    // The archive is written into this buffer on close; it stays ours.
    zip_source_keep(target);
    // The guard drops the kept reference on every exit, including the throws below.
    std::unique_ptr<zip_source_t, decltype(&zip_source_free)> targetGuard(target, zip_source_free);
    // ZIP_TRUNCATE starts a new, empty archive instead of reading the buffer as an existing one.
    zip_t *archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (!archive)
        failArchive(zipErrorText(&error));

    bool first = true;
    for (const auto &[path, bytes] : files) {
        // libzip reads the bytes when the archive is closed; `files` holds
        // them until then.
        zip_source_t *entry =
            zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        // A failed buffer source counts as a failed add, so both share the same cleanup.
        const zip_int64_t index =
            entry ? zip_file_add(archive, path.toUtf8().constData(), entry, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // Until zip_file_add succeeds, the archive does not own entry, so it is freed here.
            // The archive is then discarded before the throw.
            if (entry)
                zip_source_free(entry);
            const QString cause = QString::fromUtf8(zip_strerror(archive));
            zip_discard(archive);
            failArchive(cause);
        }
        // The first file ("mimetype") must be stored, the others deflate.
        const zip_int32_t method = first ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        // The file added first, at index 0, is "mimetype" in bookFiles' order.
        if (zip_set_file_compression(archive, zip_uint64_t(index), method, 0) != 0) {
            const QString cause = QString::fromUtf8(zip_strerror(archive));
            zip_discard(archive);
            failArchive(cause);
        }
        first = false;
    }
    // Closing is when libzip reads the entry bytes, compresses them and writes the archive into
    // target. On failure the archive is still open and must be discarded.
    if (zip_close(archive) != 0) {
        const QString cause = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        failArchive(cause);
    }

    // The written buffer is read back through the same source: seek to the end to learn its size,
    // return to the start, then read it all. Any step that fails, or a short read, leaves result
    // empty, and an empty result is reported like the other failures.
    if (zip_source_open(target) != 0)
        failArchive(zipErrorText(zip_source_error(target)));
    QByteArray result;
    if (zip_source_seek(target, 0, SEEK_END) == 0) {
        const zip_int64_t size = zip_source_tell(target);
        if (size >= 0 && zip_source_seek(target, 0, SEEK_SET) == 0) {
            result.resize(qsizetype(size));
            if (zip_source_read(target, result.data(), zip_uint64_t(size)) != size)
                result.clear();
        }
    }
    zip_source_close(target);
    if (result.isEmpty())
        failArchive(QStringLiteral("the archive could not be read back"));
    return result;
}

QByteArray EPUBExporter::exportBytes(const Note &note, const ExportOptions &options,
                                     const Theme &theme, SqliteConnection *context)
{
    // ExportError thrown by either step passes straight to the caller.
    return zip(bookFiles(note, options, theme, context));
}

void EPUBExporter::run(const Note &note, const ExportOptions &options, const Theme &theme,
                       SqliteConnection *context)
{
    // Only ExportError is caught; its message becomes the failed result.
    try {
        finish(ExportResult::success(exportBytes(note, options, theme, context)));
    } catch (const ExportError &error) {
        finish(ExportResult::failure(error.message()));
    }
}
