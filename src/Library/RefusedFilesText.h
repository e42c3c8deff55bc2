#pragma once

#include <QString>
#include <QStringList>

// The files an import or an open left out, as the user reads them.
namespace RefusedFilesText {

// A line per name, "\n  • name", for the first ten; then one line that
// counts the rest. Empty for no names.
QString bulleted(const QStringList &names);

// Why files chosen to open were not opened: their names, then the bound.
QString tooLargeToOpen(const QStringList &names);

} // namespace RefusedFilesText
