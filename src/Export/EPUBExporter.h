#pragma once

#include "Export/Exporter.h"
#include "Export/XhtmlChapter.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// A note as an EPUB 3 book with one chapter and a table of contents, built
// and packed entirely in memory: nothing is written to disk. Images are
// always embedded; the theme's CSS or a serif book sheet styles it.
class EPUBExporter : public Exporter
{
    Q_OBJECT
public:
    // One entry of the table of contents: a heading of level 1 to 3 of the
    // chapter, with the id it carries there.
    using TOCEntry = XhtmlChapter::Heading;
    // The files of the book in archive order: path and bytes.
    using BookFiles = QList<std::pair<QString, QByteArray>>;

    explicit EPUBExporter(QObject *parent = nullptr);

    // The book's bytes. Throws ExportError.
    static QByteArray exportBytes(const Note &note, const ExportOptions &options,
                                  const Theme &theme, SqliteConnection *context);
    // The seven files, "mimetype" first.
    static BookFiles bookFiles(const Note &note, const ExportOptions &options, const Theme &theme,
                               SqliteConnection *context);

    // The headings of the rendered note, linked by their ids in the chapter.
    static QList<TOCEntry> extractTOC(const QString &markdown);

    static QString containerXML();
    static QString contentOPF(const Note &note);
    static QString tocNCX(const Note &note, const QList<TOCEntry> &entries);
    static QString navXHTML(const Note &note, const QList<TOCEntry> &entries);
    static QString chapterXHTML(const Note &note, const QString &xhtmlBody);
    static QString defaultStyleSheet();

    // "&", "<", ">", the double quote and the apostrophe as entities.
    static QString escapeXML(const QString &text);
    // The title the book shows: the note's without the characters XML does
    // not allow, or "Untitled" when nothing is left (a book's title, like a
    // chapter's, may not be empty).
    static QString bookTitle(const Note &note);

    // A ZIP archive of the files in the given order, the first stored
    // uncompressed and the others deflated. Throws
    // ExportError::epubCreationFailed.
    static QByteArray zip(const BookFiles &files);

protected:
    void run(const Note &note, const ExportOptions &options, const Theme &theme,
             SqliteConnection *context) override;
};
