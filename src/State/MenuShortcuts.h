#pragma once

#include <QKeySequence>
#include <QString>

// The keys of the menu items, by the item's name ("formatBold", "heading3",
// "newNote", ...). The menus bind them and the Markdown guide names them,
// so both always show the same keys.
namespace MenuShortcuts {

// The item's key; empty when the item has none or the name is unknown.
QKeySequence forItem(const QString &itemName);

// The item's key as the user reads it on this system ("Ctrl+Alt+1"), in
// the interface language of Qt's own translations.
QString displayText(const QString &itemName);

} // namespace MenuShortcuts
