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
    m_more->setPopupMode(QToolButton::InstantPopup);
    m_more->setText(QStringLiteral("»"));
    m_more->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // "»" says there is more; the style's menu arrow would only crowd it.
    m_more->setStyleSheet(
        QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    m_more->resize(22, m_more->height());
    m_more->setToolTip(overflowHelp());
    m_more->setAccessibleName(overflowHelp());
    auto *menu = new QMenu(m_more);
    menu->setObjectName(QStringLiteral("overflowMenu"));
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        fillMenu(menu);
    });
    m_more->setMenu(menu);
    m_more->hide();

    updateOverflowButton();
}

// The row asks for little room: the columns around it decide its width.
QSize OverflowRow::sizeHint() const
{
    const QSize content = m_content->sizeHint();
    return {std::min(content.width(), 480), content.height()};
}

QSize OverflowRow::minimumSizeHint() const
{
    return {m_more->width(), m_content->minimumSizeHint().height()};
}

bool OverflowRow::outOfSight(const QWidget *widget) const
{
    const QRect place(widget->mapTo(m_scroll->viewport(), QPoint(0, 0)), widget->size());
    return !m_scroll->viewport()->rect().contains(place);
}

QList<QAbstractButton *> OverflowRow::buttonsOutOfSight() const
{
    QList<QAbstractButton *> buttons;
    for (QAbstractButton *button : m_content->findChildren<QAbstractButton *>()) {
        if (button->isVisibleTo(m_content) && outOfSight(button))
            buttons.append(button);
    }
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
        if (toolButton && toolButton->menu()) {
            QMenu *sub = menu->addMenu(button->icon(), entryText(button));
            sub->addActions(toolButton->menu()->actions());
            continue;
        }
        QAction *entry = menu->addAction(button->icon(), entryText(button));
        entry->setEnabled(button->isEnabled());
        entry->setCheckable(button->isCheckable());
        entry->setChecked(button->isChecked());
        const QPointer<QAbstractButton> target(button);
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
        if (!pixels.isNull())
            step = qAbs(pixels.x()) > qAbs(pixels.y()) ? pixels.x() : pixels.y();
        else
            step = (qAbs(angle.x()) > qAbs(angle.y()) ? angle.x() : angle.y()) * 40 / 120;
        bar->setValue(bar->value() - step);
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
    const int buttonWidth = overflows ? m_more->width() : 0;
    m_scroll->setGeometry(0, 0, std::max(width() - buttonWidth, 0), height());
    m_more->setGeometry(width() - m_more->width(), 0, m_more->width(), height());
    if (overflows != m_more->isVisibleTo(this))
        m_more->setVisible(overflows);
}
