#include "Export/HtmlTree.h"

#include <libxml/HTMLparser.h>
#include <libxml/SAX2.h>

#include <initializer_list>
#include <vector>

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

bool isElement(xmlNodePtr node, const char *name)
{
    return node->type == XML_ELEMENT_NODE &&
        xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar *>(name)) == 0;
}

bool isAnyOf(xmlNodePtr node, std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        if (isElement(node, name))
            return true;
    }
    return false;
}

// Elements that never have content. libxml2 only knows the older ones, and
// puts what follows a newer one (or an embed) inside it.
bool isVoid(xmlNodePtr node)
{
    return isAnyOf(node, {"area", "base", "br", "col", "embed", "hr", "img", "input", "keygen",
                          "link", "meta", "param", "source", "track", "wbr"});
}

bool isCell(xmlNodePtr node)
{
    return isAnyOf(node, {"td", "th"});
}

// White space and comments: what may stand anywhere in a table.
bool isBlank(xmlNodePtr node)
{
    if (node->type == XML_COMMENT_NODE)
        return true;
    if (node->type != XML_TEXT_NODE && node->type != XML_CDATA_SECTION_NODE)
        return false;
    for (const xmlChar *c = node->content; c && *c; ++c) {
        if (*c != ' ' && *c != '\t' && *c != '\n' && *c != '\r' && *c != '\f')
            return false;
    }
    return true;
}

void append(xmlNodePtr parent, xmlNodePtr node)
{
    node->parent = parent;
    node->prev = parent->last;
    node->next = nullptr;
    if (parent->last)
        parent->last->next = node;
    else
        parent->children = node;
    parent->last = node;
}

void moveInto(xmlNodePtr parent, xmlNodePtr node)
{
    xmlUnlinkNode(node);
    append(parent, node);
}

// Puts a new element in the place of `first` and moves `first` into it.
xmlNodePtr wrap(xmlNodePtr first, const char *name)
{
    xmlNodePtr wrapper = xmlNewDocNode(first->doc, nullptr,
                                       reinterpret_cast<const xmlChar *>(name), nullptr);
    insertBefore(wrapper, first);
    moveInto(wrapper, first);
    return wrapper;
}

// Gives a table the shape a browser gives it: what stands among its rows
// and cells but outside any cell (text, a block, another table, what a
// column group holds but its columns) moves to just before the table, in
// order; cells outside any row make one row; rows beside row groups make a
// body of their own. What moved is looked at where it now stands: the
// first of it comes back, or null when nothing moved.
class TableShape
{
public:
    explicit TableShape(xmlNodePtr table)
        : m_table(table)
    {
    }

    xmlNodePtr arrange()
    {
        arrangeRows(m_table);
        groupLooseRows();
        return m_firstMoved;
    }

private:
    void moveOut(xmlNodePtr node)
    {
        xmlUnlinkNode(node);
        insertBefore(node, m_table);
        if (!m_firstMoved)
            m_firstMoved = node;
    }

    // The children of the table or of one of its row groups.
    void arrangeRows(xmlNodePtr group)
    {
        xmlNodePtr row = nullptr;
        xmlNodePtr next = nullptr;
        for (xmlNodePtr node = group->children; node; node = next) {
            next = node->next;
            if (isCell(node)) {
                if (row)
                    moveInto(row, node);
                else
                    row = wrap(node, "tr");
                continue;
            }
            if (isBlank(node)) {
                if (row)
                    moveInto(row, node);
                continue;
            }
            row = nullptr;
            if (isElement(node, "tr"))
                keepOnly(node, {"td", "th"});
            else if (group == m_table && isAnyOf(node, {"thead", "tbody", "tfoot"}))
                arrangeRows(node);
            else if (group == m_table && isElement(node, "colgroup"))
                keepOnly(node, {"col"});
            else if (group != m_table || !isElement(node, "caption"))
                moveOut(node);
        }
    }

