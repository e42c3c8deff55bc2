#pragma once

#include <QPushButton>

// The folder tree's "New Folder" control: a plus and the label in the
// palette's caption colour, drawn at every paint from the palette of the
// moment, so it follows a switch of look like the rows around it.
class NewFolderButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Where the plus and the label go, in the button's coordinates.
    QRect iconRect() const;
    QRect textRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr int padding = 4;
    static constexpr int spacing = 6;
    int iconSize() const { return fontMetrics().height() - 2; }
};
