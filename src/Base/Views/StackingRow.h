#pragma once

#include <QWidget>

class QBoxLayout;

// A row of controls side by side while it is wide enough for all of them
// at their minimums, and one under another when it is not (a narrow column
// on a small screen): no control is ever drawn narrower than it needs, so
// none is cut. It asks only for the width of its widest control, so the
// column holding it may narrow that far.
class StackingRow : public QWidget
{
    Q_OBJECT
public:
    explicit StackingRow(QWidget *parent = nullptr);

    // Margins, spacing and items are set here as in any box layout; its
    // direction is the row's to choose.
    QBoxLayout *row() const { return m_row; }
    bool isStacked() const;

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // What the controls shown need side by side, and the widest of them.
    int sideBySideWidth() const;
    int widestWidth() const;

    QBoxLayout *m_row;
};