    void keepOnly(xmlNodePtr parent, std::initializer_list<const char *> names)
    {
        xmlNodePtr next = nullptr;
        for (xmlNodePtr node = parent->children; node; node = next) {
            next = node->next;
            if (!isBlank(node) && !isAnyOf(node, names))
                moveOut(node);
        }
    }

    // A table holds either rows or row groups: rows among groups make a
    // body of their own, each run of them one.
    void groupLooseRows()
    {
        bool groups = false;
        for (xmlNodePtr node = m_table->children; node && !groups; node = node->next)
            groups = isAnyOf(node, {"thead", "tbody", "tfoot"});
        if (!groups)
            return;
        xmlNodePtr body = nullptr;
        xmlNodePtr next = nullptr;
        for (xmlNodePtr node = m_table->children; node; node = next) {
            next = node->next;
            if (!isElement(node, "tr")) {
                if (!isBlank(node))
                    body = nullptr;
            } else if (body) {
                moveInto(body, node);
            } else {
                body = wrap(node, "tbody");
            }
        }
    }

    xmlNodePtr m_table;
    xmlNodePtr m_firstMoved = nullptr;
};

// Reads the tree as a browser builds it from the same text, without
// recursion: what libxml2 put inside a void element follows it instead,
// and tables take their shape (TableShape).
void arrangeAsBrowsersDo(xmlNodePtr root)
{
    xmlNodePtr node = root;
    while (node) {
        if (node->type == XML_ELEMENT_NODE) {
            if (isVoid(node) && node->children)
                moveOutAfterParent(node->children);
            if (isElement(node, "table")) {
                if (xmlNodePtr moved = TableShape(node).arrange()) {
                    node = moved;
                    continue;
                }
            }
            if (node->children) {
                node = node->children;
                continue;
            }
        }
        while (node && node != root && !node->next)
            node = node->parent;
        if (!node || node == root)
            return;
        node = node->next;
    }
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

bool isStyle(const xmlChar *attributeName)
{
    return xmlStrcasecmp(attributeName, reinterpret_cast<const xmlChar *>("style")) == 0;
}

// Builds the element as libxml2 would, less its style attributes. The
// parser owns the names and values and frees them after the call, so only
// the list of pointers is new.
void startElementWithoutStyle(void *context, const xmlChar *name, const xmlChar **attributes)
{
    bool styled = false;
    for (const xmlChar **pair = attributes; pair && pair[0] && !styled; pair += 2)
        styled = isStyle(pair[0]);
    if (!styled) {
        xmlSAX2StartElement(context, name, attributes);
        return;
    }
    std::vector<const xmlChar *> kept;
    for (const xmlChar **pair = attributes; pair[0]; pair += 2) {
        if (isStyle(pair[0]))
            continue;
        kept.push_back(pair[0]);
        kept.push_back(pair[1]);
    }
    kept.push_back(nullptr);
    kept.push_back(nullptr);
    xmlSAX2StartElement(context, name, kept.data());
}

} // namespace

Document parse(const QByteArray &html, Styles styles)
{
    std::unique_ptr<htmlParserCtxt, decltype(&htmlFreeParserCtxt)> context(htmlNewParserCtxt(),
                                                                           htmlFreeParserCtxt);
    if (!context)
        return Document(nullptr, xmlFreeDoc);
    // A page whose every element carries its style inline spends most of
    // its tree on those attributes: a reader that never looks at them
    // leaves them out rather than building, touching and freeing them.
    if (styles == Styles::dropped && context->sax &&
        context->sax->startElement == xmlSAX2StartElement)
        context->sax->startElement = startElementWithoutStyle;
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
    if (xmlNodePtr root = xmlDocGetRootElement(document.get())) {
        arrangeAsBrowsersDo(root);
        limitDepth(root);
    }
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

void insertBefore(xmlNodePtr node, xmlNodePtr next)
{
    node->parent = next->parent;
    node->prev = next->prev;
    node->next = next;
    if (next->prev)
        next->prev->next = node;
    else
        next->parent->children = node;
    next->prev = node;
}

} // namespace HtmlTree
