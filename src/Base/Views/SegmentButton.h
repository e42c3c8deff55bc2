#pragma once

#include <QToolButton>

// One segment of a segmented control of text choices: the chosen one filled
// with the palette's selection colour and its text in the selection's text
// colour, the others on the field colour with a thin frame. Drawn from the
// palette of the moment, so the choice reads at a glance in the light and
// the dark look alike, also after a switch between them.
class SegmentButton : public QToolButton
{
    Q_OBJECT
public:
    explicit SegmentButton(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
