#pragma once

#include <QWidget>

class EditorViewModel;
class QHBoxLayout;
class QLabel;
class QToolButton;

// The strip above the editor's text that shows the model's notice, if any,
// with a button for each thing the user can do about it and, for a notice
// that waits for no choice, a button that closes it. Hidden while there is
// no notice; its texts follow the interface language.
class EditorNoticeBar : public QWidget
{
    Q_OBJECT
public:
    explicit EditorNoticeBar(EditorViewModel &model, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();

    EditorViewModel &m_model;
    QLabel *m_text;
    QHBoxLayout *m_buttons;
    QToolButton *m_close;
};
