#pragma once

#include <libxml/tree.h>

// Book readers and their checkers hold a chapter to HTML's content models,
// which a note's raw HTML (and the HTML parser's repair of it) need not
// keep: a block inside a span or a paragraph, a list item outside a list,
// a row outside a table, a link inside a link, a summary that does not open
// its details. An element that stands where its kind may not is replaced by
// its content, as is a list, table or row that holds what it may not; text
// is never lost, only the tags around it.
namespace XhtmlContentModel {

// Repairs the children of a chapter's body element, in place.
void repair(xmlNodePtr body);

} // namespace XhtmlContentModel
