/*
 * Shows one AIMessage as a row: the assistant's avatar on the left or the user's on the right, and
 * a middle column holding the bubble, a busy indicator while the reply streams, and the Insert /
 * Replace / Copy buttons. setMessage compares the incoming message with the stored copy and calls
 * refresh only when something shown has changed. refresh picks how the text is formatted and sets
 * the bubble's alignment, tint and which parts are visible. The buttons always act on the stored
 * m_message.content. Language and palette changes re-run the texts, the icons and the bubble's
 * look.
 */
#include "Assistant/Views/AIChatMessageView.h"

#include "Assistant/AIEditorActions.h"
#include "Assistant/Formatting/InlineMarkdown.h"
#include "Assistant/Views/AssistantLook.h"
#include "Assistant/Views/ChatBubbleLabel.h"
#include "Assistant/Views/StreamingReplyLabel.h"
#include "Assistant/Views/WrappingRow.h"
#include "Base/AppLanguage.h"
#include "Base/Views/ScaledFont.h"
#include "Platform/Views/BundledIconLabel.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

// m_bubbleText is created with m_bubble as its parent, which works because m_bubble is declared,
// and so initialised, before it. m_column has no parent until it is added to the row layout at the
// end.
AIChatMessageView::AIChatMessageView(AIEditorActions *editor, QWidget *parent)
    : QFrame(parent)
    , m_editor(editor)
    , m_assistantAvatar(AssistantLook::symbolLabel(QStringLiteral("sparkles"), 14, this))
    , m_userAvatar(AssistantLook::symbolLabel(QStringLiteral("person-circle-fill"), 14, this))
    , m_bubble(new ChatBubbleLabel(this))
    , m_column(new QVBoxLayout)
    , m_bubbleText(new StreamingReplyLabel(m_bubble))
    , m_streaming(new QWidget(this))
    , m_streamingText(new QLabel(m_streaming))
    , m_actions(new QWidget(this))
    , m_insert(new QToolButton(m_actions))
    , m_replace(new QToolButton(m_actions))
    , m_copy(new QToolButton(m_actions))
{
    setObjectName(QStringLiteral("chatMessage"));
    // The row takes the list's width; its text wraps and its buttons fit in.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_bubble->setObjectName(QStringLiteral("bubble"));
    m_insert->setObjectName(QStringLiteral("insertButton"));
    m_replace->setObjectName(QStringLiteral("replaceButton"));
    m_copy->setObjectName(QStringLiteral("copyButton"));
    m_streaming->setObjectName(QStringLiteral("streamingIndicator"));

    m_assistantAvatar->setObjectName(QStringLiteral("assistantAvatar"));
    m_userAvatar->setObjectName(QStringLiteral("userAvatar"));
    // The assistant's avatar has a fixed colour; the user's takes a palette role instead.
    m_assistantAvatar->setColour(AssistantLook::purple());
    m_userAvatar->setRole(QPalette::PlaceholderText);
    for (BundledIconLabel *avatar : {m_assistantAvatar, m_userAvatar})
        avatar->setFixedSize(20, 20);

    m_bubble->setTextFormat(Qt::RichText);
    m_bubble->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    // The label does not open links itself; linkActivated is routed to AssistantLook::openLink
    // instead.
    m_bubble->setOpenExternalLinks(false);
    m_bubble->setContentsMargins(10, 6, 10, 6);
    ScaledFont::apply(m_bubble, 13);
    connect(m_bubble, &QLabel::linkActivated, this, &AssistantLook::openLink);

    auto *busy = new QProgressBar(m_streaming);
    // A range of 0 to 0 turns the bar into an endless busy animation with no progress value.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(40, 6);
    ScaledFont::apply(m_streamingText, 9);
    m_streamingText->setForegroundRole(QPalette::PlaceholderText);
    auto *streamingRow = new QHBoxLayout(m_streaming);
    streamingRow->setContentsMargins(0, 0, 0, 0);
    streamingRow->setSpacing(4);
    streamingRow->addWidget(busy);
    streamingRow->addWidget(m_streamingText);
    streamingRow->addStretch(1);

    // The buttons keep their whole labels: where the column is too narrow
    // for all three, the last ones go on a second row.
    auto *actionRow = new WrappingRow(m_actions, 6);
    for (QToolButton *button : {m_insert, m_replace, m_copy}) {
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(12, 12));
        button->setForegroundRole(QPalette::PlaceholderText);
        ScaledFont::apply(button, 11);
        actionRow->addWidget(button);
    }
    m_actions->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    colourSymbols();
    // Insert and Replace do nothing when the row was built without editor actions (null); Copy
    // needs no editor.
    connect(m_insert, &QToolButton::clicked, this, [this] {
        if (m_editor)
            m_editor->insertAtCursor(m_message.content);
    });
    connect(m_replace, &QToolButton::clicked, this, [this] {
        if (m_editor)
            m_editor->replaceSelection(m_message.content);
    });
    connect(m_copy, &QToolButton::clicked, this, [this] {
        // The clipboard takes ownership of the QMimeData, so it is not deleted here.
        auto *data = new QMimeData;
        data->setText(m_message.content);
        QGuiApplication::clipboard()->setMimeData(data);
    });

    m_column->setSpacing(4);
    // The bubble is as wide as its text, up to the column's width.
    m_column->addWidget(m_bubble, 0, Qt::AlignLeft);
    m_column->addWidget(m_streaming);
    m_column->addWidget(m_actions);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(8);
    row->addWidget(m_assistantAvatar, 0, Qt::AlignTop);
    // The column gets all the width left over; both avatars stay in the layout and refresh hides
    // whichever does not match the role, so a role that is neither user nor assistant shows no
    // avatar.
    row->addLayout(m_column, 1);
    row->addWidget(m_userAvatar, 0, Qt::AlignTop);
    retranslate();
}

