#pragma once

#include <QWidget>

class EditorViewModel;
class ThemeManager;
class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QToolButton;

// The strip above the editor's text that shows the model's notice, if any,
// with a button for each thing the user can do about it and, for a notice
// that waits for no choice, a button that closes it. Hidden while there is
// no notice; its texts follow the interface language and its colours the
// editor's theme. A click on its buttons leaves the keys where they were.
class EditorNoticeBar : public QWidget
{
    Q_OBJECT
public:
    EditorNoticeBar(EditorViewModel &model, ThemeManager &themes, QWidget *parent = nullptr);

signals:
    // One of the strip's buttons was used: the keys belong to the note's
    // text again (the button may be gone already).
    void actionTaken();

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void applyTheme();
    void configureButton(QAbstractButton *button);

    EditorViewModel &m_model;
    ThemeManager &m_themes;
    QLabel *m_text;
    QHBoxLayout *m_buttons;
    QToolButton *m_close;
};
