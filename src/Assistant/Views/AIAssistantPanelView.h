#pragma once

#include <QWidget>

class AIAssistantViewModel;
class AIChatView;
class AIEditorActions;
class AIQuickActionsView;
class QButtonGroup;
class QComboBox;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;

// The assistant's side panel beside the editor: title with clear and close,
// the Chat / Quick Actions tabs, the service and model pickers with a mark
// for each service that has a key, the error banner, and the tab's content,
// or a note that sends the user to the settings when the chosen service has
// no key. It keeps no state: everything comes from the view model, and
// results reach the note only through the editor actions.
class AIAssistantPanelView : public QWidget
{
    Q_OBJECT
public:
    AIAssistantPanelView(AIAssistantViewModel &viewModel, AIEditorActions *editor,
                         QWidget *parent = nullptr);

signals:
    // The close button: the host hides the panel.
    void closeRequested();
    // "Open Settings": the host shows the settings window.
    void openSettingsRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    void showState();
    void showPickers();
    void retranslate();
    void colourSymbols();

    AIAssistantViewModel &m_viewModel;
    QLabel *m_title;
    QToolButton *m_clear;
    QToolButton *m_close;
    QButtonGroup *m_tabs;
    QToolButton *m_chatTab;
    QToolButton *m_actionsTab;
    QComboBox *m_provider;
    QComboBox *m_model;
    QWidget *m_keyHint;
    QLabel *m_keyHintText;
    QToolButton *m_keyHintButton;
    QWidget *m_banner;
    QLabel *m_bannerText;
    QToolButton *m_bannerDismiss;
    QStackedWidget *m_content;
    QScrollArea *m_placeholderPage;
    QWidget *m_placeholder;
    QLabel *m_placeholderText;
    QToolButton *m_placeholderButton;
    AIChatView *m_chat;
    AIQuickActionsView *m_actions;
};
