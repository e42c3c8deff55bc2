#pragma once

#include <QWidget>

class AIAssistantViewModel;
class AIChatMessageView;
class AIEditorActions;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// The chat tab: the conversation, a bar naming the selection the chat is
// about, and the input with its send button, which turns into a stop
// button while a reply streams. Return sends unless Shift is held.
class AIChatView : public QWidget
{
    Q_OBJECT
public:
    AIChatView(AIAssistantViewModel &viewModel, AIEditorActions *editor, QWidget *parent = nullptr);

    // The first 60 grapheme clusters of the selection, and "…" after them
    // when there is more.
    static QString selectionPreview(const QString &selection);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showMessages();
    void showSelection();
    void showInputState();
    void retranslate();
    void colourSendButton();

    AIAssistantViewModel &m_viewModel;
    AIEditorActions *m_editor;
    QScrollArea *m_scroll;
    QVBoxLayout *m_list;
    QWidget *m_emptyHint;
    QLabel *m_emptyText;
    QList<AIChatMessageView *> m_rows;
    QString m_lastContent;
    QWidget *m_selectionBar;
    QLabel *m_selectionLabel;
    QLabel *m_selectionPreview;
    QPlainTextEdit *m_input;
    QToolButton *m_send;
    QToolButton *m_stop;
};
