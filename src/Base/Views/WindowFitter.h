#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>

class QWidget;

// Keeps every window of the application within the available area of its
// screen (the desktop's panels left free), title bar included: installed on
// the application, it fits each window as it is shown and, where the window
// manager places it, once placed. A window larger than the screen is made
// smaller, one outside it is moved in, and a minimum size larger than the
// screen is lowered to the screen, so every window can be made to fit,
// whatever the scale factor.
class WindowFitter : public QObject
{
    Q_OBJECT
public:
    explicit WindowFitter(QObject *parent = nullptr);

    // What a window's client area may take on its screen: the available
    // area less the window manager's frame. An estimate of the frame is
    // used until the window has one.
    static QSize room(const QWidget *window);
    // The client geometry `client` made to fit `available` with the frame
    // `frame` around it: the size bounded, the place moved in.
    static QRect fitted(const QRect &client, const QMargins &frame, const QRect &available);
    // Fits the window now: its minimum, its size and, once placed, its
    // place.
    static void fit(QWidget *window);
    // Whether the window manager has framed the window (its frame is
    // known).
    static bool isFramed(const QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
