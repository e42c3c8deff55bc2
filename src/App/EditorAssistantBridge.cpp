/*
 * Links the editor view model to the assistant view model. Editor signals forward the note's
 * content and title to the assistant only while AppState shows the assistant panel, while the
 * selection is forwarded every time it changes. When the panel becomes visible, panelAppeared
 * pushes content, title and selection afresh and refreshes the provider. The four AIEditorActions
 * overrides pass assistant results to EditorScreenRules::applyAssistantResult and differ only in
 * the insertion mode.
 */
#include "App/EditorAssistantBridge.h"

#include "Assistant/AIAssistantViewModel.h"
#include "Editor/EditorScreenRules.h"
#include "Editor/EditorViewModel.h"
#include "State/AppState.h"

EditorAssistantBridge::EditorAssistantBridge(EditorViewModel &editor,
                                             AIAssistantViewModel &assistant, AppState &appState,
                                             QObject *parent)
    : QObject(parent)
    , m_editor(editor)
    , m_assistant(assistant)
    , m_appState(appState)
{
    // Each connection uses this object as context, so it ends when the bridge is destroyed.
    connect(&editor, &EditorViewModel::contentChanged, this, [this] {
        if (m_appState.isAIAssistantVisible())
            m_assistant.setNoteContent(m_editor.content());
    });
    connect(&editor, &EditorViewModel::noteChanged, this, [this] {
        if (m_appState.isAIAssistantVisible())
            m_assistant.setNoteTitle(noteTitle());
    });
    // Unlike content and title, the selection is forwarded whether or not the panel is visible.
    connect(&editor, &EditorViewModel::selectionChanged, this,
            [this] { m_assistant.setSelectedText(m_editor.selectedText()); });
    // Only a change to visible triggers the refresh; hiding the panel does nothing.
    connect(&appState, &AppState::isAIAssistantVisibleChanged, this, [this] {
        if (m_appState.isAIAssistantVisible())
            panelAppeared();
    });
}

QString EditorAssistantBridge::noteTitle() const
{
    // With no open note the title is an empty string.
    return m_editor.note() ? m_editor.note()->title : QString();
}

void EditorAssistantBridge::panelAppeared()
{
    m_assistant.setNoteContent(m_editor.content());
    m_assistant.setNoteTitle(noteTitle());
    // The provider is refreshed each time the panel appears, after content and title and before
    // the selection are handed over.
    m_assistant.refreshProvider();
    m_assistant.setSelectedText(m_editor.selectedText());
}

void EditorAssistantBridge::insertAtCursor(const QString &text)
{
    EditorScreenRules::applyAssistantResult(m_editor,
                                            EditorScreenRules::AssistantInsertion::atCursor, text);
}

void EditorAssistantBridge::replaceSelection(const QString &text)
{
    EditorScreenRules::applyAssistantResult(
        m_editor, EditorScreenRules::AssistantInsertion::replaceSelection, text);
}

void EditorAssistantBridge::replaceDocument(const QString &text)
{
    EditorScreenRules::applyAssistantResult(
        m_editor, EditorScreenRules::AssistantInsertion::replaceDocument, text);
}

void EditorAssistantBridge::insertAtTop(const QString &text)
{
    EditorScreenRules::applyAssistantResult(m_editor, EditorScreenRules::AssistantInsertion::atTop,
                                            text);
}
