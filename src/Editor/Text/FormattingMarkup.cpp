/*
 * Builds the markup row for each formatting kind and renders what an appended command adds to the
 * text. of() picks the shape and markers through three small factories. appendedText() reads only
 * the shape, open, close and sample.
 */
#include "Editor/Text/FormattingMarkup.h"

#include <algorithm>

FormattingMarkup FormattingMarkup::of(FormattingAction::Kind kind)
{
    using Kind = FormattingAction::Kind;
    // The same marker serves as both open and close, so "**" gives "**bold text**" when appended.
    const auto wrap = [](const char *marker, const char *placeholder) {
        return FormattingMarkup{Shape::wrap, QString::fromLatin1(marker),
                                QString::fromLatin1(marker), QString::fromLatin1(placeholder)};
    };
    const auto prefix = [](const char *marker) {
        return FormattingMarkup{Shape::linePrefix, QString::fromLatin1(marker), {}, {}};
    };
    const auto block = [](const char *text) {
        return FormattingMarkup{Shape::block, {}, {}, QString::fromLatin1(text)};
    };
    switch (kind) {
    case Kind::heading:
        return {Shape::heading, {}, {}, {}};
    case Kind::bold:
        return wrap("**", "bold text");
    case Kind::italic:
        return wrap("*", "italic text");
    case Kind::strikethrough:
        return wrap("~~", "strikethrough");
    case Kind::inlineCode:
        return wrap("`", "code");
    case Kind::codeBlock:
        return block(FormattingSamples::codeBlock);
    case Kind::link:
        return {Shape::link, {}, {}, QStringLiteral("[link text](url)")};
    case Kind::image:
        return {Shape::image, {}, {}, {}};
    case Kind::taskList:
        return prefix("- [ ] ");
    case Kind::bulletList:
        return prefix("- ");
    case Kind::numberedList:
        return prefix("1. ");
    case Kind::blockquote:
        return prefix("> ");
    case Kind::horizontalRule:
        return block("---");
    case Kind::table:
        return block(FormattingSamples::table);
    }
    // Reached only for a value outside the enum; bold is the fallback.
    return wrap("**", "bold text");
}

QString FormattingMarkup::appendedText(int headingLevel) const
{
    switch (shape) {
    case Shape::heading:
        // The level is clamped to 1 through 6, so 0 gives "\n# " and 9 gives "\n###### ".
        return u'\n' + QString(std::clamp(headingLevel, 1, 6), u'#') + u' ';
    case Shape::wrap:
        return open + sample + close;
    case Shape::linePrefix:
        return u'\n' + open;
    case Shape::block:
    case Shape::link:
    case Shape::image:
        break;
    }
    // Block, link and image append their sample unchanged; image's sample is empty, so it appends
    // nothing.
    return sample;
}