// Only an empty message that is still streaming gets "...". Any role other than assistant falls to
// the escaped path, so "a<b\nc" becomes "a&lt;b<br>c".
QString AIChatMessageView::bubbleHtml(const AIMessage &message)
{
    if (message.content.isEmpty() && message.isStreaming)
        return QStringLiteral("...");
    if (message.role == AIMessage::Role::assistant)
        return InlineMarkdown::toHtml(message.content);
    // A user's text is never read as Markdown.
    QString plain = message.content.toHtmlEscaped();
    plain.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return plain;
}

qint64 AIChatMessageView::formattingWork() const
{
    return m_bubbleText->formattingWork();
}

// There are three outcomes: nothing changed, so it returns; only the selection flag changed, so
// only the Replace button is toggled; or the message changed, so it is stored and the whole row is
// redrawn.
void AIChatMessageView::setMessage(const AIMessage &message, bool hasSelection)
{
    // While a reply streams every chunk reaches every row; only the row
    // whose message changed redraws.
    const bool same = message.id == m_message.id && message.role == m_message.role &&
        message.content == m_message.content && message.isStreaming == m_message.isStreaming;
    if (same && hasSelection == m_hasSelection)
        return;
    if (same) {
        m_hasSelection = hasSelection;
        m_replace->setVisible(m_hasSelection);
        return;
    }
    m_message = message;
    m_hasSelection = hasSelection;
    refresh();
}

void AIChatMessageView::refresh()
{
    const bool isUser = m_message.role == AIMessage::Role::user;
    const bool isAssistant = m_message.role == AIMessage::Role::assistant;
    m_assistantAvatar->setVisible(isAssistant);
    m_userAvatar->setVisible(isUser);
    // A reply's text is formatted as it grows, without redoing its finished
    // lines for every chunk.
    if (isAssistant && !m_message.content.isEmpty())
        m_bubbleText->show(m_message.content, m_message.isStreaming);
    else
        m_bubbleText->showOther(bubbleHtml(m_message));
    m_column->setAlignment(m_bubble, isUser ? Qt::AlignRight : Qt::AlignLeft);
    // The tint is read from the current palette, so a palette change has to run refresh again.
    // User bubbles use the highlight colour at 15% opacity; all others use the placeholder colour
    // at 10%.
    const QColor accent = palette().color(QPalette::Highlight);
    QColor fill = isUser ? accent : palette().color(QPalette::PlaceholderText);
    fill.setAlphaF(isUser ? 0.15 : 0.10);
    const QString style = QStringLiteral("QLabel#bubble { background: rgba(%1,%2,%3,%4); "
                                         "border-radius: 10px; }")
                              .arg(fill.red())
                              .arg(fill.green())
                              .arg(fill.blue())
                              .arg(fill.alphaF());
    // Setting a style sheet restyles the label: only when the look changed.
    if (m_bubble->styleSheet() != style)
        m_bubble->setStyleSheet(style);
    m_streaming->setVisible(m_message.isStreaming);
    // The buttons appear only under a finished, non-empty assistant reply. Replace also needs a
    // selection in the editor, and its visibility is kept up to date even while its parent row is
    // hidden.
    m_actions->setVisible(!m_message.isStreaming && isAssistant && !m_message.content.isEmpty());
    m_replace->setVisible(m_hasSelection);
}

void AIChatMessageView::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    else if (event->type() == QEvent::PaletteChange) {
        // Both the button icons and the bubble's palette-derived style have to be rebuilt for the
        // new colours.
        colourSymbols();
        refresh();
    }
}

void AIChatMessageView::colourSymbols()
{
    // In the buttons' secondary colour, like their labels.
    const QColor secondary = AssistantLook::secondary(this);
    m_insert->setIcon(AssistantLook::symbol(QStringLiteral("text-insert"), secondary));
    m_replace->setIcon(
        AssistantLook::symbol(QStringLiteral("arrow-triangle-circlepath"), secondary));
    m_copy->setIcon(AssistantLook::symbol(QStringLiteral("doc-on-doc"), secondary));
}

void AIChatMessageView::retranslate()
{
    // Each text is given in both languages to AppLanguage::pick; this runs again on every
    // LanguageChange event.
    m_streamingText->setText(
        AppLanguage::pick(QStringLiteral("Generowanie..."), QStringLiteral("Generating...")));
    m_insert->setText(
        AppLanguage::pick(QStringLiteral("Wstaw w edytorze"), QStringLiteral("Insert in Editor")));
    m_replace->setText(AppLanguage::pick(QStringLiteral("Zastąp zaznaczenie"),
                                         QStringLiteral("Replace Selection")));
    m_copy->setText(AppLanguage::pick(QStringLiteral("Kopiuj"), QStringLiteral("Copy")));
}
