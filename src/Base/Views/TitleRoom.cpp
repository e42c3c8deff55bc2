#include "Base/Views/TitleRoom.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSpacerItem>

#include <algorithm>

namespace TitleRoom {

int width(const QFont &font, const QStringList &titles)
{
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString &title : titles)
        widest = std::max(widest, metrics.horizontalAdvance(title));
    // Half again for a larger, bolder font; the rest for the manager's
    // icon and buttons.
    return widest * 3 / 2 + 160;
}

void widen(QMessageBox &box)
{
    QString shown = box.windowTitle();
    const QString name = QGuiApplication::applicationDisplayName();
    if (!name.isEmpty() && !shown.endsWith(name))
        shown += QStringLiteral(" — ") + name;
    // A message box lays itself out anew whenever it is shown; a spacer in
    // its grid is the one minimum width it keeps.
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    grid->addItem(
        new QSpacerItem(width(box.font(), {shown}), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
        grid->rowCount(), 0, 1, grid->columnCount());
}

} // namespace TitleRoom
