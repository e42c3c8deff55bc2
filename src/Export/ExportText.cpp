#include "Export/ExportText.h"

#include "Export/ExportError.h"
#include "Rendering/MarkdownParserService.h"
#include "Rendering/NoteHtmlBody.h"

namespace ExportText {

QString embeddedImagesBody(const QString &markdown, SqliteConnection *context,
                           qsizetype maxLength)
{
    // A page with an image left out is refused: it is not built whole.
    HtmlImagePasses::PageLimit limit{.maxLength = maxLength, .wholePageOnly = true};
    QString body = NoteHtmlBody::build(MarkdownParserService(), markdown,
                                       NoteHtmlBody::readEachTime(context), &limit);
    if (limit.leftOut)
        throw ExportError::pageTooLarge(maxLength);
    return body;
}

QByteArray utf8Bytes(const QString &text)
{
    // QString::toUtf8 would write a replacement character for a lone
    // surrogate without a word.
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            throw ExportError::encodingFailed();
    }
    return text.toUtf8();
}

} // namespace ExportText
