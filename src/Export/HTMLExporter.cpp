/*
 * Builds one standalone HTML page from a note. exportBytes() renders the body with or without
 * embedded images, wraps it with the theme's CSS or none, and encodes it as UTF-8. run() reports
 * those bytes or the ExportError message through finish(), which Exporter delivers from the event
 * loop.
 */
#include "Export/HTMLExporter.h"

#include "Export/ExportError.h"
#include "Export/ExportText.h"
#include "Rendering/MarkdownParserService.h"
#include "Rendering/ThemeManager.h"

HTMLExporter::HTMLExporter(QObject *parent)
    : Exporter(parent)
{
}

QByteArray HTMLExporter::exportBytes(const Note &note, const ExportOptions &options,
                                     const Theme &theme, SqliteConnection *context)
{
    const QString css = options.applyTheme ? ThemeManager::css(theme) : QString();
    // The store is used only on the embedding path; without embedding, context is never read.
    const QString body = options.embedImages ? ExportText::embeddedImagesBody(note.content, context)
                                             : MarkdownParserService().renderHTML(note.content);
    return ExportText::utf8Bytes(MarkdownParserService::standaloneDocument(note.title, css, body));
}

void HTMLExporter::run(const Note &note, const ExportOptions &options, const Theme &theme,
                       SqliteConnection *context)
{
    try {
        // finish() is called before run() returns, yet finished() still arrives only after start()
        // has returned.
        finish(ExportResult::success(exportBytes(note, options, theme, context)));
    } catch (const ExportError &error) {
        finish(ExportResult::failure(error.message()));
    }
}
