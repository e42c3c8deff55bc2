#pragma once

#include <QPlainTextEdit>

// A plain-text field that pastes and takes drops safely. Qt's own text
// control reads the first format of pasted data without asking whether
// there is one, and an empty clipboard on X offers none: Ctrl+V there
// would bring the program down.
class PlainTextInput : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit PlainTextInput(QWidget *parent = nullptr);

protected:
    void insertFromMimeData(const QMimeData *source) override;
};
