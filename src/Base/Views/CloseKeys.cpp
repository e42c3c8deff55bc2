/*
 * Gives the window two shortcuts, Ctrl+W and Escape, each parented to the window, that call
 * close() on it.
 */
#include "Base/Views/CloseKeys.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

void CloseKeys::install(QWidget *window)
{
    for (const QKeySequence &keys :
         {QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::Key_Escape)}) {
        auto *shortcut = new QShortcut(keys, window);
        // WindowShortcut lets either key fire from whichever child of the window has the focus,
        // not only from the window itself.
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, window, &QWidget::close);
    }
}
