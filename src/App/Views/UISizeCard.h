#pragma once

#include "Base/UISize.h"

#include <QAbstractButton>

// One choice of interface size: a miniature window whose sample letters and
// lines grow with the size, and the size's name under it. Clicking it (or
// pressing Space on it) emits clicked(); the owner decides the selection.
class UISizeCard : public QAbstractButton
{
    Q_OBJECT
public:
    explicit UISizeCard(UISize::Size size, QWidget *parent = nullptr);

    UISize::Size size() const { return m_size; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // The caption in the current interface language.
    void refreshText();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    UISize::Size m_size;
    bool m_selected = false;
};
