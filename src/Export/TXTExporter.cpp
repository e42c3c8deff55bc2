/*
 * Exports a note as plain text: the content is parsed as Markdown, rendered without markup and
 * encoded as UTF-8. run reports the bytes as success, or an ExportError's message as failure, in a
 * single finish call.
 */
#include "Export/TXTExporter.h"

#include "Export/ExportError.h"
#include "Export/ExportText.h"
#include "Platform/MarkdownDocument.h"
#include "Rendering/MarkdownPlainTextRenderer.h"

TXTExporter::TXTExporter(QObject *parent)
    : Exporter(parent)
{
}

QByteArray TXTExporter::exportBytes(const Note &note)
{
    const MarkdownDocument document = MarkdownDocument::parse(note.content);
    return ExportText::utf8Bytes(MarkdownPlainTextRenderer().render(document));
}

void TXTExporter::run(const Note &note, const ExportOptions &, const Theme &, SqliteConnection *)
{
    try {
        finish(ExportResult::success(exportBytes(note)));
    } catch (const ExportError &error) {
        finish(ExportResult::failure(error.message()));
    }
}
