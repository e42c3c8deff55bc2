#pragma once

#include <QByteArray>
#include <QString>

#include <libxml/tree.h>

#include <memory>

// A note's HTML read leniently into libxml2's tree, as a browser reads it
// (nothing fetched, no messages printed), and the small reads of that tree
// the exports share.
namespace HtmlTree {

using Document = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// How many elements deep a parsed page nests at most, as many as a browser
// nests: an element deeper down is lifted out of its parent, with what
// follows it there, to stand right after that parent. Every word stays, in
// its order, and a walk of the tree never goes deeper than this.
constexpr int maxDepth = 512;

// The parsed page, read to its end however deeply the text nests its
// elements, in the shape a browser gives it: nothing inside a void element
// (what libxml2 put in one follows it), and what stands in a table outside
// its cells just before the table, cells outside a row in a row of their
// own. Then nested no deeper than maxDepth, so a row, a table or a row
// group can hold what was lifted out of the cells below it: that belongs
// where it stands, in order. Null when libxml2 could not make a document
// or stopped before the end of the text: a page that is cut short is never
// given.
enum class Styles { kept, dropped };
// With Styles::dropped no element keeps a style attribute: for a reader
// that never looks at them, the tree is then a fraction of the size.
Document parse(const QByteArray &html, Styles styles = Styles::kept);
// The page's body element, or null.
xmlNodePtr body(xmlDocPtr document);

QString text(const xmlChar *value);
// The attribute's value; empty when it is missing.
QString attribute(xmlNodePtr node, const char *name);
// The element's name in lower case.
QString elementName(xmlNodePtr node);
// Links `node`, unlinked, in right before `next`. By hand: libxml2's own
// moves merge neighbouring texts, copying them again at every move.
void insertBefore(xmlNodePtr node, xmlNodePtr next);

} // namespace HtmlTree
