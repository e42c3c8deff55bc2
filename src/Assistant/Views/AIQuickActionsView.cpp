/*
 * Builds the quick-actions tab inside a scroll area: a result panel on top, then the selection
 * actions and the whole-note actions, each a grid of buttons made from the action enums' allCases
 * lists. A click hands the action to the view model; this view never runs it. Signals from
 * AIQuickActionState and the view model's note and selection signals all lead to showState, which
 * redraws visibility, enablement and texts from that state and ends in retranslate. The result
 * buttons call applyResult, copyResult or the state's dismissResult. A resize filter on the
 * document section switches both grids between one and two columns together.
 */
#include "Assistant/Views/AIQuickActionsView.h"

#include "Assistant/AIAssistantViewModel.h"
#include "Assistant/AIEditorActions.h"
#include "Assistant/Views/AssistantLook.h"
#include "Assistant/Views/StreamingReplyLabel.h"
#include "Base/AppLanguage.h"
#include "Base/Views/ScaledFont.h"
#include "Platform/Views/BundledIconLabel.h"
#include "Store/Text/Graphemes.h"

#include <QClipboard>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Counted in grapheme clusters by Graphemes::left, not in UTF-16 units, so the cut falls between
// clusters as that function counts them.
constexpr qsizetype selectionPreviewLength = 200;

// The faint rounded box several parts of the tab sit on.
void box(QWidget *widget, const QColor &tint, double alpha)
{
    // The stylesheet picks the widget by its object name, so the widget must be named before this
    // call (the three callers here all are), and children with other names keep their own
    // background. The alpha goes in as alphaF, a fraction such as 0.08.
    QColor fill = tint;
    fill.setAlphaF(alpha);
    widget->setStyleSheet(QStringLiteral("#%1 { background: rgba(%2,%3,%4,%5); border-radius: 6px; "
                                         "padding: 8px; }")
                              .arg(widget->objectName())
                              .arg(fill.red())
                              .arg(fill.green())
                              .arg(fill.blue())
                              .arg(fill.alphaF()));
}

// Makes one grid button with a 14 by 14 symbol beside its title; the title itself is set later by
// retranslate. Expanding width lets the buttons of one row share it equally.
QToolButton *actionButton(QWidget *parent, const QString &name, const QString &symbol)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIcon(AssistantLook::symbol(symbol));
    button->setIconSize(QSize(14, 14));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setAutoRaise(false);
    ScaledFont::apply(button, 11);
    return button;
}

// Puts the buttons in the grid in rows of the given number of columns.
void fillGrid(QGridLayout *grid, const QList<QToolButton *> &buttons, int columns)
{
    // Every button is taken out first, so when the column count changes each is placed only in its
    // new cell.
    for (QToolButton *button : buttons)
        grid->removeWidget(button);
    // Row-major order: with 2 columns button 5 goes to row 2, column 1; with 1 column it goes to
    // row 5, column 0.
    for (qsizetype i = 0; i < buttons.size(); ++i)
        grid->addWidget(buttons.at(i), int(i / columns), int(i % columns));
    // Only columns 0 and 1 are set: with one column, column 1 loses its stretch so the single
    // column takes the whole width.
    for (int column = 0; column < 2; ++column)
        grid->setColumnStretch(column, column < columns ? 1 : 0);
}

} // namespace

