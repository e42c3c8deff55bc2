/*
 * Watches raw XCB events for a DestroyNotify that names the watched window. When one arrives while
 * that window is visible, the filter schedules the callback and still lets Qt handle the event.
 */
#include "App/Views/WindowDestroyWatch.h"

#include <QCoreApplication>
#include <QTimer>

#include <xcb/xproto.h>

#include <utility>

WindowDestroyWatch::WindowDestroyWatch(QWidget &window, std::function<void()> onDestroyed)
    : m_window(&window)
    , m_onDestroyed(std::move(onDestroyed))
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowDestroyWatch::~WindowDestroyWatch()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

bool WindowDestroyWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || !m_window || !m_window->isVisible())
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks an event another client sent.
    if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY)
        return false;
    const auto *destroyed = static_cast<const xcb_destroy_notify_event_t *>(message);
    // internalWinId gives the existing native id without creating one.
    if (destroyed->window != xcb_window_t(m_window->internalWinId()))
        return false;
    // Qt finishes with the event first.
    QTimer::singleShot(0, m_window.data(), [onDestroyed = m_onDestroyed] {
        if (onDestroyed)
            onDestroyed();
    });
    return false;
}
