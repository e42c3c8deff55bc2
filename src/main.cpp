#include "App/Views/MainWindow.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qel Folian"));
    QApplication::setApplicationDisplayName(QStringLiteral("qel Folian"));
    QApplication::setOrganizationName(QStringLiteral("qel Folian"));
    QApplication::setApplicationVersion(QStringLiteral(QF_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("qel-folian"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/qel-folian.svg")));

    MainWindow window;
    window.show();
    return app.exec();
}
