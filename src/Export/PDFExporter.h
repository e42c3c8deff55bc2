#pragma once

#include "Export/Exporter.h"
#include "Export/PDFPage.h"
#include "Export/PdfRenderer.h"

#include <functional>
#include <memory>

// A note as a PDF: the rendered body with its images always embedded, the
// theme's CSS or the default print sheet, the paper size of the options,
// printed by a PdfRenderer.
class PDFExporter : public Exporter
{
    Q_OBJECT
public:
    using RendererFactory = std::function<PdfRenderer *()>;

    explicit PDFExporter(RendererFactory makeRenderer, QObject *parent = nullptr);

    // The page that is printed. Throws ExportError::pageTooLarge.
    static QString page(const Note &note, const ExportOptions &options, const Theme &theme,
                        SqliteConnection *context);
    // Coloured paper for a theme whose background is not white, when the
    // theme is applied; white otherwise.
    static PDFPage::Paper paper(const ExportOptions &options, const Theme &theme);
    // The sheet's margin in points: 2 cm on white paper, none on coloured
    // paper (the page keeps its own).
    static qreal sheetMargin(PDFPage::Paper paper);

    // The most text, in UTF-8 bytes, a PDF is made of (some 1,400 pages).
    // The web engine's printing time grows faster than the text: a note of
    // this size takes most of a minute on a busy machine, a longer one runs
    // into the renderer's time limit, and a very long one stops the
    // renderer without a PDF. Such a note is refused at once, with a
    // message that says why and what works instead. Images do not count:
    // they cost little here.
    static constexpr qsizetype maximumContentBytes = 1024 * 1024;
    // "This note has N MB of text; …" in the interface language.
    static QString tooLargeMessage(qsizetype contentBytes);

protected:
    void run(const Note &note, const ExportOptions &options, const Theme &theme,
             SqliteConnection *context) override;

private:
    RendererFactory m_makeRenderer;
};
