#pragma once

#include "Store/Model/EditorMode.h"
#include "Store/Model/Note.h"
#include "Store/Model/SidebarFilter.h"
#include "Store/Model/SortOption.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

// What the user currently looks at and does in the main window: the
// selection, the sidebar filter, the editor mode, the sort order, the search
// text, three presentation flags, and whether a note is being handed to the
// mail program. One instance lives as long as the
// application; the menus, the sidebar, the notes list and the editor share
// it. Each setter tells its field's observers only when the value really
// changed, synchronously, on the main thread.
//
// selectedNote and selectedNoteID are kept in step one way: every assignment
// of selectedNote sets selectedNoteID to its identifier (or none); assigning
// selectedNoteID alone leaves selectedNote as it is.
class AppState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(
        bool isSearchActive READ isSearchActive WRITE setSearchActive NOTIFY isSearchActiveChanged)
    Q_PROPERTY(bool isExportSheetPresented READ isExportSheetPresented WRITE setExportSheetPresented
                   NOTIFY isExportSheetPresentedChanged)
    Q_PROPERTY(bool isAIAssistantVisible READ isAIAssistantVisible WRITE setAIAssistantVisible
                   NOTIFY isAIAssistantVisibleChanged)
    Q_PROPERTY(bool isComposingEmail READ isComposingEmail WRITE setComposingEmail NOTIFY
                   isComposingEmailChanged)
public:
    explicit AppState(QObject *parent = nullptr);

    // Null while no note is selected.
    QUuid selectedNoteID() const { return m_selectedNoteID; }
    void setSelectedNoteID(const QUuid &id);

    const SidebarFilter &sidebarFilter() const { return m_sidebarFilter; }
    // A tag or folder filter with the same identifier but another name is
    // stored without telling anyone.
    void setSidebarFilter(const SidebarFilter &filter);

    EditorMode editorMode() const { return m_editorMode; }
    void setEditorMode(EditorMode mode);

    SortOption sortOption() const { return m_sortOption; }
    void setSortOption(SortOption option);

    QString searchQuery() const { return m_searchQuery; }
    void setSearchQuery(const QString &query);

    bool isSearchActive() const { return m_isSearchActive; }
    void setSearchActive(bool active);

    bool isExportSheetPresented() const { return m_isExportSheetPresented; }
    void setExportSheetPresented(bool presented);

    bool isAIAssistantVisible() const { return m_isAIAssistantVisible; }
    void setAIAssistantVisible(bool visible);

    // Set from the moment "Send as Email" is chosen until the mail program
    // answered: the command waits meanwhile.
    bool isComposingEmail() const { return m_isComposingEmail; }
    void setComposingEmail(bool composing);

    const std::optional<Note> &selectedNote() const { return m_selectedNote; }
    void setSelectedNote(const std::optional<Note> &note);

signals:
    void selectedNoteIDChanged();
    void sidebarFilterChanged();
    void editorModeChanged();
    void sortOptionChanged();
    void searchQueryChanged();
    void isSearchActiveChanged();
    void isExportSheetPresentedChanged();
    void isAIAssistantVisibleChanged();
    void isComposingEmailChanged();
    void selectedNoteChanged();

private:
    QUuid m_selectedNoteID;
    SidebarFilter m_sidebarFilter;
    EditorMode m_editorMode = EditorMode::split;
    SortOption m_sortOption = SortOption::modifiedDate;
    QString m_searchQuery;
    bool m_isSearchActive = false;
    bool m_isExportSheetPresented = false;
    bool m_isAIAssistantVisible = false;
    bool m_isComposingEmail = false;
    std::optional<Note> m_selectedNote;
};
