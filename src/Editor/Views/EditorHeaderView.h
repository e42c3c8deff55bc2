#pragma once

#include <QHash>
#include <QIcon>
#include <QWidget>

class AppNotifications;
class AppState;
class EditorViewModel;
class QHBoxLayout;

// The row of controls above the editor: the formatting groups, the editor
// mode picker, the open note's status and word count with its own buttons,
// and the assistant, reader, e-mail and export buttons. It keeps no state
// but its drawn symbols: it is built again from the editor model and the
// application state whenever they change, and on a change of language.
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
    // A symbol in a colour, and in the palette's text colour.
    QIcon tinted(const QString &symbol, const QColor &color);
    QIcon plain(const QString &symbol);

    EditorViewModel &m_model;
    AppState &m_appState;
    AppNotifications &m_notifications;
    QHBoxLayout *m_row;
    bool m_rebuildPending = false;
    // The header is built again for every note shown; drawing its symbols
    // from their SVG each time was a noticeable part of switching notes. The
    // few symbol and colour pairs it uses are drawn once, bounded.
    QHash<QString, QIcon> m_drawnIcons;
};
