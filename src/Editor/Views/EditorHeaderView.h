#pragma once

#include <QWidget>

class AppNotifications;
class AppState;
class EditorViewModel;
class QHBoxLayout;

// The row of controls above the editor: the formatting groups, the editor
// mode picker, the open note's status and word count with its own buttons,
// and the assistant, reader, e-mail and export buttons. It keeps no state:
// it is built again from the editor model and the application state
// whenever they change, and on a change of language.
class EditorHeaderView : public QWidget
{
    Q_OBJECT
public:
    EditorHeaderView(EditorViewModel &model, AppState &appState, AppNotifications &notifications,
                     QWidget *parent = nullptr);

signals:
    void readerRequested();
    void emailRequested();
    void revealRequested(const QString &path);

protected:
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    void scheduleRebuild();
    void addFormattingGroups();
    void addModePicker();
    void addNoteItems();
    void addRightButtons();
    void addDivider();

    EditorViewModel &m_model;
    AppState &m_appState;
    AppNotifications &m_notifications;
    QHBoxLayout *m_row;
    bool m_rebuildPending = false;
};
