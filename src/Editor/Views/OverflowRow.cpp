/*
 * Fits a row of controls into less width than it needs. The content sits in a scroll area with no
 * scroll bars: the wheel, caught by an event filter, scrolls it sideways, and a mask on the
 * viewport hides any direct child that would be cut at either edge. When the content's minimum
 * width exceeds the row's, the scroll area narrows and a "»" button at the right end opens a menu,
 * built fresh at each click, of the buttons and named labels out of sight, in their left-to-right
 * order. Layout changes of the content, resizes and scrolling each redo the button's place and the
 * mask.
 */
#include "Editor/Views/OverflowRow.h"

#include "Base/AppLanguage.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

namespace {

QString overflowHelp()
{
    return AppLanguage::pick(QStringLiteral("Więcej"), QStringLiteral("More"));
}

// What an entry calls a control: its tooltip, else its accessible name.
QString entryText(const QWidget *widget)
{
    // The accessible name is used first; the tooltip only when that name is empty.
    QString text = widget->accessibleName();
    if (text.isEmpty())
        text = widget->toolTip();
    return text;
}

} // namespace

OverflowRow::OverflowRow(QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_content(content)
    , m_scroll(new QScrollArea(this))
    , m_more(new QToolButton(this))
{
    m_scroll->setObjectName(QStringLiteral("overflowRowScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // With both bars off, the event filter's wheel handling and the bar's value are the only ways
    // the row scrolls.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setBackgroundRole(QPalette::Window);
    m_scroll->setWidget(content);
    m_scroll->viewport()->installEventFilter(this);
    content->installEventFilter(this);

    m_more->setObjectName(QStringLiteral("overflowButton"));
    m_more->setAutoRaise(true);
    m_more->setFocusPolicy(Qt::NoFocus);
    // "»" says there is more; the menu opens on a click without a menu of
    // the button's own, whose arrow would only crowd it. No style sheet
    // either: a styled button keeps the palette it had and stays dark on
    // the dark look.
    m_more->setText(QStringLiteral("»"));
    m_more->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_more->resize(22, m_more->height());
    m_more->setToolTip(overflowHelp());
    m_more->setAccessibleName(overflowHelp());
    connect(m_more, &QToolButton::clicked, this, [this] {
        auto *menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("overflowMenu"));
        // A new menu is built at each click and deleted once closed, so it never shows stale
        // entries.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        fillMenu(menu);
        menu->popup(m_more->mapToGlobal(QPoint(0, m_more->height())));
    });
    m_more->hide();
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &OverflowRow::hideCutItems);

    updateOverflowButton();
}

// The row asks for little room: the columns around it decide its width.
QSize OverflowRow::sizeHint() const
{
    const QSize content = m_content->sizeHint();
    // Capped at 480 pixels so a long row does not push its columns wide.
    return {std::min(content.width(), 480), content.height()};
}

QSize OverflowRow::minimumSizeHint() const
{
    // The row may shrink to the overflow button alone.
    return {m_more->width(), m_content->minimumSizeHint().height()};
}

QWidget *OverflowRow::itemOf(const QWidget *widget) const
{
    QWidget *item = const_cast<QWidget *>(widget);
    // Walks up to the direct child of the content; a widget outside the content, or the content
    // itself, gives null.
    while (item && item->parentWidget() != m_content)
        item = item->parentWidget();
    return item;
}

QRect OverflowRow::placeOf(const QWidget *widget) const
{
    return {widget->mapTo(m_scroll->viewport(), QPoint(0, 0)), widget->size()};
}

QRect OverflowRow::shownPart() const
{
    // The viewport less any item it cuts at either end: each item (a
    // control, a group of buttons, a status) is shown whole or not at all.
    const QRect viewport = m_scroll->viewport()->rect();
    int left = viewport.left();
    int right = viewport.right() + 1;
    for (QObject *child : m_content->children()) {
        auto *item = qobject_cast<QWidget *>(child);
        if (!item || !item->isVisibleTo(m_content))
            continue;
        const QRect place = placeOf(item);
        const int end = place.left() + place.width();
        // The right edge is exclusive. Example: a viewport 200 wide and an item at 180, 40 wide,
        // ends at 220, so right becomes 180; an item at -10, 30 wide, sets left to 20.
        if (place.left() < right && end > right)
            right = place.left();
        if (place.left() < left && end > left)
            left = end;
    }
    // Clamped to zero so an item wider than the viewport gives an empty rect rather than a
    // negative one.
    return {left, viewport.top(), std::max(right - left, 0), viewport.height()};
}

bool OverflowRow::outOfSight(const QWidget *widget) const
{
    const QWidget *item = itemOf(widget);
    // A button inside a group counts as out of sight whenever its whole group is.
    return !shownPart().contains(placeOf(item ? item : widget));
}

void OverflowRow::hideCutItems()
{
    QWidget *viewport = m_scroll->viewport();
    const QRect shown = shownPart();
    if (shown == viewport->rect())
        viewport->clearMask();
    else
        viewport->setMask(shown.isEmpty() ? QRegion(0, 0, 1, 1) : QRegion(shown));
}

QList<QAbstractButton *> OverflowRow::buttonsOutOfSight() const
{
    QList<QAbstractButton *> buttons;
    // findChildren searches all depths, so buttons nested in groups are found too.
    for (QAbstractButton *button : m_content->findChildren<QAbstractButton *>()) {
        if (button->isVisibleTo(m_content) && outOfSight(button))
            buttons.append(button);
    }
    // Stable, so buttons at the same x keep the order findChildren gave them.
    std::stable_sort(
        buttons.begin(), buttons.end(), [this](const QAbstractButton *a, const QAbstractButton *b) {
            return a->mapTo(m_content, QPoint(0, 0)).x() < b->mapTo(m_content, QPoint(0, 0)).x();
        });
    return buttons;
}

void OverflowRow::fillMenu(QMenu *menu) const
{
    // Controls and the named texts (a note's status, its word count) in the
    // row's order; texts are shown, not chosen.
    QList<QWidget *> items;
    for (QAbstractButton *button : buttonsOutOfSight())
        items.append(button);
    // Only labels with an object name and some text are offered; unnamed ones are taken as
    // decoration.
    for (QLabel *label : m_content->findChildren<QLabel *>()) {
        if (!label->objectName().isEmpty() && !label->text().isEmpty() &&
            label->isVisibleTo(m_content) && outOfSight(label))
            items.append(label);
    }
    std::stable_sort(items.begin(), items.end(), [this](const QWidget *a, const QWidget *b) {
        return a->mapTo(m_content, QPoint(0, 0)).x() < b->mapTo(m_content, QPoint(0, 0)).x();
    });
    for (QWidget *item : std::as_const(items)) {
        if (auto *label = qobject_cast<QLabel *>(item)) {
            QAction *entry = menu->addAction(label->text());
            entry->setEnabled(false);
            continue;
        }
        auto *button = static_cast<QAbstractButton *>(item);
        auto *toolButton = qobject_cast<QToolButton *>(button);
        // A tool button with a menu becomes a submenu holding that menu's own actions, so choosing
        // one acts as in the button's menu.
        if (toolButton && toolButton->menu()) {
            QMenu *sub = menu->addMenu(button->icon(), entryText(button));
            sub->addActions(toolButton->menu()->actions());
            continue;
        }
        QAction *entry = menu->addAction(button->icon(), entryText(button));
        // The entry copies the button's state at the moment the menu opens; it is not updated
        // while open.
        entry->setEnabled(button->isEnabled());
        entry->setCheckable(button->isCheckable());
        entry->setChecked(button->isChecked());
        const QPointer<QAbstractButton> target(button);
        // The QPointer and the button as context both guard against a button deleted while the
        // menu is open.
        connect(entry, &QAction::triggered, button, [target] {
            if (target)
                target->click();
        });
    }
}

bool OverflowRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        // The row scrolls sideways only: either wheel direction moves it.
        const auto *wheel = static_cast<QWheelEvent *>(event);
        QScrollBar *bar = m_scroll->horizontalScrollBar();
        const QPoint pixels = wheel->pixelDelta();
        const QPoint angle = wheel->angleDelta();
        int step = 0;
        // Pixel deltas (touchpads) are used as they are; the larger of the two axes decides, so
        // either direction scrolls.
        if (!pixels.isNull())
            step = qAbs(pixels.x()) > qAbs(pixels.y()) ? pixels.x() : pixels.y();
        else
            step = (qAbs(angle.x()) > qAbs(angle.y()) ? angle.x() : angle.y()) * 40 / 120;
        bar->setValue(bar->value() - step);
        // The wheel event is consumed so the scroll area does not handle it as well.
        return true;
    }
    if (watched == m_content &&
        (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize ||
         event->type() == QEvent::ChildRemoved))
        updateOverflowButton();
    return QWidget::eventFilter(watched, event);
}

void OverflowRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateOverflowButton();
}

void OverflowRow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_more->setToolTip(overflowHelp());
        m_more->setAccessibleName(overflowHelp());
    }
    QWidget::changeEvent(event);
}

void OverflowRow::updateOverflowButton()
{
    // Placed by hand: the button's place must follow at once, also while
    // the window is resized in big steps.
    const bool overflows = m_content->minimumSizeHint().width() > width();
    // The button's width is taken off the scroll area only while the content overflows.
    const int buttonWidth = overflows ? m_more->width() : 0;
    m_scroll->setGeometry(0, 0, std::max(width() - buttonWidth, 0), height());
    // The button is always placed at the right end, also while hidden, so it is in place the
    // moment it shows.
    m_more->setGeometry(width() - m_more->width(), 0, m_more->width(), height());
    if (overflows != m_more->isVisibleTo(this))
        m_more->setVisible(overflows);
    // The scroll area's new width changes which items are cut, so the mask is redone last.
    hideCutItems();
}
