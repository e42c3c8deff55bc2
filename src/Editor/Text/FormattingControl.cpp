/*
 * Gives each formatting-bar control its icon symbol, a Polish or English tooltip, and an action.
 * texts() is the one table that both symbol() and help() read. run() dispatches per control: it
 * first asks focusedTextView for a focused view to edit. Without one, it falls back to the model:
 * appendSample for inline, list and link samples, appendFormatting for headings, and
 * appendToContent for blocks. Table and image always go to the model.
 */
#include "Editor/Text/FormattingControl.h"

#include "Base/AppLanguage.h"
#include "Editor/EditorTextView.h"
#include "Editor/EditorViewModel.h"
#include "Editor/Text/FormattingAction.h"
#include "State/MenuShortcuts.h"

namespace FormattingControls {

namespace {

// One control's row: the icon symbol name and the two tooltip templates.
struct Texts
{
    const char *symbol;
    // A template may hold "%1", which help() fills in only when menuItem is set.
    const char *polish;
    const char *english;
    // The menu item whose key the tooltip names, in place of "%1"; none
    // for a control without a key.
    const char *menuItem = nullptr;
};

// Every case returns except image, which breaks out to the final return; a value outside the enum
// also gets the image row.
Texts texts(FormattingControl control)
{
    switch (control) {
    case FormattingControl::bold:
        return {"bold", "Pogrubienie (%1)", "Bold (%1)", "formatBold"};
    case FormattingControl::italic:
        return {"italic", "Kursywa (%1)", "Italic (%1)", "formatItalic"};
    case FormattingControl::strikethrough:
        return {"strikethrough", "Przekreślenie", "Strikethrough"};
    case FormattingControl::headings:
        return {"textformat.size", "Nagłówki", "Headings"};
    case FormattingControl::bulletList:
        return {"list.bullet", "Lista punktowa", "Bullet List"};
    case FormattingControl::numberedList:
        return {"list.number", "Lista numerowana", "Numbered List"};
    case FormattingControl::taskList:
        return {"checklist", "Lista zadań", "Task List"};
    case FormattingControl::blockquote:
        return {"text.quote", "Cytat", "Blockquote"};
    case FormattingControl::horizontalRule:
        return {"minus", "Linia pozioma", "Horizontal Rule"};
    case FormattingControl::table:
        return {"tablecells", "Tabela", "Table"};
    case FormattingControl::inlineCode:
        return {"chevron.left.forwardslash.chevron.right", "Kod w linii", "Inline Code"};
    case FormattingControl::codeBlock:
        return {"doc.text", "Blok kodu", "Code Block"};
    case FormattingControl::link:
        return {"link", "Link (%1)", "Link (%1)", "formatLink"};
    case FormattingControl::image:
        break;
    }
    return {"photo", "Wstaw obraz", "Insert Image"};
}

// The markers written around the text, and the placeholder handed to wrapSelection or used as the
// appended sample.
struct Inline
{
    QString prefix;
    QString suffix;
    QString placeholder;
};

// The wrapping of the four inline controls; their fallback sample is the
// placeholder between the markers.
Inline inlineFormat(FormattingControl control)
{
    switch (control) {
    case FormattingControl::italic:
        return {QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("italic text")};
    case FormattingControl::strikethrough:
        return {QStringLiteral("~~"), QStringLiteral("~~"), QStringLiteral("strikethrough")};
    case FormattingControl::inlineCode:
        return {QStringLiteral("`"), QStringLiteral("`"), QStringLiteral("code")};
    default:
        break;
    }
    // Bold is the default row, used for bold and for any control outside the three cases above.
    return {QStringLiteral("**"), QStringLiteral("**"), QStringLiteral("bold text")};
}

QString linePrefix(FormattingControl control)
{
    switch (control) {
    case FormattingControl::numberedList:
        return QStringLiteral("1. ");
    case FormattingControl::taskList:
        return QStringLiteral("- [ ] ");
    case FormattingControl::blockquote:
        return QStringLiteral("> ");
    default:
        break;
    }
    // The bullet marker is the default, so bulletList and any other control get "- ".
    return QStringLiteral("- ");
}

// With no text view, a sample goes at the very end of the text as one edit,
// saved like typing.
void appendSample(EditorViewModel &model, const QString &sample)
{
    // The sample is joined straight onto the content with no line feed: after "abc", bold gives
    // "abc**bold text**".
    model.contentDidChange(model.content() + sample);
}

// The text view to act on, focused; none when the editor shows no text view.
EditorTextView *focusedTextView(EditorViewModel &model)
{
    EditorTextView *view = model.activeTextView();
    // Focus moves before the view is returned, so each caller's edit lands on a focused view; a
    // null view is returned untouched.
    if (view)
        view->focusTextView();
    return view;
}

} // namespace

QList<QList<FormattingControl>> groups()
{
    using C = FormattingControl;
    // Every control appears exactly once, across six groups that hold fourteen controls.
    return {{C::bold, C::italic, C::strikethrough},
            {C::headings},
            {C::bulletList, C::numberedList, C::taskList},
            {C::blockquote, C::horizontalRule, C::table},
            {C::inlineCode, C::codeBlock},
            {C::link, C::image}};
}

QString symbol(FormattingControl control)
{
    return QString::fromUtf8(texts(control).symbol);
}

QString help(FormattingControl control)
{
    const Texts t = texts(control);
    const QString text =
        AppLanguage::pick(QString::fromUtf8(t.polish), QString::fromUtf8(t.english));
    // For bold in English, "Bold (%1)" gets the display text of the "formatBold" shortcut in place
    // of "%1"; controls without a menuItem keep their text as written.
    return t.menuItem ? text.arg(MenuShortcuts::displayText(QLatin1String(t.menuItem))) : text;
}

void run(EditorViewModel &model, FormattingControl control, int headingLevel)
{
    // There is no default case, so a control with no case here does nothing.
    switch (control) {
    case FormattingControl::table:
        // The model finds the text view itself.
        model.applyFormatting(FormattingAction::of(FormattingAction::Kind::table));
        return;
    case FormattingControl::image:
        // The returned view is ignored: the call only moves focus to the text view, if there is
        // one, before the model inserts the image.
        focusedTextView(model);
        model.insertImage();
        return;
    case FormattingControl::bold:
    case FormattingControl::italic:
    case FormattingControl::strikethrough:
    case FormattingControl::inlineCode: {
        const Inline format = inlineFormat(control);
        if (EditorTextView *view = focusedTextView(model))
            view->wrapSelection(format.prefix, format.suffix, format.placeholder);
        else
            appendSample(model, format.prefix + format.placeholder + format.suffix);
        return;
    }
    case FormattingControl::headings:
        if (EditorTextView *view = focusedTextView(model))
            view->setHeading(headingLevel);
        else
            model.appendFormatting(FormattingAction::heading(headingLevel));
        return;
    case FormattingControl::bulletList:
    case FormattingControl::numberedList:
    case FormattingControl::taskList:
    case FormattingControl::blockquote: {
        const QString prefix = linePrefix(control);
        if (EditorTextView *view = focusedTextView(model))
            view->toggleLinePrefix(prefix);
        else
            appendSample(model, QLatin1Char('\n') + prefix);
        return;
    }
    case FormattingControl::horizontalRule:
    case FormattingControl::codeBlock: {
        // A horizontal rule is the literal "---"; a code block uses the shared three-line sample.
        const QString block = control == FormattingControl::codeBlock
            ? QString::fromUtf8(FormattingSamples::codeBlock)
            : QStringLiteral("---");
        if (EditorTextView *view = focusedTextView(model))
            view->insertBlock(block);
        else
            model.appendToContent(block);
        return;
    }
    case FormattingControl::link:
        if (EditorTextView *view = focusedTextView(model))
            view->insertLink();
        else
            appendSample(model, QStringLiteral("[link text](url)"));
        return;
    }
}

} // namespace FormattingControls
