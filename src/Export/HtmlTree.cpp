#include "Export/HtmlTree.h"

#include <libxml/HTMLparser.h>

namespace HtmlTree {

namespace {

xmlNodePtr findBody(xmlNodePtr node)
{
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar *>("body")) == 0)
            return node;
        if (xmlNodePtr inner = findBody(node->children))
            return inner;
    }
    return nullptr;
}

xmlNodePtr firstElement(xmlNodePtr node)
{
    while (node && node->type != XML_ELEMENT_NODE)
        node = node->next;
    return node;
}

// Moves `first` and every sibling after it out of their parent, to stand
// right after that parent, in order. Relinked by hand: libxml2's own moves
// would merge neighbouring texts, copying them again at every level.
void moveOutAfterParent(xmlNodePtr first)
{
    const xmlNodePtr from = first->parent;
    const xmlNodePtr last = from->last;
    const xmlNodePtr to = from->parent;
    const xmlNodePtr after = from->next;
    if (first->prev)
        first->prev->next = nullptr;
    else
        from->children = nullptr;
    from->last = first->prev;
    first->prev = from;
    from->next = first;
    last->next = after;
    if (after)
        after->prev = last;
    else
        to->last = last;
    for (xmlNodePtr node = first; node != after; node = node->next)
        node->parent = to;
}

// Makes every child of an element one above maxDepth childless but for text (and
// other nodes that are not elements) before its first element: whatever
// such a child held from its first element on moves out after it, where it
// is looked at in its turn. Each node moves at most once.
void flattenBelow(xmlNodePtr parent)
{
    for (xmlNodePtr child = parent->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (xmlNodePtr inner = firstElement(child->children))
            moveOutAfterParent(inner);
    }
}

// Walks the tree without recursion (it may be far deeper than a stack
// allows) and flattens what would lie deeper than maxDepth elements.
void limitDepth(xmlNodePtr root)
{
    xmlNodePtr node = root;
    int depth = 1;
    while (node) {
        const bool element = node->type == XML_ELEMENT_NODE;
        if (element && depth == maxDepth - 1)
            flattenBelow(node);
        else if (element && node->children) {
            node = node->children;
            ++depth;
            continue;
        }
        while (node && node != root && !node->next) {
            node = node->parent;
            --depth;
        }
        if (!node || node == root)
            return;
        node = node->next;
    }
}

} // namespace

Document parse(const QByteArray &html)
{
    std::unique_ptr<htmlParserCtxt, decltype(&htmlFreeParserCtxt)> context(htmlNewParserCtxt(),
                                                                           htmlFreeParserCtxt);
    if (!context)
        return Document(nullptr, xmlFreeDoc);
    // Without the huge option libxml2 stops at 256 open elements and drops
    // the rest of the text.
    Document document(htmlCtxtReadMemory(context.get(), html.constData(), int(html.size()),
                                         nullptr, "UTF-8",
                                         HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                             HTML_PARSE_NONET | XML_PARSE_HUGE),
                      xmlFreeDoc);
    // A parser that gave up has stopped feeding its tree: what it has is cut
    // short.
    if (!document || context->disableSAX)
        return Document(nullptr, xmlFreeDoc);
    if (xmlNodePtr root = xmlDocGetRootElement(document.get()))
        limitDepth(root);
    return document;
}

xmlNodePtr body(xmlDocPtr document)
{
    return document ? findBody(xmlDocGetRootElement(document)) : nullptr;
}

QString text(const xmlChar *value)
{
    return value ? QString::fromUtf8(reinterpret_cast<const char *>(value)) : QString();
}

QString attribute(xmlNodePtr node, const char *name)
{
    xmlChar *value = xmlGetProp(node, reinterpret_cast<const xmlChar *>(name));
    const QString result = text(value);
    xmlFree(value);
    return result;
}

QString elementName(xmlNodePtr node)
{
    return text(node->name).toLower();
}

} // namespace HtmlTree
