/*
 * Runs the chat tab: a scrolling column of AIChatMessageView rows with an empty-chat hint, a bar
 * previewing the editor's selection, and a growing input with Send and Stop buttons. The input
 * text is mirrored both ways with the view model, and showInputState keeps the buttons in step
 * with streaming and the input's content. On messagesChanged, showMessages reuses rows by index,
 * adds or deletes rows so their count matches, and scrolls to the bottom when the last message's
 * text changes. A change of selection updates both the bar and every row's Replace button. Return
 * presses in the input are intercepted by eventFilter.
 */
#include "Assistant/Views/AIChatView.h"

#include "Assistant/AIAssistantViewModel.h"
#include "Assistant/Views/AIChatMessageView.h"
#include "Assistant/Views/AssistantLook.h"
#include "Base/AppLanguage.h"
#include "Base/Views/Divider.h"
#include "Base/Views/PlainTextInput.h"
#include "Base/Views/ScaledFont.h"
#include "Platform/Views/BundledIconLabel.h"
#include "Store/Text/Graphemes.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Length in graphemes, not UTF-16 units, so a cut never splits an emoji or an accented letter.
constexpr qsizetype selectionPreviewLength = 60;

} // namespace

// m_list stays null until the constructor builds the scroll content and creates the layout on it.
AIChatView::AIChatView(AIAssistantViewModel &viewModel, AIEditorActions *editor, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_editor(editor)
    , m_scroll(new QScrollArea(this))
    , m_list(nullptr)
    , m_emptyHint(new QWidget(this))
    , m_emptyText(new QLabel(m_emptyHint))
    , m_selectionBar(new QWidget(this))
    , m_selectionLabel(new QLabel(m_selectionBar))
    , m_selectionPreview(new QLabel(m_selectionBar))
    , m_input(new PlainTextInput(this))
    , m_send(new QToolButton(this))
    , m_stop(new QToolButton(this))
{
    setObjectName(QStringLiteral("aiChatView"));
    m_input->setObjectName(QStringLiteral("chatInput"));
    m_send->setObjectName(QStringLiteral("sendButton"));
    m_stop->setObjectName(QStringLiteral("stopButton"));
    m_selectionBar->setObjectName(QStringLiteral("selectionBar"));
    m_selectionPreview->setObjectName(QStringLiteral("selectionPreview"));
    m_emptyHint->setObjectName(QStringLiteral("emptyChatHint"));

    // The content widget has no parent until m_scroll->setWidget takes ownership of it.
    auto *content = new QWidget;
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(0, 8, 0, 8);
    m_list->setSpacing(12);
    auto *hintIcon = AssistantLook::symbolLabel(QStringLiteral("sparkles"), 22, m_emptyHint);
    QColor hintColour = AssistantLook::purple();
    hintColour.setAlphaF(0.5);
    hintIcon->setColour(hintColour);
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);
    m_emptyText->setForegroundRole(QPalette::PlaceholderText);
    ScaledFont::apply(m_emptyText, 11);
    auto *hintColumn = new QVBoxLayout(m_emptyHint);
    hintColumn->setContentsMargins(0, 40, 0, 0);
    hintColumn->setSpacing(8);
    hintColumn->addWidget(hintIcon, 0, Qt::AlignHCenter);
    hintColumn->addWidget(m_emptyText);
    // The hint is the first item and the stretch the last; showMessages inserts rows just before
    // the stretch, so rows follow the hint and stay packed at the top.
    m_list->addWidget(m_emptyHint);
    m_list->addStretch(1);
    m_scroll->setWidget(content);
    // The content follows the viewport's width, and with no horizontal scroll bar the rows, whose
    // width policy is Ignored, wrap to fit instead of scrolling sideways.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *cursorIcon = new QLabel(m_selectionBar);
    cursorIcon->setText(QStringLiteral("I"));
    for (QLabel *label : {cursorIcon, m_selectionLabel}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, AssistantLook::purple());
        label->setPalette(palette);
    }
    ScaledFont::apply(cursorIcon, 9);
    ScaledFont::apply(m_selectionLabel, 11, QFont::Medium);
    ScaledFont::apply(m_selectionPreview, 11);
    m_selectionPreview->setForegroundRole(QPalette::PlaceholderText);
    m_selectionPreview->setTextFormat(Qt::PlainText);
    m_selectionPreview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_selectionBar->setAutoFillBackground(true);
    QPalette barPalette = m_selectionBar->palette();
    QColor tint = AssistantLook::purple();
    tint.setAlphaF(0.06);
    barPalette.setColor(QPalette::Window, tint);
    m_selectionBar->setPalette(barPalette);
    auto *bar = new QHBoxLayout(m_selectionBar);
    bar->setContentsMargins(10, 4, 10, 4);
    bar->setSpacing(4);
    bar->addWidget(cursorIcon);
    bar->addWidget(m_selectionLabel);
    bar->addWidget(m_selectionPreview, 1);

    m_input->setFrameShape(QFrame::NoFrame);
    m_input->setTabChangesFocus(true);
    ScaledFont::apply(m_input, 13);
    m_input->installEventFilter(this);
    // The input stays between one and five lines tall, plus 10 pixels; with a line spacing of 16
    // that is 26 to 90 pixels.
    const int line = m_input->fontMetrics().lineSpacing();
    m_input->setMinimumHeight(line + 10);
    m_input->setMaximumHeight(5 * line + 10);
    m_input->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (QToolButton *button : {m_send, m_stop}) {
        button->setAutoRaise(true);
        button->setIconSize(QSize(18, 18));
    }
    colourSendButton();
    m_stop->setIcon(
        AssistantLook::symbol(QStringLiteral("stop-circle-fill"), AssistantLook::red()));
    auto *inputRow = new QHBoxLayout;
    inputRow->setContentsMargins(8, 8, 8, 8);
    inputRow->setSpacing(6);
    inputRow->addWidget(m_input, 1, Qt::AlignBottom);
    inputRow->addWidget(m_send, 0, Qt::AlignBottom);
    inputRow->addWidget(m_stop, 0, Qt::AlignBottom);

    auto *divider = Divider::sunken(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(divider);
    layout->addWidget(m_selectionBar);
    layout->addLayout(inputRow);

    connect(m_input, &QPlainTextEdit::textChanged, this, [this] {
        m_viewModel.setInputText(m_input->toPlainText());
        // For a QPlainTextEdit, the document height is counted in lines, not pixels. Three lines
        // with a spacing of 16 give a fixed height of 3*16+10 = 58.
        const int lines = qBound(1, int(m_input->document()->size().height()), 5);
        m_input->setFixedHeight(lines * m_input->fontMetrics().lineSpacing() + 10);
        showInputState();
    });
    connect(&m_viewModel, &AIAssistantViewModel::inputTextChanged, this, [this] {
        // The text is set only when it differs, so text the user has just typed is not written
        // back onto the input; that would move the cursor and fire textChanged again.
        if (m_input->toPlainText() != m_viewModel.inputText())
            m_input->setPlainText(m_viewModel.inputText());
        showInputState();
    });
    connect(m_send, &QToolButton::clicked, &m_viewModel, &AIAssistantViewModel::sendMessage);
    connect(m_stop, &QToolButton::clicked, &m_viewModel, &AIAssistantViewModel::stopChat);
    connect(&m_viewModel, &AIAssistantViewModel::messagesChanged, this, &AIChatView::showMessages);
    connect(&m_viewModel, &AIAssistantViewModel::isStreamingChanged, this,
            &AIChatView::showInputState);
    // Rows are refreshed as well, so each one's Replace button follows whether there is a
    // selection.
    connect(&m_viewModel, &AIAssistantViewModel::selectedTextChanged, this, [this] {
        showSelection();
        showMessages();
    });

    // m_lastContent is seeded before the first showMessages, so opening the view with existing
    // messages does not count as a change and does not scroll.
    m_input->setPlainText(m_viewModel.inputText());
    const QList<AIMessage> &messages = m_viewModel.messages();
    m_lastContent = messages.isEmpty() ? QString() : messages.last().content;
    showMessages();
    showSelection();
    showInputState();
    retranslate();
}

