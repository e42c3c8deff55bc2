#pragma once

#include "Assistant/AIEditorActions.h"

#include <QObject>

class AIAssistantViewModel;
class AppState;
class EditorViewModel;

// Where the editor and the writing assistant meet: the assistant learns the
// open note's text, title and selection (the text and title only while its
// panel is shown, all three afresh each time the panel appears, with the
// provider rebuilt from the stored key), and its results go into the
// editor's text view as single undoable edits. A "bridge", not a
// controller: the editor and the assistant stand side by side and may not
// know each other, so the application joins them here.
class EditorAssistantBridge : public QObject, public AIEditorActions
{
    Q_OBJECT
public:
    EditorAssistantBridge(EditorViewModel &editor, AIAssistantViewModel &assistant,
                          AppState &appState, QObject *parent = nullptr);

    void insertAtCursor(const QString &text) override;
    void replaceSelection(const QString &text) override;
    void replaceDocument(const QString &text) override;
    void insertAtTop(const QString &text) override;

    // Hands the assistant the note as it is now (the panel was shown).
    void panelAppeared();

private:
    QString noteTitle() const;

    EditorViewModel &m_editor;
    AIAssistantViewModel &m_assistant;
    AppState &m_appState;
};
