/*
 * Setters for the shared window state. Each one stores its value through ChangeOnly::assign and
 * emits its own signal only when assign reports a change, so writing the current value again emits
 * nothing.
 */
#include "State/AppState.h"

#include "Base/ChangeOnly.h"

using ChangeOnly::assign;

AppState::AppState(QObject *parent)
    : QObject(parent)
{
}

void AppState::setSelectedNoteID(const QUuid &id)
{
    if (assign(m_selectedNoteID, id))
        emit selectedNoteIDChanged();
}

void AppState::setSidebarFilter(const SidebarFilter &filter)
{
    if (assign(m_sidebarFilter, filter))
        emit sidebarFilterChanged();
}

void AppState::setEditorMode(EditorMode mode)
{
    if (assign(m_editorMode, mode))
        emit editorModeChanged();
}

void AppState::setSortOption(SortOption option)
{
    if (assign(m_sortOption, option))
        emit sortOptionChanged();
}

void AppState::setSearchQuery(const QString &query)
{
    if (assign(m_searchQuery, query))
        emit searchQueryChanged();
}

void AppState::setSearchActive(bool active)
{
    if (assign(m_isSearchActive, active))
        emit isSearchActiveChanged();
}

void AppState::setExportSheetPresented(bool presented)
{
    if (assign(m_isExportSheetPresented, presented))
        emit isExportSheetPresentedChanged();
}

void AppState::setAIAssistantVisible(bool visible)
{
    if (assign(m_isAIAssistantVisible, visible))
        emit isAIAssistantVisibleChanged();
}

void AppState::setComposingEmail(bool composing)
{
    if (assign(m_isComposingEmail, composing))
        emit isComposingEmailChanged();
}

void AppState::setSelectedNote(const std::optional<Note> &note)
{
    const bool changed = assign(m_selectedNote, note);
    // The identifier follows before anyone hears of the new note, so an
    // observer of selectedNote already reads the matching identifier.
    setSelectedNoteID(m_selectedNote ? m_selectedNote->id : QUuid());
    // Example: after setSelectedNoteID(X) while note N is selected, setSelectedNote(N) emits only
    // selectedNoteIDChanged, which restores N's identifier. setSelectedNote(std::nullopt) sets the
    // identifier to a null QUuid.
    if (changed)
        emit selectedNoteChanged();
}
