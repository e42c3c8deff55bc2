#include "Base/Views/WindowFitter.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// A title bar and thin borders, as most window managers draw them, for a
// window not yet framed when no other window shows the real frame.
constexpr QMargins estimatedFrame(4, 32, 4, 4);

QMargins frameOf(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    if (handle && !handle->frameMargins().isNull())
        return handle->frameMargins();
    for (const QWindow *other : QGuiApplication::topLevelWindows()) {
        if (other->isVisible() && other->type() != Qt::Popup && other->type() != Qt::ToolTip &&
            !other->frameMargins().isNull())
            return other->frameMargins();
    }
    return estimatedFrame;
}

QRect availableFor(const QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

bool isFramedWindow(const QWidget *widget)
{
    if (!widget->isWindow())
        return false;
    switch (widget->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
        return true;
    default:
        return false;
    }
}

} // namespace

WindowFitter::WindowFitter(QObject *parent)
    : QObject(parent)
{
}

QSize WindowFitter::room(const QWidget *window)
{
    const QRect available = availableFor(window);
    if (available.isEmpty())
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QMargins frame = frameOf(window);
    return QSize(std::max(available.width() - frame.left() - frame.right(), 1),
                 std::max(available.height() - frame.top() - frame.bottom(), 1));
}

QRect WindowFitter::fitted(const QRect &client, const QMargins &frame, const QRect &available)
{
    const QRect inner = available.marginsRemoved(frame);
    const QSize size = client.size().boundedTo(inner.size());
    const int x = std::clamp(client.x(), inner.left(),
                             std::max(inner.left(), inner.right() + 1 - size.width()));
    const int y = std::clamp(client.y(), inner.top(),
                             std::max(inner.top(), inner.bottom() + 1 - size.height()));
    return {QPoint(x, y), size};
}

void WindowFitter::fit(QWidget *window)
{
    const QRect available = availableFor(window);
    if (available.isEmpty())
        return;
    const QSize room = WindowFitter::room(window);
    if (window->minimumWidth() > room.width() || window->minimumHeight() > room.height())
        window->setMinimumSize(window->minimumSize().boundedTo(room));
    // A window's size is that of its client. Its place is that of its frame
    // once the window manager has framed it; until then Qt cannot know the
    // frame and places the client where the window is moved to.
    const QMargins frame = frameOf(window);
    const bool framed = isFramed(window);
    const QPoint corner = framed ? QPoint(frame.left(), frame.top()) : QPoint();
    const QRect place = fitted(QRect(window->pos() + corner, window->size()), frame, available);
    if (place.size() != window->size())
        window->resize(place.size());
    // A window still to be placed is left to the window manager (a dialog
    // is placed over its parent as it is shown); one placed by the program
    // or by the window manager is moved in.
    if ((framed || window->testAttribute(Qt::WA_Moved)) &&
        place.topLeft() - corner != window->pos())
        window->move(place.topLeft() - corner);
}

bool WindowFitter::isFramed(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    return handle && !handle->frameMargins().isNull();
}

bool WindowFitter::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto *widget = static_cast<QWidget *>(watched);
    // A window the window manager places may be placed partly off the
    // screen (below another window, say): it is fitted again once placed
    // and framed.
    static const char *const awaitingPlace = "qfAwaitingPlace";
    if (event->type() == QEvent::Show && isFramedWindow(widget)) {
        widget->setProperty(awaitingPlace,
                            !isFramed(widget) && !widget->testAttribute(Qt::WA_Moved));
        fit(widget);
    } else if (event->type() == QEvent::Move && widget->property(awaitingPlace).toBool() &&
               isFramed(widget)) {
        widget->setProperty(awaitingPlace, false);
        fit(widget);
    }
    return QObject::eventFilter(watched, event);
}
