#include "App/Views/MainWindow.h"

#include <QApplication>
#include <QLabel>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QApplication::applicationDisplayName());
    resize(1200, 800);
    setMinimumSize(900, 600);

    auto *placeholder = new QLabel(QApplication::applicationDisplayName(), this);
    placeholder->setObjectName(QStringLiteral("mainPlaceholder"));
    placeholder->setAlignment(Qt::AlignCenter);
    setCentralWidget(placeholder);
}
