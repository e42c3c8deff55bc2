/*
 * Every action comes down to replace, which selects start to end on the document, inserts the text
 * inside one edit block so a single undo takes it back, then makes that cursor the edit's own,
 * leaving the caret after the text.
 */
#include "Assistant/Views/TextEditEditorActions.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

TextEditEditorActions::TextEditEditorActions(QTextEdit *textEdit)
    : m_textEdit(textEdit)
{
}

void TextEditEditorActions::replace(int start, int end, const QString &text)
{
    if (!m_textEdit)
        return;
    QTextCursor cursor(m_textEdit->document());
    cursor.beginEditBlock();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.insertText(text);
    cursor.endEditBlock();
    m_textEdit->setTextCursor(cursor);
}

void TextEditEditorActions::insertAtCursor(const QString &text)
{
    if (!m_textEdit)
        return;
    // With a selection, the text goes in front of it rather than replacing it.
    const int start = m_textEdit->textCursor().selectionStart();
    replace(start, start, text);
}

void TextEditEditorActions::replaceSelection(const QString &text)
{
    if (!m_textEdit)
        return;
    const QTextCursor selection = m_textEdit->textCursor();
    replace(selection.selectionStart(), selection.selectionEnd(), text);
}

void TextEditEditorActions::replaceDocument(const QString &text)
{
    if (!m_textEdit)
        return;
    // characterCount includes the final paragraph separator, which no cursor can select, hence the
    // minus one; an empty document gives 0 to 0.
    replace(0, m_textEdit->document()->characterCount() - 1, text);
}

void TextEditEditorActions::insertAtTop(const QString &text)
{
    replace(0, 0, text + QStringLiteral("\n\n"));
}
