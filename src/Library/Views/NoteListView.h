#pragma once

#include <QPointer>
#include <QWidget>

class AppState;
class NoteListController;
class NoteListViewModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QToolButton;
class AppNotifications;
class QAction;

// The notes list column: the search field, the note count and the sort
// picker, and the list of notes with its context menu and drag. Its
// selection is the application's selection, both ways. It only shows the
// controller's model and forwards what the user does.
class NoteListView : public QWidget
{
    Q_OBJECT
public:
    NoteListView(NoteListController &controller, AppState &appState,
                 AppNotifications &notifications, QWidget *parent = nullptr);

    QLineEdit *searchField() const { return m_search; }
    QLabel *countLabel() const { return m_count; }
    QComboBox *sortPicker() const { return m_sort; }
    QListView *listView() const { return m_list; }
    QToolButton *importButton() const { return m_importButton; }
    QToolButton *newNoteButton() const { return m_newButton; }

    // The context menu of the note in that row, built now.
    class QMenu *contextMenu(int row);

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void retranslate();
    void forgetSearchEdits();
    void updateCount();
    void showSelectionFromState();
    void showFromTop();
    void takeSelectionFromList();
    void showContextMenu(const QPoint &position);
    void showImportProgress(int done, int total);

    NoteListController &m_controller;
    NoteListViewModel &m_model;
    AppState &m_appState;
    AppNotifications &m_notifications;
    QLineEdit *m_search = nullptr;
    QLabel *m_count = nullptr;
    QComboBox *m_sort = nullptr;
    QListView *m_list = nullptr;
    QToolButton *m_importButton = nullptr;
    QToolButton *m_newButton = nullptr;
    QAction *m_importFiles = nullptr;
    QAction *m_importFolder = nullptr;
    QPointer<class QProgressDialog> m_progress;
    // Set while the list's selection is being made to match the state, so
    // the change does not travel back.
    bool m_syncingSelection = false;
};
