#pragma once

#include "Library/LocalMarkdownFile.h"

#include <QList>
#include <QString>
#include <QStringList>

// The files an import or an open left out, as the user reads them.
namespace RefusedFilesText {

// A line per name, "\n  • name", for the first ten; then one line that
// counts the rest. Empty for no names.
QString bulleted(const QStringList &names);

// Why a file was not read, as a short phrase after its name.
QString reason(const LocalMarkdownFile::Refusal &refusal);

// The files that were not opened, each with its reason.
QString notOpened(const QList<LocalMarkdownFile::Refusal> &refusals);

} // namespace RefusedFilesText