QString AIChatView::selectionPreview(const QString &selection)
{
    // The ellipsis is added only when the cut removed something; a selection of at most 60
    // graphemes comes back unchanged, and an empty one gives an empty preview.
    QString preview = Graphemes::left(selection, selectionPreviewLength);
    if (preview.size() < selection.size())
        preview += QChar(0x2026);
    return preview;
}

void AIChatView::showMessages()
{
    const QList<AIMessage> &messages = m_viewModel.messages();
    const bool hasSelection = !m_viewModel.selectedText().isEmpty();
    // Surplus rows are deleted from the end. The remaining rows are matched to messages by index,
    // and each row's setMessage skips the redraw when its message is unchanged.
    while (m_rows.size() > messages.size())
        delete m_rows.takeLast();
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (i == m_rows.size()) {
            auto *row = new AIChatMessageView(m_editor, m_scroll->widget());
            // The count minus one is the position of the trailing stretch, so each new row goes
            // just above it.
            m_list->insertWidget(m_list->count() - 1, row);
            m_rows.append(row);
        }
        m_rows.at(i)->setMessage(messages.at(i), hasSelection);
    }
    m_emptyHint->setVisible(messages.isEmpty());

    // Follows the reply as it grows: only a change of the last message's
    // text scrolls, not a new row alone.
    const QString last = messages.isEmpty() ? QString() : messages.last().content;
    if (last != m_lastContent && !messages.isEmpty()) {
        // The scroll waits for the next event-loop pass, when the layout has taken the grown row
        // into account and the scroll bar's maximum is up to date.
        QTimer::singleShot(0, this, [this] {
            m_scroll->verticalScrollBar()->setValue(m_scroll->verticalScrollBar()->maximum());
        });
    }
    m_lastContent = last;
}