AIQuickActionsView::AIQuickActionsView(AIAssistantViewModel &viewModel, AIEditorActions *editor,
                                       QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_editor(editor)
{
    setObjectName(QStringLiteral("aiQuickActionsView"));
    // content gets its owner later from scroll->setWidget, which gives the scroll area ownership.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(12);

    // The actions on the selection.
    m_quickSection = new QWidget(content);
    m_quickHeader = new QLabel(m_quickSection);
    m_selection = new QLabel(m_quickSection);
    m_selection->setObjectName(QStringLiteral("selectionPreview"));
    m_selection->setWordWrap(true);
    m_selection->setTextFormat(Qt::PlainText);
    // Three lines plus 16 pixels for the 8-pixel top and bottom padding that box gives this label.
    m_selection->setMaximumHeight(m_selection->fontMetrics().lineSpacing() * 3 + 16);
    auto *quickGrid = new QGridLayout;
    m_quickGrid = quickGrid;
    quickGrid->setSpacing(8);
    // One button per case in allCases order; retranslate later sets the titles by index and relies
    // on m_quickButtons keeping this order.
    const QList<AIQuickAction> quickActions = AIQuickActionValues::allCases();
    for (qsizetype i = 0; i < quickActions.size(); ++i) {
        const AIQuickAction action = quickActions.at(i);
        QToolButton *button = actionButton(
            m_quickSection, QLatin1String("quick_") + AIQuickActionValues::rawValue(action),
            symbolName(action));
        // The selection is read when the button is clicked, not when it is made, so the action
        // works on whatever is selected at that moment.
        connect(button, &QToolButton::clicked, this, [this, action] {
            m_viewModel.performQuickAction(action, m_viewModel.selectedText());
        });
        m_quickButtons.append(button);
    }
    auto *quickColumn = new QVBoxLayout(m_quickSection);
    quickColumn->setContentsMargins(0, 0, 0, 0);
    quickColumn->setSpacing(6);
    quickColumn->addWidget(m_quickHeader);
    quickColumn->addWidget(m_selection);
    quickColumn->addLayout(quickGrid);

    // The actions on the whole note.
    m_documentSection = new QWidget(content);
    m_documentHeader = new QLabel(m_documentSection);
    auto *documentSymbol = AssistantLook::symbolLabel(QStringLiteral("doc-text"), 13, m_documentSection);
    documentSymbol->setObjectName(QStringLiteral("documentActionsSymbol"));
    documentSymbol->setColour(AssistantLook::purple());
    auto *documentHeaderRow = new QHBoxLayout;
    documentHeaderRow->setContentsMargins(4, 0, 4, 0);
    documentHeaderRow->setSpacing(4);
    documentHeaderRow->addWidget(documentSymbol);
    documentHeaderRow->addWidget(m_documentHeader, 1);
    m_documentHint = new QLabel(m_documentSection);
    m_documentHint->setObjectName(QStringLiteral("documentHint"));
    auto *documentGrid = new QGridLayout;
    m_documentGrid = documentGrid;
    documentGrid->setSpacing(8);
    // Built the same way as the quick grid, but performDocumentAction gets only the action, no
    // text.
    const QList<AIDocumentAction> documentActions = AIDocumentActionValues::allCases();
    for (qsizetype i = 0; i < documentActions.size(); ++i) {
        const AIDocumentAction action = documentActions.at(i);
        QToolButton *button =
            actionButton(m_documentSection,
                         QLatin1String("document_") + AIDocumentActionValues::rawValue(action),
                         symbolName(action));
        connect(button, &QToolButton::clicked, this,
                [this, action] { m_viewModel.performDocumentAction(action); });
        m_documentButtons.append(button);
    }
    auto *documentColumn = new QVBoxLayout(m_documentSection);
    documentColumn->setContentsMargins(0, 0, 0, 0);
    documentColumn->setSpacing(6);
    documentColumn->addLayout(documentHeaderRow);
    documentColumn->addWidget(m_documentHint);
    documentColumn->addLayout(documentGrid);

    // The result of the action that ran last.
    m_resultPanel = new QWidget(content);
    m_resultPanel->setObjectName(QStringLiteral("resultPanel"));
    m_originalBlock = new QWidget(m_resultPanel);
    m_originalLabel = new QLabel(m_originalBlock);
    m_original = new QLabel(m_originalBlock);
    m_original->setObjectName(QStringLiteral("originalText"));
    m_original->setWordWrap(true);
    m_original->setTextFormat(Qt::PlainText);
    ScaledFont::apply(m_original, 12);
    // Five lines plus the 16 pixels of padding that box adds.
    m_original->setMaximumHeight(m_original->fontMetrics().lineSpacing() * 5 + 16);
    auto *originalColumn = new QVBoxLayout(m_originalBlock);
    originalColumn->setContentsMargins(0, 0, 0, 0);
    originalColumn->setSpacing(4);
    originalColumn->addWidget(m_originalLabel);
    originalColumn->addWidget(m_original);
    m_resultLabel = new QLabel(m_resultPanel);
    auto *spinner = new QProgressBar(m_resultPanel);
    // A range of 0 to 0 makes the progress bar a busy indicator; showState shows it only while a
    // reply streams.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(40, 6);
    m_spinner = spinner;
    m_result = new QLabel(m_resultPanel);
    m_result->setObjectName(QStringLiteral("resultText"));
    // m_resultText writes into m_result; showState gives it the result text and the streaming flag
    // each time, and formattingWork reads its count.
    m_resultText = new StreamingReplyLabel(m_result);
    m_result->setWordWrap(true);
    m_result->setTextFormat(Qt::RichText);
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    // The label does not open links itself; linkActivated passes them to AssistantLook::openLink.
    m_result->setOpenExternalLinks(false);
    ScaledFont::apply(m_result, 12);
    connect(m_result, &QLabel::linkActivated, this, &AssistantLook::openLink);
    m_stop = new QPushButton(m_resultPanel);
    m_stop->setObjectName(QStringLiteral("stopActionButton"));
    m_primary = new QPushButton(m_resultPanel);
    m_primary->setObjectName(QStringLiteral("primaryButton"));
    m_primary->setDefault(true);
    m_copy = new QPushButton(m_resultPanel);
    m_copy->setObjectName(QStringLiteral("copyResultButton"));
    m_dismiss = new QToolButton(m_resultPanel);
    m_dismiss->setObjectName(QStringLiteral("dismissButton"));
    m_dismiss->setAutoRaise(true);
    m_stop->setIcon(
        AssistantLook::symbol(QStringLiteral("stop-circle-fill"), AssistantLook::red()));
    m_copy->setIcon(AssistantLook::symbol(QStringLiteral("doc-on-doc")));
    for (QPushButton *button : {m_stop, m_primary, m_copy})
        ScaledFont::apply(button, 12);
    // The stop button's text is coloured through its palette, on top of its red icon.
    QPalette stopPalette = m_stop->palette();
    stopPalette.setColor(QPalette::ButtonText, QColor(0xd0, 0x3a, 0x2f));
    m_stop->setPalette(stopPalette);
    auto *resultHeader = new QHBoxLayout;
    resultHeader->addWidget(m_resultLabel);
    resultHeader->addWidget(m_spinner);
    resultHeader->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(m_stop);
    buttons->addWidget(m_primary);
    buttons->addWidget(m_copy);
    buttons->addStretch(1);
    buttons->addWidget(m_dismiss);
    auto *resultColumn = new QVBoxLayout(m_resultPanel);
    resultColumn->setContentsMargins(0, 0, 0, 0);
    resultColumn->setSpacing(8);
    resultColumn->addWidget(m_originalBlock);
    resultColumn->addLayout(resultHeader);
    resultColumn->addWidget(m_result);
    resultColumn->addLayout(buttons);

    // Headers and captions share the smaller size and the placeholder colour.
    for (QLabel *label : {m_quickHeader, m_selection, m_documentHeader, m_documentHint,
                          m_originalLabel, m_resultLabel}) {
        ScaledFont::apply(label, 11);
        label->setForegroundRole(QPalette::PlaceholderText);
    }
    box(m_selection, palette().color(QPalette::PlaceholderText), 0.08);
    box(m_original, palette().color(QPalette::PlaceholderText), 0.08);
    box(m_result, AssistantLook::purple(), 0.08);

    // The result panel sits above both action sections; showState shows either the panel or the
    // sections, never both at once.
    column->addWidget(m_resultPanel);
    column->addWidget(m_quickSection);
    column->addWidget(m_documentSection);
    column->addStretch(1);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With no horizontal scrolling the content has to fit the width, which is why the grids drop
    // to one column when the tab is narrow.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // Stop goes straight to the view model and dismiss straight to the action state; only Apply
    // and Copy pass through this view.
    connect(m_stop, &QPushButton::clicked, &m_viewModel, &AIAssistantViewModel::stopAction);
    connect(m_primary, &QPushButton::clicked, this, &AIQuickActionsView::applyResult);
    connect(m_copy, &QPushButton::clicked, this, &AIQuickActionsView::copyResult);
    AIQuickActionState &action = m_viewModel.quickAction();
    connect(m_dismiss, &QToolButton::clicked, &action, &AIQuickActionState::dismissResult);
    // Any change to the result, its original, its kind or the streaming flag redraws the whole
    // tab.
    for (auto signal : {&AIQuickActionState::quickActionResultChanged,
                        &AIQuickActionState::quickActionOriginalChanged,
                        &AIQuickActionState::quickActionResultTypeChanged,
                        &AIQuickActionState::isQuickActionStreamingChanged})
        connect(&action, signal, this, &AIQuickActionsView::showState);
    // Note content decides whether the document buttons are enabled and the selection whether the
    // quick section shows, so their changes redraw too.
    for (auto signal :
         {&AIAssistantViewModel::noteContentChanged, &AIAssistantViewModel::selectedTextChanged})
        connect(&m_viewModel, signal, this, &AIQuickActionsView::showState);
    colourSymbols();
    // Starts with two columns to match m_columns' initial 2; the resize filter corrects this once
    // the section has a real width.
    fillGrid(m_quickGrid, m_quickButtons, 2);
    fillGrid(m_documentGrid, m_documentButtons, 2);
    // The grids follow the width they are given.
    m_documentSection->installEventFilter(this);
    showState();
}

// Each action maps to its symbol; makeProfessional, and any value outside the listed cases, falls
// through to briefcase.
QString AIQuickActionsView::symbolName(AIQuickAction action)
{
    switch (action) {
    case AIQuickAction::improveStyle:
        return QStringLiteral("wand-and-stars");
    case AIQuickAction::fixGrammar:
        return QStringLiteral("text-badge-checkmark");
    case AIQuickAction::shorten:
        return QStringLiteral("arrows-inward");
    case AIQuickAction::expand:
        return QStringLiteral("arrows-outward");
    case AIQuickAction::translateToEnglish:
        return QStringLiteral("globe-americas");
    case AIQuickAction::translateToPolish:
        return QStringLiteral("globe-europe-africa");
    case AIQuickAction::simplify:
        return QStringLiteral("text-word-spacing");
    case AIQuickAction::makeProfessional:
        break;
    }
    return QStringLiteral("briefcase");
}

// Same fallback as above; several document actions use the same symbols as their selection
// counterparts.
QString AIQuickActionsView::symbolName(AIDocumentAction action)
{
    switch (action) {
    case AIDocumentAction::generateTOC:
        return QStringLiteral("list-bullet-indent");
    case AIDocumentAction::spellCheck:
        return QStringLiteral("text-badge-checkmark");
    case AIDocumentAction::summarize:
        return QStringLiteral("doc-text-magnifyingglass");
    case AIDocumentAction::shortenDocument:
        return QStringLiteral("arrows-inward");
    case AIDocumentAction::translateToEnglish:
        return QStringLiteral("globe-americas");
    case AIDocumentAction::translateToPolish:
        return QStringLiteral("globe-europe-africa");
    case AIDocumentAction::simplify:
        return QStringLiteral("text-word-spacing");
    case AIDocumentAction::makeProfessional:
        break;
    }
    return QStringLiteral("briefcase");
}

bool AIQuickActionsView::eventFilter(QObject *watched, QEvent *event)
{
    // Only resizes of the document section are handled, and its width is used for both grids. The
    // event is always passed on, never consumed.
    if (watched == m_documentSection && event->type() == QEvent::Resize)
        arrangeGrids();
    return QWidget::eventFilter(watched, event);
}

void AIQuickActionsView::arrangeGrids()
{
    // Two columns while every title fits beside its symbol, else one: a
    // title is never cut short.
    int widest = 0;
    // sizeHint covers the icon and the current title, so the widest button over both lists decides
    // the column count for both grids.
    for (const QList<QToolButton *> *buttons : {&m_quickButtons, &m_documentButtons}) {
        for (QToolButton *button : *buttons)
            widest = qMax(widest, button->sizeHint().width());
    }
    const int spacing = m_documentGrid->horizontalSpacing();
    // Example: widest 120 and spacing 8 need 248 pixels for two columns; a 240-pixel section gets
    // one column, a 260-pixel one gets two.
    const int columns = 2 * widest + spacing <= m_documentSection->width() ? 2 : 1;
    // When the count is unchanged nothing is moved, so an ordinary resize costs only the size-hint
    // scan.
    if (columns == m_columns)
        return;
    m_columns = columns;
    fillGrid(m_quickGrid, m_quickButtons, columns);
    fillGrid(m_documentGrid, m_documentButtons, columns);
}

void AIQuickActionsView::colourSymbols()
{
    // Only the dismiss symbol follows the palette; secondary(this) is read again on each palette
    // change.
    m_dismiss->setIcon(
        AssistantLook::symbol(QStringLiteral("xmark"), AssistantLook::secondary(this)));
}

QString AIQuickActionsView::selectionPreview(const QString &selection)
{
    // The clusters are counted by Graphemes::left but the test below compares UTF-16 lengths: when
    // the first 200 clusters take all the text, nothing was cut and no dots follow. A 250-letter
    // selection gives 200 letters and "...".
    QString preview = Graphemes::left(selection, selectionPreviewLength);
    if (preview.size() < selection.size())
        preview += QStringLiteral("...");
    return preview;
}

qint64 AIQuickActionsView::formattingWork() const
{
    return m_resultText->formattingWork();
}

void AIQuickActionsView::applyResult()
{
    // The result is read when Apply is clicked; a missing result becomes an empty string.
    AIQuickActionState &action = m_viewModel.quickAction();
    const QString result = action.quickActionResult().value_or(QString());
    switch (action.quickActionResultType()) {
    case AIActionResultType::replaceSelection:
        // Without an editor the edit is skipped, but the result is still dismissed below.
        if (m_editor)
            m_editor->replaceSelection(result);
        break;
    case AIActionResultType::replaceDocument:
        if (m_editor)
            m_editor->replaceDocument(result);
        break;
    case AIActionResultType::insertAtTop:
        if (m_editor)
            m_editor->insertAtTop(result);
        break;
    case AIActionResultType::review:
        // The corrections run replaces the review in the panel.
        m_viewModel.applySpellCheckCorrections();
        // Leaves without dismissResult, so the panel stays up for the corrections run.
        return;
    case AIActionResultType::copyOnly:
        // Copy-only results have their Apply button hidden by showState; if this is reached
        // anyway, the panel stays open.
        return;
    }
    // Reached only after one of the three editing kinds.
    action.dismissResult();
}

void AIQuickActionsView::copyResult()
{
    // The clipboard takes ownership of the QMimeData, so it is made on the heap and not deleted
    // here. Copying also closes the result.
    auto *data = new QMimeData;
    data->setText(m_viewModel.quickAction().quickActionResult().value_or(QString()));
    QGuiApplication::clipboard()->setMimeData(data);
    m_viewModel.quickAction().dismissResult();
}

void AIQuickActionsView::showState()
{
    const AIQuickActionState &action = m_viewModel.quickAction();
    // Three flags decide the layout: a result replaces both action sections; the quick section
    // also needs a selection; the whole-document hint shows only when nothing is selected.
    const bool hasResult = action.quickActionResult().has_value();
    const bool hasSelection = !m_viewModel.selectedText().isEmpty();
    const bool streaming = action.isQuickActionStreaming();
    m_resultPanel->setVisible(hasResult);
    m_quickSection->setVisible(!hasResult && hasSelection);
    m_documentSection->setVisible(!hasResult);
    m_documentHint->setVisible(!hasSelection);
    // The preview is set even while its section is hidden, so it is current once the section
    // appears.
    m_selection->setText(selectionPreview(m_viewModel.selectedText()));
    for (QToolButton *button : std::as_const(m_quickButtons))
        button->setEnabled(!streaming);
    // Document actions also need a note that is not empty.
    for (QToolButton *button : std::as_const(m_documentButtons))
        button->setEnabled(!streaming && !m_viewModel.noteContent().isEmpty());

    // The original block shows only when the state carries an original.
    m_originalBlock->setVisible(action.quickActionOriginal().has_value());
    m_original->setText(action.quickActionOriginal().value_or(QString()));
    m_resultText->show(action.quickActionResult().value_or(QString()), streaming);
    m_spinner->setVisible(streaming);
    m_stop->setVisible(streaming);
    // While streaming, Stop is the only button shown; afterwards Apply shows unless the result is
    // copy-only, and Copy and dismiss always show.
    const bool copyOnly = action.quickActionResultType() == AIActionResultType::copyOnly;
    m_primary->setVisible(!streaming && !copyOnly);
    m_copy->setVisible(!streaming);
    m_dismiss->setVisible(!streaming);
    // retranslate runs on every redraw because Apply's title and icon depend on the result kind.
    retranslate();
}

void AIQuickActionsView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // Zeroing m_columns makes arrangeGrids refill both grids whatever count it works out from
        // the new, translated title widths.
        m_columns = 0;
        arrangeGrids();
    } else if (event->type() == QEvent::PaletteChange) {
        colourSymbols();
    }
}

