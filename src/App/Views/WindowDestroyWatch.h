#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

#include <functional>

// Hears the display server say that a window was destroyed by another
// program (another client's XDestroyWindow, `xdotool windowclose`): Qt
// takes no notice of that and would leave the program running with no
// window. The action runs in a later turn of the event loop, while the
// window is shown; the program closes the window then as if the user had.
class WindowDestroyWatch : public QAbstractNativeEventFilter
{
public:
    // Installs itself on the application for as long as it lives.
    WindowDestroyWatch(QWidget &window, std::function<void()> onDestroyed);
    ~WindowDestroyWatch() override;
    WindowDestroyWatch(const WindowDestroyWatch &) = delete;
    WindowDestroyWatch &operator=(const WindowDestroyWatch &) = delete;

    bool nativeEventFilter(const QByteArray &eventType, void *message,
                           qintptr *result) override;

private:
    QPointer<QWidget> m_window;
    std::function<void()> m_onDestroyed;
};
