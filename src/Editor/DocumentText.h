#pragma once

#include "Editor/Text/TextEditPlan.h"

#include <QString>

class QTextDocument;

// The text of a document being edited, read from the document when asked
// instead of kept beside it: a keystroke in a long note then moves nothing
// but the document's own few characters. The text reads as the note stores
// it, with line feeds between lines and no-break spaces kept. Whoever ends
// the document first calls release(), after which the text stays as the
// document last had it, for anyone who still holds this. Main thread only.
class DocumentText
{
public:
    explicit DocumentText(const QTextDocument &document);

    // The whole text, read afresh.
    QString text() const;
    // Its length in UTF-16 units, without reading it.
    qsizetype length() const;
    // The part in `range` (clamped to the text).
    QString part(TextRange range) const;
    // The whole lines that hold `range`, with the line feed after the last
    // of them when one follows, and where they start in the text.
    QString linesAround(TextRange range, qsizetype &start) const;

    // Keeps the text as it is now; the document is no longer read.
    void release();

    // The document's own line breaks (U+2029 between blocks, U+2028 and
    // carriage returns within one) as line feeds.
    static QString withLineFeeds(QString documentText);

private:
    const QTextDocument *m_document;
    QString m_kept;
};
