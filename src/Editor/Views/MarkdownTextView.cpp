#include "Editor/Views/MarkdownTextView.h"

#include "Base/Views/YieldingWidth.h"
#include "Editor/Highlighting/MarkdownHighlighter.h"
#include "Editor/Images/ImagePasteSource.h"
#include "Editor/Images/ImageSizeMenuModel.h"
#include "Editor/Text/EditingKeys.h"
#include "Editor/Text/TextFormatting.h"
#include "Editor/Views/ImageSizeMenu.h"
#include "Editor/Views/LineSpacingLayout.h"
#include "Editor/Views/TextAreaBand.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Insets between the view's edges and its text. The document keeps Qt's
// default margin on every side (see LineSpacingLayout); the rest of the
// horizontal inset is a strip of the editor's background beside the text
// area, and the rest of the vertical one the layout's space above the
// first line and below the last.
constexpr int horizontalInset = 32;
constexpr int verticalInset = 20;
constexpr int documentMargin = 4;
constexpr int besideTextArea = horizontalInset - documentMargin;
// The strips' part nearest the text, which takes the pointer as the text
// area does.
constexpr int pointerBand = verticalInset - documentMargin;
// Below the last line the view keeps the margin clear twice over when it
// measures how far it scrolls: once in the last line's rectangle, once off
// its own height.
constexpr int spaceAbove = verticalInset - documentMargin;
constexpr int spaceBelow = 2 * (verticalInset - documentMargin);

// Line breaks as the note stores them: pasted or given text may carry CR,
// CRLF, U+2028 or U+2029, all of which read as line feeds.
QString withLineFeeds(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return DocumentText::withLineFeeds(std::move(text));
}

bool onlyShift(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::NoModifier;
}

} // namespace

MarkdownTextView::MarkdownTextView(const MarkdownTextViewFields &fields, QWidget *parent)
    : PlainTextInput(parent)
    , m_fields(fields)
{
    auto *doc = new QTextDocument(this);
    m_layout = new LineSpacingLayout(doc);
    doc->setDocumentLayout(m_layout);
    doc->setDocumentMargin(documentMargin);
    m_layout->setEndSpace(spaceAbove, spaceBelow);
    setDocument(doc);
    m_text = std::make_shared<DocumentText>(*doc);
    m_layout->setPaintDevice(viewport());
    setViewportMargins(besideTextArea, 0, besideTextArea, 0);
    new TextAreaBand(*this, pointerBand);
    // The strips beside the text area show the editor's background.
    setAutoFillBackground(true);

    setUndoRedoEnabled(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(false);
    setAcceptDrops(true);

    m_followTimer.setSingleShot(true);
    m_followTimer.setInterval(followQuietMs);
    connect(&m_followTimer, &QTimer::timeout, this, [this] { m_followingPreview = false; });

    // Connected before the highlighter is installed: the text is brought up
    // to date before any colouring of the change.
    connect(document(), &QTextDocument::contentsChange, this,
            &MarkdownTextView::documentContentsChange);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this,
            &MarkdownTextView::selectedRangeChanged);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this,
            [this] { m_layout->keepShapesOfCaretLine(textCursor().block()); });
    // Where the view stood when the caret moved, and after the view has
    // moved to follow it (before it is drawn).
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (m_caretCheckPending)
            return;
        // Only a caret within a screen of the top can bring the first
        // line's rows into question; no row is less than half the base
        // font's height.
        const int rowsAbove = textCursor().block().firstLineNumber();
        if (rowsAbove > 2 * viewport()->height() / std::max(1, fontMetrics().height()))
            return;
        if (!m_rowBeforeInputKnown)
            m_rowBeforeCaretMove = verticalScrollBar()->value();
        m_caretCheckPending = true;
        QMetaObject::invokeMethod(this, &MarkdownTextView::keepCaretClearOfTheBottom,
                                  Qt::QueuedConnection);
    });
    connect(this, &QPlainTextEdit::selectionChanged, this, &MarkdownTextView::selectedRangeChanged);
    // The view also moves its rows itself to keep the caret in view, and
    // then its scroll bar takes the new position without telling; every
    // move repaints, so each repaint request looks at the position too.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &MarkdownTextView::scrolled);
    connect(this, &QPlainTextEdit::updateRequest, this,
            [this] { scrolled(verticalScrollBar()->value()); });

    // Installed while the document is empty, so the first text is coloured
    // like any change: the visible part at once, the rest in slices.
    m_style = MarkdownEditorStyle::fromTheme(fields.theme);
    m_highlighter = new MarkdownHighlighter(*document(), m_style);
    m_highlighter->setVisibleRange([this] {
        const int first = cursorForPosition(QPoint(0, 0)).position();
        const int last =
            cursorForPosition(QPoint(viewport()->width(), viewport()->height())).position();
        return std::make_pair(first, last);
    });

    setTextFromOutside(fields.text.value_or(QString()));
    m_fields.text.reset();
    applyTheme(fields.theme);
    followPreview(fields.scrollSource == ScrollSource::preview ? fields.scrollPercent : -1.0);
}

