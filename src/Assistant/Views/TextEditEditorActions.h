#pragma once

#include "Assistant/AIEditorActions.h"

#include <QPointer>

class QTextEdit;

// The assistant's editor actions on a text edit, each one undo step. While
// no text edit is set, or after it is gone, every action does nothing.
class TextEditEditorActions : public AIEditorActions
{
public:
    explicit TextEditEditorActions(QTextEdit *textEdit = nullptr);

    void setTextEdit(QTextEdit *textEdit) { m_textEdit = textEdit; }

    void insertAtCursor(const QString &text) override;
    void replaceSelection(const QString &text) override;
    void replaceDocument(const QString &text) override;
    void insertAtTop(const QString &text) override;

private:
    void replace(int start, int end, const QString &text);

    QPointer<QTextEdit> m_textEdit;
};
