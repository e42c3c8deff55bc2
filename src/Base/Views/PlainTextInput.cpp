/*
 * A QPlainTextEdit that ignores paste and drop data offering no formats, and passes any other data
 * to the base class.
 */
#include "Base/Views/PlainTextInput.h"

#include <QMimeData>

PlainTextInput::PlainTextInput(QWidget *parent)
    : QPlainTextEdit(parent)
{
}

void PlainTextInput::insertFromMimeData(const QMimeData *source)
{
    // Nothing offered, nothing to insert.
    if (!source || source->formats().isEmpty())
        return;
    QPlainTextEdit::insertFromMimeData(source);
}
