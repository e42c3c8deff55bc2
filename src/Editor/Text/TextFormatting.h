#pragma once

#include "Editor/Text/TextEditPlan.h"

#include <QString>

// The formatting commands of the Markdown editor: wrap or unwrap the
// selection in inline markers, put a block on its own line, insert a link,
// set or toggle a heading level, and toggle a line prefix. Each answers the
// one edit that carries it out.
namespace TextFormatting {

// With nothing selected: prefix + placeholder + suffix, the placeholder
// selected. A selection that carries the markers itself, or stands right
// between them, loses them; any other selection is wrapped.
TextEditPlan wrapSelection(const QString &text, TextRange selection, const QString &prefix,
                           const QString &suffix, const QString &placeholder);

// The block in place of the selection, on a line of its own, followed by a
// line feed; the caret after it.
TextEditPlan insertBlock(const QString &text, TextRange selection, const QString &block);

// "[link text](url)", keeping a selected address or a selected link text.
TextEditPlan insertLink(const QString &text, TextRange selection);

// Makes the selection's line a heading of the level (1 to 6); the same
// level again removes the marker, another level replaces it.
TextEditPlan setHeading(const QString &text, TextRange selection, int level);

// Adds the prefix at the start of the selection's line, or removes it when
// the line already starts with it.
TextEditPlan toggleLinePrefix(const QString &text, TextRange selection, const QString &prefix);

} // namespace TextFormatting