MarkdownTextView::~MarkdownTextView()
{
    // Whoever still holds the text (the editor model, with typing not yet
    // saved) keeps it as it is now.
    if (m_text.use_count() > 1)
        m_text->release();
}

void MarkdownTextView::apply(const MarkdownTextViewFields &fields)
{
    m_fields = fields;
    // The view keeps no copy of the owner's text.
    m_fields.text.reset();
    if (fields.text) {
        // The text last given is compared as given; after the view's own
        // edits, what the document holds now.
        const QString &given = *fields.text;
        const bool sameText = m_reportedOwnText
            ? given.size() == m_text->length() && given == m_text->text()
            : given.size() == m_outsideText.size() &&
                (given.constData() == m_outsideText.constData() || given == m_outsideText);
        if (!sameText) {
            // Coloured afresh as it arrives, like any change of the document.
            const TextRange selection = selectedRange();
            setTextFromOutside(given);
            setSelectedRange(TextLines::clamped(selection, document()->characterCount() - 1));
        }
    }
    if (!m_lastAppliedTheme || *m_lastAppliedTheme != fields.theme)
        applyTheme(fields.theme);
    if (fields.scrollSource == ScrollSource::preview)
        followPreview(fields.scrollPercent);
}

TextRange MarkdownTextView::selectedRange() const
{
    const QTextCursor cursor = textCursor();
    return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

void MarkdownTextView::setSelectedRange(TextRange range)
{
    range = TextLines::clamped(range, document()->characterCount() - 1);
    QTextCursor cursor(document());
    cursor.setPosition(range.start);
    cursor.setPosition(range.end(), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

bool MarkdownTextView::applyPlan(TextEditPlan plan, qsizetype linesStart)
{
    plan.replaced.start += linesStart;
    plan.selection.start += linesStart;
    return applyPlan(plan);
}

bool MarkdownTextView::applyPlan(const TextEditPlan &plan)
{
    if (plan.replaced.start < 0 || plan.replaced.length < 0 ||
        plan.replaced.end() > m_text->length())
        return false;
    const auto noted = noteRowBeforeInput();

    // Only the characters that really change are touched, so that the
    // rest of the line keeps its layout and the highlighter little to do.
    const QString replacedText = m_text->part(plan.replaced);
    const QStringView old(replacedText);
    const QStringView replacement(plan.replacement);
    qsizetype head = 0;
    while (head < old.size() && head < replacement.size() && old[head] == replacement[head])
        ++head;
    qsizetype tail = 0;
    while (tail < old.size() - head && tail < replacement.size() - head &&
           old[old.size() - 1 - tail] == replacement[replacement.size() - 1 - tail])
        ++tail;

    QTextCursor cursor = textCursor();
    const bool changes = old.size() - head - tail > 0 || replacement.size() - head - tail > 0;
    if (changes) {
        cursor.beginEditBlock();
        cursor.setPosition(plan.replaced.start + head);
        cursor.setPosition(plan.replaced.end() - tail, QTextCursor::KeepAnchor);
        cursor.insertText(replacement.mid(head, replacement.size() - head - tail).toString());
        cursor.endEditBlock();
    }
    if (!plan.keepsSelection) {
        setSelectedRange(plan.selection);
    } else if (changes) {
        setTextCursor(textCursor());
    }
    ensureCursorVisible();
    return true;
}

void MarkdownTextView::replaceRange(TextRange range, const QString &replacement)
{
    applyPlan({range, replacement, {range.start + replacement.size(), 0}});
}

void MarkdownTextView::focusTextView()
{
    if (window())
        setFocus(Qt::OtherFocusReason);
}

void MarkdownTextView::replaceText(int start, int length, const QString &text)
{
    replaceRange({start, length}, text);
}

void MarkdownTextView::wrapSelection(const QString &prefix, const QString &suffix,
                                     const QString &placeholder)
{
    applyPlan(TextFormatting::wrapSelection(text(), selectedRange(), prefix, suffix, placeholder));
}

void MarkdownTextView::insertBlock(const QString &block)
{
    applyPlan(TextFormatting::insertBlock(text(), selectedRange(), block));
}

void MarkdownTextView::insertLink()
{
    applyPlan(TextFormatting::insertLink(text(), selectedRange()));
}

void MarkdownTextView::setHeading(int level)
{
    applyPlan(TextFormatting::setHeading(text(), selectedRange(), level));
}

void MarkdownTextView::toggleLinePrefix(const QString &prefix)
{
    applyPlan(TextFormatting::toggleLinePrefix(text(), selectedRange(), prefix));
}

bool MarkdownTextView::insertImageFrom(const QMimeData &mime)
{
    const std::optional<ImagePasteSource::PastedImage> image = ImagePasteSource::read(mime);
    if (!image)
        return false;
    if (!m_fields.onImagePaste)
        return true;
    const std::optional<QString> markdown = m_fields.onImagePaste(image->data, image->fileName);
    if (markdown)
        replaceRange(selectedRange(), QLatin1Char('\n') + *markdown + QLatin1Char('\n'));
    return true;
}

QScopeGuard<std::function<void()>> MarkdownTextView::noteRowBeforeInput()
{
    // Qt may follow the caret before it reports the caret's move: the row
    // is noted before the input is handled, and holds while it is.
    if (!m_caretCheckPending && !m_rowBeforeInputKnown) {
        m_rowBeforeCaretMove = verticalScrollBar()->value();
        m_rowBeforeInputKnown = true;
        return QScopeGuard<std::function<void()>>([this] { m_rowBeforeInputKnown = false; });
    }
    return QScopeGuard<std::function<void()>>([] {});
}

bool MarkdownTextView::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseMove &&
        event->type() != QEvent::MouseButtonDblClick)
        return PlainTextInput::viewportEvent(event);
    const auto noted = noteRowBeforeInput();
    m_pageMove = false;
    return PlainTextInput::viewportEvent(event);
}

void MarkdownTextView::keyPressEvent(QKeyEvent *event)
{
    const auto noted = noteRowBeforeInput();
    // The page keys choose the top row by a rule of their own.
    m_pageMove = event->key() == Qt::Key_PageDown || event->key() == Qt::Key_PageUp;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (isReadOnly() || !onlyShift(modifiers)) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }

    // The keys' rules look no further than the lines that hold the
    // selection, so only those are read, however long the note.
    const TextRange selection = selectedRange();
    qsizetype linesStart = 0;
    const QString lines = m_text->linesAround(selection, linesStart);
    const TextRange inLines{selection.start - linesStart, selection.length};
    std::optional<TextEditPlan> plan;
    bool handled = true;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Shift-Return too: the platform's own line separator would put a
        // character into the note that no other program reads as a break.
        plan = EditingKeys::newline(lines, inLines);
        break;
    case Qt::Key_Backtab:
        plan = EditingKeys::outdent(lines, inLines);
        break;
    case Qt::Key_Tab:
        if (modifiers & Qt::ShiftModifier)
            plan = EditingKeys::outdent(lines, inLines);
        else
            plan = EditingKeys::indent(lines, inLines);
        break;
    case Qt::Key_Backspace:
        plan = EditingKeys::backspace(lines, inLines);
        handled = plan.has_value();
        break;
    default:
        plan = EditingKeys::typeText(lines, inLines, event->text());
        handled = plan.has_value();
        break;
    }
    if (!handled) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    if (plan)
        applyPlan(*plan, linesStart);
    event->accept();
}

