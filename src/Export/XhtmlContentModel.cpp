#include "Export/XhtmlContentModel.h"

#include "Export/HtmlTree.h"

#include <QSet>
#include <QString>

#include <unordered_map>
#include <vector>

namespace XhtmlContentModel {

namespace {

using Names = QSet<QString>;

QString nameOf(xmlNodePtr node)
{
    return HtmlTree::elementName(node);
}

bool isElement(xmlNodePtr node)
{
    return node && node->type == XML_ELEMENT_NODE;
}

bool isBlankText(xmlNodePtr node)
{
    if (node->type != XML_TEXT_NODE)
        return node->type == XML_COMMENT_NODE;
    for (const xmlChar *c = node->content; c && *c; ++c) {
        if (*c != ' ' && *c != '\t' && *c != '\n' && *c != '\r' && *c != '\f')
            return false;
    }
    return true;
}

Names names(std::initializer_list<const char *> list)
{
    Names set;
    for (const char *name : list)
        set.insert(QString::fromLatin1(name));
    return set;
}

// What may stand where only phrasing content may, of the elements a
// chapter keeps.
const Names &phrasing()
{
    static const Names set =
        names({"a",   "abbr", "b",    "bdi",  "bdo", "br",  "canvas", "cite", "code", "del",
               "dfn", "em",   "i",    "img",  "input", "ins", "kbd",  "mark", "q",    "ruby",
               "s",   "samp", "small", "span", "strong", "sub", "sup",  "u",    "var",  "wbr"});
    return set;
}

// Elements whose content is phrasing only.
const Names &holdsPhrasing()
{
    static const Names set =
        names({"p",    "h1",   "h2",    "h3",   "h4",  "h5",  "h6",   "pre",  "span",
               "b",    "i",    "em",    "strong", "code", "small", "s",  "u",    "mark",
               "abbr", "cite", "dfn",   "kbd",  "q",   "samp", "sub", "sup",  "var",
               "bdi",  "bdo",  "summary", "legend", "rt", "rp",  "ruby"});
    return set;
}

// What a term or a header cell may not hold at any depth; an address may
// not hold these nor another address.
const Names &notInTerm()
{
    static const Names set = names({"header", "footer", "article", "aside", "nav", "section",
                                    "h1", "h2", "h3", "h4", "h5", "h6"});
    return set;
}

struct Context
{
    bool phrasingOnly = false;
    bool inLink = false;
    bool inAddress = false;
    bool inHeaderOrFooter = false;
    bool inTermOrHeaderCell = false;
    bool inCaption = false;
    bool inDfn = false;
};

bool hasChildElementBefore(xmlNodePtr node)
{
    for (xmlNodePtr before = node->prev; before; before = before->prev) {
        if (isElement(before))
            return true;
    }
    return false;
}

bool hasChildElementAfter(xmlNodePtr node)
{
    for (xmlNodePtr after = node->next; after; after = after->next) {
        if (isElement(after))
            return true;
    }
    return false;
}

// Whether the element may stand in its parent, in the context it has there.
bool belongs(xmlNodePtr node, const QString &name, const QString &parent, const Context &context)
{
    if (context.phrasingOnly && !phrasing().contains(name))
        return false;
    if (context.inLink && (name == QStringLiteral("a") || name == QStringLiteral("details") ||
                           name == QStringLiteral("input")))
        return false;
    if (context.inCaption && name == QStringLiteral("table"))
        return false;
    if (context.inDfn && name == QStringLiteral("dfn"))
        return false;
    if ((context.inAddress || context.inTermOrHeaderCell) && notInTerm().contains(name))
        return false;
    if (context.inAddress && name == QStringLiteral("address"))
        return false;
    if (context.inHeaderOrFooter &&
        (name == QStringLiteral("header") || name == QStringLiteral("footer")))
        return false;

    if (name == QStringLiteral("li"))
        return parent == QStringLiteral("ul") || parent == QStringLiteral("ol") ||
            parent == QStringLiteral("menu");
    if (name == QStringLiteral("dt") || name == QStringLiteral("dd"))
        return parent == QStringLiteral("dl");
    if (name == QStringLiteral("tr"))
        return parent == QStringLiteral("table") || parent == QStringLiteral("thead") ||
            parent == QStringLiteral("tbody") || parent == QStringLiteral("tfoot");
    if (name == QStringLiteral("td") || name == QStringLiteral("th"))
        return parent == QStringLiteral("tr");
    if (name == QStringLiteral("thead") || name == QStringLiteral("tbody") ||
        name == QStringLiteral("tfoot") || name == QStringLiteral("colgroup"))
        return parent == QStringLiteral("table");
    if (name == QStringLiteral("caption"))
        return parent == QStringLiteral("table") && !hasChildElementBefore(node);
    if (name == QStringLiteral("col"))
        return parent == QStringLiteral("colgroup");
    if (name == QStringLiteral("rt") || name == QStringLiteral("rp"))
        return parent == QStringLiteral("ruby");
    if (name == QStringLiteral("summary"))
        return parent == QStringLiteral("details") && !hasChildElementBefore(node);
    if (name == QStringLiteral("legend"))
        return parent == QStringLiteral("fieldset") && !hasChildElementBefore(node);
    if (name == QStringLiteral("figcaption"))
        return parent == QStringLiteral("figure") &&
            (!hasChildElementBefore(node) || !hasChildElementAfter(node));
    return true;
}

// The element's children as its kind requires them, once they are repaired
// themselves: only list items in a list, groups of terms and descriptions
// in a description list, the parts of a table in their order, cells in a
// row. Text other than white space is allowed in none of them.
// `firstElement` is the element's first child element.
bool holdsWhatItMay(xmlNodePtr node, const QString &name, xmlNodePtr firstElement)
{
    // Details open with their summary; a text direction override names its
    // direction.
    if (name == QStringLiteral("details"))
        return firstElement && nameOf(firstElement) == QStringLiteral("summary");
    if (name == QStringLiteral("bdo"))
        return xmlHasProp(node, reinterpret_cast<const xmlChar *>("dir")) != nullptr;
    static const Names checked =
        names({"ul", "ol", "menu", "dl", "table", "thead", "tbody", "tfoot", "tr", "colgroup"});
    if (!checked.contains(name))
        return true;
    // The table's parts in order: caption, column groups, a head, then
    // either bodies or rows, then a foot.
    int tableStage = 0;
    bool sawBody = false;
    bool sawRow = false;
    QString previous;
    QString first;
    for (xmlNodePtr child = node->children; child; child = child->next) {
        if (!isElement(child)) {
            if (!isBlankText(child))
                return false;
            continue;
        }
        const QString kind = nameOf(child);
        if (first.isEmpty())
            first = kind;
        previous = kind;
        if (name == QStringLiteral("ul") || name == QStringLiteral("ol") ||
            name == QStringLiteral("menu")) {
            if (kind != QStringLiteral("li"))
                return false;
        } else if (name == QStringLiteral("dl")) {
            if (kind != QStringLiteral("dt") && kind != QStringLiteral("dd"))
                return false;
        } else if (name == QStringLiteral("tr")) {
            if (kind != QStringLiteral("td") && kind != QStringLiteral("th"))
                return false;
        } else if (name == QStringLiteral("colgroup")) {
            if (kind != QStringLiteral("col"))
                return false;
        } else if (name == QStringLiteral("table")) {
            int stage = 0;
            if (kind == QStringLiteral("caption"))
                stage = 0;
            else if (kind == QStringLiteral("colgroup"))
                stage = 1;
            else if (kind == QStringLiteral("thead"))
                stage = 2;
            else if (kind == QStringLiteral("tbody") || kind == QStringLiteral("tr"))
                stage = 3;
            else if (kind == QStringLiteral("tfoot"))
                stage = 4;
            else
                return false;
            if (stage < tableStage || (stage == tableStage && stage != 1 && stage != 3))
                return false;
            if (kind == QStringLiteral("tbody"))
                sawBody = true;
            if (kind == QStringLiteral("tr"))
                sawRow = true;
            if (sawBody && sawRow)
                return false;
            tableStage = stage;
        } else if (kind != QStringLiteral("tr")) {
            // thead, tbody, tfoot
            return false;
        }
    }
    if (name == QStringLiteral("dl") && !first.isEmpty())
        return first == QStringLiteral("dt") && previous == QStringLiteral("dd");
    return true;
}

Context inside(const Context &outer, const QString &name)
{
    Context context = outer;
    // Links, insertions and deletions take their parent's content model.
    const bool transparent = name == QStringLiteral("a") || name == QStringLiteral("ins") ||
        name == QStringLiteral("del") || name == QStringLiteral("canvas");
    if (!transparent)
        context.phrasingOnly = holdsPhrasing().contains(name);
    if (name == QStringLiteral("a"))
        context.inLink = true;
    if (name == QStringLiteral("address"))
        context.inAddress = true;
    if (name == QStringLiteral("header") || name == QStringLiteral("footer"))
        context.inHeaderOrFooter = true;
    if (name == QStringLiteral("dt") || name == QStringLiteral("th"))
        context.inTermOrHeaderCell = true;
    if (name == QStringLiteral("caption"))
        context.inCaption = true;
    if (name == QStringLiteral("dfn"))
        context.inDfn = true;
    return context;
}

bool isSpace(xmlChar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Whether the words before `node` stay apart from it without help: nothing
// stands before it, or white space does.
bool apartBefore(xmlNodePtr node)
{
    const xmlNodePtr before = node->prev;
    if (!before)
        return true;
    if (before->type != XML_TEXT_NODE || !before->content || !*before->content)
        return false;
    return isSpace(before->content[xmlStrlen(before->content) - 1]);
}

// The elements whose place depends on their parent's kind (or on the
// elements beside them), beyond what the context allows.
bool placedByParent(const QString &name)
{
    static const Names set =
        names({"li", "dt", "dd", "tr", "td", "th", "thead", "tbody", "tfoot", "colgroup",
               "caption", "col", "rt", "rp", "summary", "legend", "figcaption"});
    return set.contains(name);
}

// One repair of a body. An element replaced by its content stays, childless
// and out of the tree, until the repair ends: the children it gave up keep
// it as their parent meanwhile, and it names the element it stood in. Its
// children then move in one splice however many they are, where moving
// them one by one would move the same long run again at every level of a
// deep nest that gives way; every parent is set once at the end.
class Repair
{
public:
    void run(xmlNodePtr body)
    {
        children(body, Context{});
        setParents(body);
        for (xmlNodePtr node : m_replaced)
            xmlFreeNode(node);
    }

private:
    bool isReplaced(xmlNodePtr node) const { return node && node->_private == &m_replaced; }

    // The element the node stands in.
    xmlNodePtr parentOf(xmlNodePtr node)
    {
        xmlNodePtr parent = node->parent;
        if (!isReplaced(parent))
            return parent;
        while (isReplaced(parent))
            parent = parent->parent;
        // Later questions about these nodes go straight there.
        for (xmlNodePtr step = node; step->parent != parent;) {
            xmlNodePtr up = step->parent;
            step->parent = parent;
            step = up;
        }
        return parent;
    }

    // Links `node`, unlinked, in right before `next`.
    void linkBefore(xmlNodePtr node, xmlNodePtr next)
    {
        xmlNodePtr parent = parentOf(next);
        node->parent = parent;
        node->prev = next->prev;
        node->next = next;
        if (next->prev)
            next->prev->next = node;
        else
            parent->children = node;
        next->prev = node;
    }

    // A line break where a block, a row or a cell stood: white space between
    // the words around it, and a new line in preformatted text, as the block
    // showed it.
    void separateBefore(xmlNodePtr node)
    {
        if (!apartBefore(node))
            linkBefore(xmlNewDocText(node->doc, reinterpret_cast<const xmlChar *>("\n")), node);
    }

    // Puts the element's children in its place and takes it out; returns the
    // first of them, or what followed the element when it had none. Where
    // the element was a block, a row or a cell, the words inside it stay
    // apart from the words around it.
    xmlNodePtr unwrap(xmlNodePtr node)
    {
        const QString name = nameOf(node);
        const bool block = !phrasing().contains(name) && name != QStringLiteral("ins") &&
            name != QStringLiteral("del");
        if (block)
            separateBefore(node);
        xmlNodePtr parent = parentOf(node);
        xmlNodePtr first = node->children;
        if (first) {
            xmlNodePtr last = node->last;
            first->prev = node->prev;
            if (node->prev)
                node->prev->next = first;
            else
                parent->children = first;
            last->next = node;
            node->prev = last;
            node->children = nullptr;
            node->last = nullptr;
        }
        const xmlNodePtr next = node->next;
        if (block && next)
            separateBefore(next);
        if (node->prev)
            node->prev->next = node->next;
        else
            parent->children = node->next;
        if (node->next)
            node->next->prev = node->prev;
        else
            parent->last = node->prev;
        node->prev = nullptr;
        node->next = nullptr;
        node->parent = parent;
        node->_private = &m_replaced;
        m_replaced.push_back(node);
        return first ? first : next;
    }

    // What a repair of an element's children leaves: the elements among
    // them whose place depends on their parent, in order, and the first
    // element among them.
    struct Repaired
    {
        std::vector<xmlNodePtr> placed;
        xmlNodePtr firstElement = nullptr;
    };

    // Each child where its kind may stand, in one pass over them. An
    // element whose content was repaired and that is then replaced by that
    // content (a list or table that holds what it may not) leaves children
    // that were repaired in a context at least as strict as their new one:
    // only their own place is looked at again, not what they hold, so
    // repairs never read a subtree twice however many levels give way.
    Repaired children(xmlNodePtr parent, const Context &context)
    {
        const QString parentName = nameOf(parent);
        Repaired repaired;
        xmlNodePtr node = parent->children;
        while (node) {
            if (!isElement(node)) {
                node = node->next;
                continue;
            }
            const QString name = nameOf(node);
            if (!belongs(node, name, parentName, context)) {
                // Its content is looked at again, where it now stands.
                node = unwrap(node);
                continue;
            }
            Repaired inner = children(node, inside(context, name));
            if (!holdsWhatItMay(node, name, inner.firstElement)) {
                xmlNodePtr first = node->children;
                xmlNodePtr after = node->next;
                unwrap(node);
                if (first) {
                    xmlNodePtr firstKept = placeMoved(parent, first, after, inner, parentName,
                                                      context, repaired.placed);
                    if (!repaired.firstElement)
                        repaired.firstElement = firstKept;
                }
                node = after;
                continue;
            }
            if (name == QStringLiteral("img") &&
                !xmlHasProp(node, reinterpret_cast<const xmlChar *>("alt")))
                xmlSetProp(node, reinterpret_cast<const xmlChar *>("alt"),
                           reinterpret_cast<const xmlChar *>(""));
            if (placedByParent(name)) {
                repaired.placed.push_back(node);
                // Kept in case it gives way later, where it is moved to.
                if (!inner.placed.empty())
                    m_placedIn.emplace(node, std::move(inner.placed));
            }
            if (!repaired.firstElement)
                repaired.firstElement = node;
            node = node->next;
        }
        return repaired;
    }

    static xmlNodePtr firstElementFrom(xmlNodePtr node, xmlNodePtr end)
    {
        while (node && node != end && !isElement(node))
            node = node->next;
        return node != end ? node : nullptr;
    }

    // Looks again at the place of the repaired nodes from `first` up to
    // `end` in `parent` that an element (whose repair `moved` tells) left where it
    // stood: the elements among them that stand where they may not give way
    // in turn, and what they held after them. Context only ever adds limits
    // on the way down, but for phrasing: outside phrasing only the elements
    // placed by their parent can stand wrong, and only those are looked
    // at. Gives the first element left in the run.
    xmlNodePtr placeMoved(xmlNodePtr parent, xmlNodePtr first, xmlNodePtr end,
                          const Repaired &moved,
                          const QString &parentName, const Context &context,
                          std::vector<xmlNodePtr> &placed)
    {
        if (context.phrasingOnly) {
            for (xmlNodePtr node = first; node && node != end;) {
                if (!isElement(node)) {
                    node = node->next;
                    continue;
                }
                const QString name = nameOf(node);
                if (!belongs(node, name, parentName, context)) {
                    first = node == first ? nullptr : first;
                    node = unwrap(node);
                    if (!first)
                        first = node;
                    continue;
                }
                if (placedByParent(name))
                    placed.push_back(node);
                node = node->next;
            }
            return first ? firstElementFrom(first, end) : nullptr;
        }
        // Where the first element stood, when it gives way: what stood
        // before it stays (text, or what came before the run).
        bool firstKept = true;
        xmlNodePtr beforeFirst = nullptr;
        for (xmlNodePtr node : moved.placed) {
            const QString name = nameOf(node);
            if (belongs(node, name, parentName, context)) {
                placed.push_back(node);
                continue;
            }
            if (node == moved.firstElement) {
                firstKept = false;
                beforeFirst = node->prev;
            }
            Repaired held;
            if (const auto found = m_placedIn.find(node); found != m_placedIn.end()) {
                held.placed = std::move(found->second);
                m_placedIn.erase(found);
            }
            const xmlNodePtr after = node->next;
            const xmlNodePtr start = unwrap(node);
            if (start != after)
                placeMoved(parent, start, after, held, parentName, context, placed);
        }
        if (firstKept)
            return moved.firstElement;
        // The first element gave way: the first left is found by looking.
        return firstElementFrom(beforeFirst ? beforeFirst->next : parent->children, end);
    }

    // Every node's parent as it stands, where some still name an element
    // that gave them up.
    static void setParents(xmlNodePtr root)
    {
        std::vector<xmlNodePtr> pending{root};
        while (!pending.empty()) {
            xmlNodePtr parent = pending.back();
            pending.pop_back();
            for (xmlNodePtr child = parent->children; child; child = child->next) {
                child->parent = parent;
                if (child->children)
                    pending.push_back(child);
            }
        }
    }

    std::vector<xmlNodePtr> m_replaced;
    // The elements placed by their parent among the children of such an
    // element, as its repair left them.
    std::unordered_map<xmlNodePtr, std::vector<xmlNodePtr>> m_placedIn;
};

} // namespace

void repair(xmlNodePtr body)
{
    Repair().run(body);
}

} // namespace XhtmlContentModel
