#include "Base/Views/OffscreenFirstShow.h"

#include <QWidget>

namespace OffscreenFirstShow {

void run(QWidget *window)
{
    if (!window || !window->isWindow() || window->isVisible())
        return;
    // A window shown with this attribute is laid out and painted but never
    // handed to the window system.
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->show();
    window->hide();
    window->setAttribute(Qt::WA_DontShowOnScreen, false);
}

} // namespace OffscreenFirstShow
