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

// The parsed page; null only when libxml2 could not make a document.
Document parse(const QByteArray &html);
// The page's body element, or null.
xmlNodePtr body(xmlDocPtr document);

QString text(const xmlChar *value);
// The attribute's value; empty when it is missing.
QString attribute(xmlNodePtr node, const char *name);
// The element's name in lower case.
QString elementName(xmlNodePtr node);

} // namespace HtmlTree