void AIChatView::showSelection()
{
    const QString selection = m_viewModel.selectedText();
    m_selectionBar->setVisible(!selection.isEmpty());
    QString preview = selectionPreview(selection);
    // Line breaks become spaces so the preview stays on one line; this happens after the cut, so
    // the breaks count toward the 60 graphemes.
    preview.replace(QLatin1Char('\n'), QLatin1Char(' '));
    m_selectionPreview->setText(preview);
}

void AIChatView::showInputState()
{
    const bool streaming = m_viewModel.isStreaming();
    m_send->setVisible(!streaming);
    m_stop->setVisible(streaming);
    // Send is disabled for input that is empty or only whitespace; while a reply streams, Stop is
    // shown in its place.
    m_send->setEnabled(!m_viewModel.inputText().trimmed().isEmpty());
}

bool AIChatView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_input && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Shift+Return is a line break; Return sends unless a reply
            // streams.
            if (key->modifiers() & Qt::ShiftModifier)
                return false;
            if (!m_viewModel.isStreaming())
                m_viewModel.sendMessage();
            // Return is consumed even while a reply streams, so it never inserts a line break in
            // the input.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AIChatView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    else if (event->type() == QEvent::PaletteChange)
        colourSendButton();
}

void AIChatView::colourSendButton()
{
    // The accent colour; the disabled button shows the palette's dimmed one.
    m_send->setIcon(AssistantLook::symbol(QStringLiteral("arrow-up-circle-fill"),
                                          palette().color(QPalette::Highlight)));
}

void AIChatView::retranslate()
{
    // The hint, the selection label, the placeholder and the tooltips are all set here, so a
    // language change only needs to call this.
    m_emptyText->setText(AppLanguage::pick(QStringLiteral("Kontekst: bieżąca notatka"),
                                           QStringLiteral("Context: current note")));
    m_selectionLabel->setText(
        AppLanguage::pick(QStringLiteral("Zaznaczenie:"), QStringLiteral("Selection:")));
    m_input->setPlaceholderText(AppLanguage::pick(QStringLiteral("Napisz wiadomość..."),
                                                  QStringLiteral("Type a message...")));
    m_send->setToolTip(AppLanguage::pick(QStringLiteral("Wyślij"), QStringLiteral("Send")));
    m_stop->setToolTip(AppLanguage::pick(QStringLiteral("Zatrzymaj"), QStringLiteral("Stop")));
}