void AIQuickActionsView::retranslate()
{
    // AppLanguage::pick takes the Polish text first and the English second.
    m_quickHeader->setText(
        AppLanguage::pick(QStringLiteral("Szybkie akcje"), QStringLiteral("Quick Actions")));
    m_documentHeader->setText(AppLanguage::pick(QStringLiteral("Akcje na dokumencie"),
                                                QStringLiteral("Document Actions")));
    m_documentHint->setText(
        AppLanguage::pick(QStringLiteral("Akcje dotyczą całego dokumentu"),
                          QStringLiteral("Actions apply to the entire document")));
    m_originalLabel->setText(
        AppLanguage::pick(QStringLiteral("Oryginalny tekst"), QStringLiteral("Original text")));
    m_resultLabel->setText(AppLanguage::pick(QStringLiteral("Wynik"), QStringLiteral("Result")));
    m_stop->setText(AppLanguage::pick(QStringLiteral("Zatrzymaj"), QStringLiteral("Stop")));
    m_copy->setText(AppLanguage::pick(QStringLiteral("Kopiuj"), QStringLiteral("Copy")));
    // copyOnly leaves Apply's text and icon as they were; showState hides the button for that
    // kind.
    switch (m_viewModel.quickAction().quickActionResultType()) {
    case AIActionResultType::replaceSelection:
        m_primary->setText(AppLanguage::pick(QStringLiteral("Zastosuj"), QStringLiteral("Apply")));
        m_primary->setIcon(AssistantLook::symbol(QStringLiteral("checkmark")));
        break;
    case AIActionResultType::replaceDocument:
        m_primary->setText(AppLanguage::pick(QStringLiteral("Zastosuj na dokument"),
                                             QStringLiteral("Apply to Document")));
        m_primary->setIcon(AssistantLook::symbol(QStringLiteral("doc-text")));
        break;
    case AIActionResultType::insertAtTop:
        m_primary->setText(AppLanguage::pick(QStringLiteral("Wstaw na początek"),
                                             QStringLiteral("Insert at Top")));
        m_primary->setIcon(AssistantLook::symbol(QStringLiteral("arrow-up-doc")));
        break;
    case AIActionResultType::review:
        m_primary->setText(
            AppLanguage::pick(QStringLiteral("Wprowadź poprawki"), QStringLiteral("Apply Fixes")));
        m_primary->setIcon(AssistantLook::symbol(QStringLiteral("wrench-and-screwdriver")));
        break;
    case AIActionResultType::copyOnly:
        break;
    }
    // Titles are set by index, relying on both button lists having been built in allCases order in
    // the constructor.
    const QList<AIQuickAction> quick = AIQuickActionValues::allCases();
    for (qsizetype i = 0; i < quick.size(); ++i)
        m_quickButtons.at(i)->setText(AIQuickActionValues::title(quick.at(i)));
    const QList<AIDocumentAction> document = AIDocumentActionValues::allCases();
    for (qsizetype i = 0; i < document.size(); ++i)
        m_documentButtons.at(i)->setText(AIDocumentActionValues::title(document.at(i)));
}