bool MarkdownTextView::canInsertFromMimeData(const QMimeData *source) const
{
    return ImagePasteSource::mayHoldImage(*source) || QPlainTextEdit::canInsertFromMimeData(source);
}

void MarkdownTextView::insertFromMimeData(const QMimeData *source)
{
    if (insertImageFrom(*source))
        return;
    if (source->hasText()) {
        // Pasted text joins the undo history as one step, its line breaks
        // read as line feeds.
        const QString text = withLineFeeds(source->text());
        const TextRange range = selectedRange();
        if (m_fields.mayInsertText && !m_fields.mayInsertText(range.start, range.length, text))
            return;
        replaceRange(range, text);
        return;
    }
    PlainTextInput::insertFromMimeData(source);
}

void MarkdownTextView::dragEnterEvent(QDragEnterEvent *event)
{
    if (ImagePasteSource::mayHoldImage(*event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    QPlainTextEdit::dragEnterEvent(event);
}

void MarkdownTextView::dragMoveEvent(QDragMoveEvent *event)
{
    if (ImagePasteSource::mayHoldImage(*event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    QPlainTextEdit::dragMoveEvent(event);
}

void MarkdownTextView::dropEvent(QDropEvent *event)
{
    // The image goes where the selection is, not where it was dropped.
    if (insertImageFrom(*event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    QPlainTextEdit::dropEvent(event);
}

void MarkdownTextView::contextMenuEvent(QContextMenuEvent *event)
{
    const QString current = text();
    const qsizetype index = cursorForPosition(event->pos()).position();
    const std::optional<ImageSizeMenuModel> model = ImageSizeMenuModel::forIndex(current, index);
    if (!model) {
        QPlainTextEdit::contextMenuEvent(event);
        return;
    }
    auto *menu = new ImageSizeMenu(
        *model,
        [this, model](const ImageSizeMenuModel::Entry &entry) {
            if (const std::optional<TextEditPlan> plan = model->editFor(entry, text()))
                applyPlan(*plan);
        },
        this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void MarkdownTextView::setTextFromOutside(const QString &text)
{
    m_outsideText = text;
    m_reportedOwnText = false;
    m_settingText = true;
    setPlainText(withLineFeeds(text));
    m_settingText = false;
}

void MarkdownTextView::applyTheme(const Theme &theme)
{
    const bool recolour = m_lastAppliedTheme.has_value();
    m_lastAppliedTheme = theme;
    m_style = MarkdownEditorStyle::fromTheme(theme);

    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, m_style.background);
    palette.setColor(QPalette::Window, m_style.background);
    // The highlighter gives every character its colour; the palette's text
    // colour is left to the caret, which is drawn with it.
    palette.setColor(QPalette::Text, m_style.cursor);
    palette.setColor(QPalette::Highlight, m_style.selection);
    // Selected text keeps its own colours; only the background shows the
    // selection.
    palette.setBrush(QPalette::HighlightedText, QBrush(Qt::NoBrush));
    setPalette(palette);
    viewport()->setAutoFillBackground(true);

    // The view gives its document its own font at every font change, so the
    // font is set on the view, where an application font change cannot
    // replace it.
    if (font() != m_style.baseFont)
        setFont(m_style.baseFont);
    m_layout->setLineSpacing(m_style.lineSpacing);
    if (recolour)
        m_highlighter->setStyle(m_style);
}

int MarkdownTextView::widthForColumns(int columns) const
{
    // The text area, the insets on both sides and a scroll bar, which a
    // longer note shows.
    return columns * fontMetrics().averageCharWidth() + 2 * horizontalInset +
        QWidget::style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

void MarkdownTextView::keepReadableWidth()
{
    if (!m_readableWidth)
        m_readableWidth =
            new YieldingWidth(this, widthForColumns(readableColumns),
                              widthForColumns(readableColumns / 2), YieldingWidth::noteTextTier);
}

void MarkdownTextView::changeEvent(QEvent *event)
{
    PlainTextInput::changeEvent(event);
    if (m_readableWidth &&
        (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        m_readableWidth->setLimits(widthForColumns(readableColumns),
                                   widthForColumns(readableColumns / 2));
}

void MarkdownTextView::documentContentsChange(int, int, int)
{
    // Every change of the document's characters is reported; colouring
    // changes how they look without reporting a change. The owner reads the
    // text when it needs it.
    if (m_settingText)
        return;
    m_outsideText = QString();
    m_reportedOwnText = true;
    if (m_fields.onTextChanged)
        m_fields.onTextChanged(m_text);
}

void MarkdownTextView::keepCaretClearOfTheBottom()
{
    // Qt brings a caret below the view into it by choosing the row to show
    // at the top; among the first line's rows it allows for the document's
    // margin only, not for the space the layout adds above that line, and
    // would leave the caret's row partly under the bottom edge. Near the
    // top, the view chooses the row itself, allowing for the whole inset.
    const bool pageMove = std::exchange(m_pageMove, false);
    if (!std::exchange(m_caretCheckPending, false) || pageMove)
        return;
    if (firstVisibleBlock().blockNumber() != 0)
        return;
    const QTextLayout *rows = document()->firstBlock().layout();
    const int height = viewport()->height();
    const QRect caret = cursorRect();
    // Qt moved the view for the caret, or left it partly out of view.
    const bool followed = verticalScrollBar()->value() != m_rowBeforeCaretMove;
    if (!(followed || caret.bottom() >= height) || caret.top() >= height ||
        rows->lineCount() == 0)
        return;
    // The caret's bottom, from the top of the first line's rectangle.
    const qreal bottom = caret.bottom() + 1 - contentOffset().y();
    int top = 0;
    while (top < rows->lineCount() &&
           bottom + verticalInset - rows->lineAt(top).naturalTextRect().top() > height)
        ++top;
    if (top > verticalScrollBar()->value())
        verticalScrollBar()->setValue(top);
}

void MarkdownTextView::scrolled(int value)
{
    if (value == m_scrollValue)
        return;
    m_scrollValue = value;
    if (m_followingPreview || !m_fields.onScrollChanged)
        return;
    const int range = verticalScrollBar()->maximum() - verticalScrollBar()->minimum();
    if (range <= 0)
        return;
    const double fraction =
        std::clamp(double(value - verticalScrollBar()->minimum()) / range, 0.0, 1.0);
    m_fields.onScrollChanged(fraction);
}

void MarkdownTextView::followPreview(double percent)
{
    if (percent < 0)
        return;
    QScrollBar *bar = verticalScrollBar();
    const int range = bar->maximum() - bar->minimum();
    if (range <= 0)
        return;
    m_followingPreview = true;
    m_followTimer.start();
    bar->setValue(bar->minimum() + int(std::lround(range * std::clamp(percent, 0.0, 1.0))));
}
