#pragma once

#include "Assistant/AIMessage.h"

#include <QFrame>

class AIEditorActions;
class ChatBubbleLabel;
class QLabel;
class QVBoxLayout;
class StreamingReplyLabel;
class BundledIconLabel;
class QToolButton;
class QWidget;

// One chat message as a bubble with its avatar; under a finished assistant
// reply the buttons that insert it, put it in place of the selection or
// copy it. A reply's inline Markdown is shown as styling, its links open
// outside only for http, https and mailto.
class AIChatMessageView : public QFrame
{
    Q_OBJECT
public:
    AIChatMessageView(AIEditorActions *editor, QWidget *parent = nullptr);

    void setMessage(const AIMessage &message, bool hasSelection);
    const AIMessage &message() const { return m_message; }

    // The text the bubble shows: "..." while a reply waits for its first
    // chunk, the reply's inline Markdown as HTML, or a user's text as typed
    // (escaped).
    static QString bubbleHtml(const AIMessage &message);
    // Steps spent formatting this row's replies; tests compare how they grow.
    qint64 formattingWork() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void refresh();
    void colourSymbols();

    AIEditorActions *m_editor;
    AIMessage m_message;
    bool m_hasSelection = false;
    BundledIconLabel *m_assistantAvatar;
    BundledIconLabel *m_userAvatar;
    ChatBubbleLabel *m_bubble;
    QVBoxLayout *m_column;
    StreamingReplyLabel *m_bubbleText;
    QWidget *m_streaming;
    QLabel *m_streamingText;
    QWidget *m_actions;
    QToolButton *m_insert;
    QToolButton *m_replace;
    QToolButton *m_copy;
};
