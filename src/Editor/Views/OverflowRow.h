#pragma once

#include <QList>
#include <QWidget>

class QAbstractButton;
class QMenu;
class QScrollArea;
class QToolButton;

// A row of controls that may be wider than its room. It keeps the row's
// order and cuts nothing for good: the mouse wheel (vertical or sideways)
// scrolls the row, and the controls out of sight are offered, in the row's
// order, in a menu behind a button at the row's end, which shows only while
// something does not fit. An entry does what its control does. The row's
// items (its direct children) are shown whole or not at all: one that
// would be cut at an end is left out of sight, and so in the menu.
class OverflowRow : public QWidget
{
    Q_OBJECT
public:
    // Takes over `content`, the row itself.
    explicit OverflowRow(QWidget *content, QWidget *parent = nullptr);

    QScrollArea *scrollArea() const { return m_scroll; }
    QToolButton *overflowButton() const { return m_more; }
    // The row's buttons not wholly in sight, in the row's order.
    QList<QAbstractButton *> buttonsOutOfSight() const;
    // The overflow menu as it is when opened now.
    void fillMenu(QMenu *menu) const;
    // The part of the scroll area's viewport where items show, in its
    // coordinates.
    QRect shownPart() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateOverflowButton();
    bool outOfSight(const QWidget *widget) const;
    void hideCutItems();
    QWidget *itemOf(const QWidget *widget) const;
    QRect placeOf(const QWidget *widget) const;

    QWidget *m_content;
    QScrollArea *m_scroll;
    QToolButton *m_more;
};
