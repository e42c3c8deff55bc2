#include "Export/XhtmlContentModel.h"

#include "Export/ElementTag.h"

#include <bitset>
#include <initializer_list>

#include <unordered_map>
#include <vector>

namespace XhtmlContentModel {

namespace {

using Tag = ElementTag;

Tag tagOf(xmlNodePtr node)
{
    return elementTag(node->name);
}

using Tags = std::bitset<elementTagCount>;

Tags tags(std::initializer_list<Tag> list)
{
    Tags set;
    for (const Tag tag : list)
        set.set(std::size_t(tag));
    return set;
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

// What may stand where only phrasing content may, of the elements a
// chapter keeps.
bool isPhrasing(Tag tag)
{
    static const Tags set = tags(
        {Tag::a,      Tag::abbr, Tag::b,   Tag::bdi,  Tag::bdo, Tag::br,   Tag::canvas, Tag::cite,
         Tag::code,   Tag::del,  Tag::dfn, Tag::em,   Tag::i,   Tag::img,  Tag::input,  Tag::ins,
         Tag::kbd,    Tag::mark, Tag::q,   Tag::ruby, Tag::s,   Tag::samp, Tag::small,  Tag::span,
         Tag::strong, Tag::sub,  Tag::sup, Tag::u,    Tag::var, Tag::wbr});
    return set.test(std::size_t(tag));
}

// Elements whose content is phrasing only.
bool holdsPhrasing(Tag tag)
{
    static const Tags set =
        tags({Tag::p,     Tag::h1,      Tag::h2,     Tag::h3,   Tag::h4,   Tag::h5,     Tag::h6,
              Tag::pre,   Tag::span,    Tag::b,      Tag::i,    Tag::em,   Tag::strong, Tag::code,
              Tag::small, Tag::s,       Tag::u,      Tag::mark, Tag::abbr, Tag::cite,   Tag::dfn,
              Tag::kbd,   Tag::q,       Tag::samp,   Tag::sub,  Tag::sup,  Tag::var,    Tag::bdi,
              Tag::bdo,   Tag::summary, Tag::legend, Tag::rt,   Tag::rp,   Tag::ruby});
    return set.test(std::size_t(tag));
}

// What a term or a header cell may not hold at any depth; an address may
// not hold these nor another address.
bool notInTerm(Tag tag)
{
    static const Tags set =
        tags({Tag::header, Tag::footer, Tag::article, Tag::aside, Tag::nav, Tag::section, Tag::h1,
              Tag::h2, Tag::h3, Tag::h4, Tag::h5, Tag::h6});
    return set.test(std::size_t(tag));
}

bool isRowGroup(Tag tag)
{
    return tag == Tag::thead || tag == Tag::tbody || tag == Tag::tfoot;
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
bool belongs(xmlNodePtr node, Tag tag, Tag parent, const Context &context)
{
    if (context.phrasingOnly && !isPhrasing(tag))
        return false;
    if (context.inLink && (tag == Tag::a || tag == Tag::details || tag == Tag::input))
        return false;
    if (context.inCaption && tag == Tag::table)
        return false;
    if (context.inDfn && tag == Tag::dfn)
        return false;
    if ((context.inAddress || context.inTermOrHeaderCell) && notInTerm(tag))
        return false;
    if (context.inAddress && tag == Tag::address)
        return false;
    if (context.inHeaderOrFooter && (tag == Tag::header || tag == Tag::footer))
        return false;

    switch (tag) {
    case Tag::li:
        return parent == Tag::ul || parent == Tag::ol || parent == Tag::menu;
    case Tag::dt:
    case Tag::dd:
        return parent == Tag::dl;
    case Tag::tr:
        return parent == Tag::table || isRowGroup(parent);
    case Tag::td:
    case Tag::th:
        return parent == Tag::tr;
    case Tag::thead:
    case Tag::tbody:
    case Tag::tfoot:
    case Tag::colgroup:
        return parent == Tag::table;
    case Tag::caption:
        return parent == Tag::table && !hasChildElementBefore(node);
    case Tag::col:
        return parent == Tag::colgroup;
    case Tag::rt:
    case Tag::rp:
        return parent == Tag::ruby;
    case Tag::summary:
        return parent == Tag::details && !hasChildElementBefore(node);
    case Tag::legend:
        return parent == Tag::fieldset && !hasChildElementBefore(node);
    case Tag::figcaption:
        return parent == Tag::figure &&
            (!hasChildElementBefore(node) || !hasChildElementAfter(node));
    default:
        return true;
    }
}

// Whether a list, description list, row, column group or row group may
// hold the element; always true of what holds no such rule.
bool mayHold(Tag container, Tag child)
{
    switch (container) {
    case Tag::ul:
    case Tag::ol:
    case Tag::menu:
        return child == Tag::li;
    case Tag::dl:
        return child == Tag::dt || child == Tag::dd;
    case Tag::tr:
        return child == Tag::td || child == Tag::th;
    case Tag::colgroup:
        return child == Tag::col;
    case Tag::thead:
    case Tag::tbody:
    case Tag::tfoot:
        return child == Tag::tr;
    default:
        return true;
    }
}

// The element's children as its kind requires them, once they are repaired
// themselves: only list items in a list, groups of terms and descriptions
// in a description list, the parts of a table in their order, cells in a
// row. Text other than white space is allowed in none of them.
// `firstElement` is the element's first child element.
bool holdsWhatItMay(xmlNodePtr node, Tag tag, xmlNodePtr firstElement)
{
    // Details open with their summary; a text direction override names its
    // direction.
    if (tag == Tag::details)
        return firstElement && tagOf(firstElement) == Tag::summary;
    if (tag == Tag::bdo)
        return xmlHasProp(node, reinterpret_cast<const xmlChar *>("dir")) != nullptr;
    static const Tags checked = tags({Tag::ul, Tag::ol, Tag::menu, Tag::dl, Tag::table, Tag::thead,
                                      Tag::tbody, Tag::tfoot, Tag::tr, Tag::colgroup});
    if (!checked.test(std::size_t(tag)))
        return true;
    // Its last child first, which settles a description list that gives
    // way at every level of a deep nest: read from the start, it would be
    // read through, with every term it took in, at every level.
    xmlNodePtr last = node->last;
    for (; last && !isElement(last); last = last->prev) {
        if (!isBlankText(last))
            return false;
    }
    if (last && (!mayHold(tag, tagOf(last)) || (tag == Tag::dl && tagOf(last) != Tag::dd)))
        return false;
    // The table's parts in order: caption, column groups, a head, then
    // either bodies or rows, then a foot.
    int tableStage = 0;
    bool sawBody = false;
    bool sawRow = false;
    Tag previous = Tag::other;
    Tag first = Tag::other;
    bool any = false;
    for (xmlNodePtr child = node->children; child; child = child->next) {
        if (!isElement(child)) {
            if (!isBlankText(child))
                return false;
            continue;
        }
        const Tag kind = tagOf(child);
        if (!any)
            first = kind;
        any = true;
        previous = kind;
        if (tag != Tag::table) {
            if (!mayHold(tag, kind))
                return false;
            continue;
        }
        int stage = 0;
        if (kind == Tag::caption)
            stage = 0;
        else if (kind == Tag::colgroup)
            stage = 1;
        else if (kind == Tag::thead)
            stage = 2;
        else if (kind == Tag::tbody || kind == Tag::tr)
            stage = 3;
        else if (kind == Tag::tfoot)
            stage = 4;
        else
            return false;
        if (stage < tableStage || (stage == tableStage && stage != 1 && stage != 3))
            return false;
        if (kind == Tag::tbody)
            sawBody = true;
        if (kind == Tag::tr)
            sawRow = true;
        if (sawBody && sawRow)
            return false;
        tableStage = stage;
    }
    if (tag == Tag::dl && any)
        return first == Tag::dt && previous == Tag::dd;
    return true;
}

Context inside(const Context &outer, Tag tag)
{
    Context context = outer;
    // Links, insertions and deletions take their parent's content model.
    const bool transparent =
        tag == Tag::a || tag == Tag::ins || tag == Tag::del || tag == Tag::canvas;
    if (!transparent)
        context.phrasingOnly = holdsPhrasing(tag);
    if (tag == Tag::a)
        context.inLink = true;
    if (tag == Tag::address)
        context.inAddress = true;
    if (tag == Tag::header || tag == Tag::footer)
        context.inHeaderOrFooter = true;
    if (tag == Tag::dt || tag == Tag::th)
        context.inTermOrHeaderCell = true;
    if (tag == Tag::caption)
        context.inCaption = true;
    if (tag == Tag::dfn)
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
bool placedByParent(Tag tag)
{
    static const Tags set = tags({Tag::li, Tag::dt, Tag::dd, Tag::tr, Tag::td, Tag::th, Tag::thead,
                                  Tag::tbody, Tag::tfoot, Tag::colgroup, Tag::caption, Tag::col,
                                  Tag::rt, Tag::rp, Tag::summary, Tag::legend, Tag::figcaption});
    return set.test(std::size_t(tag));
}

// The elements placed by their parent whose place depends on the elements
// beside them as well.
bool placedByNeighbours(Tag tag)
{
    return tag == Tag::caption || tag == Tag::summary || tag == Tag::legend ||
        tag == Tag::figcaption;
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
        children(body, tagOf(body), Context{});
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
    xmlNodePtr unwrap(xmlNodePtr node, Tag tag)
    {
        const bool block = !isPhrasing(tag) && tag != Tag::ins && tag != Tag::del;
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

    // An element whose place depends on its parent, in a list of them.
    struct Placed
    {
        xmlNodePtr node;
        Tag tag;
        // The next in its list, an index into m_placed; -1 for none.
        int next = -1;
    };

    // Elements whose place depends on their parent, in order, linked
    // through m_placed: a run of them moved in one piece to a parent of the
    // same kind joins its new list in one step, however long it is.
    struct PlacedList
    {
        int first = -1;
        int last = -1;
        // How many of them are placed by the elements beside them as well.
        int byNeighbours = 0;

        bool isEmpty() const { return first < 0; }
    };

    // What a repair of an element's children leaves: the elements among
    // them whose place depends on their parent, in order, and the first
    // element among them.
    struct Repaired
    {
        PlacedList placed;
        xmlNodePtr firstElement = nullptr;
    };

    void append(PlacedList &list, int index)
    {
        Placed &entry = m_placed[std::size_t(index)];
        entry.next = -1;
        if (list.isEmpty())
            list.first = index;
        else
            m_placed[std::size_t(list.last)].next = index;
        list.last = index;
        if (placedByNeighbours(entry.tag))
            ++list.byNeighbours;
    }

    void append(PlacedList &list, xmlNodePtr node, Tag tag)
    {
        m_placed.push_back({node, tag});
        append(list, int(m_placed.size() - 1));
    }

    void join(PlacedList &list, const PlacedList &tail)
    {
        if (tail.isEmpty())
            return;
        if (list.isEmpty()) {
            list = tail;
            return;
        }
        m_placed[std::size_t(list.last)].next = tail.first;
        list.last = tail.last;
        list.byNeighbours += tail.byNeighbours;
    }

    // Each child where its kind may stand, in one pass over them. An
    // element whose content was repaired and that is then replaced by that
    // content (a list or table that holds what it may not) leaves children
    // that were repaired in a context at least as strict as their new one:
    // only their own place is looked at again, not what they hold, so
    // repairs never read a subtree twice however many levels give way.
    Repaired children(xmlNodePtr parent, Tag parentTag, const Context &context)
    {
        Repaired repaired;
        xmlNodePtr node = parent->children;
        while (node) {
            if (!isElement(node)) {
                node = node->next;
                continue;
            }
            const Tag tag = tagOf(node);
            if (!belongs(node, tag, parentTag, context)) {
                // Its content is looked at again, where it now stands.
                node = unwrap(node, tag);
                continue;
            }
            Repaired inner = children(node, tag, inside(context, tag));
            if (!holdsWhatItMay(node, tag, inner.firstElement)) {
                xmlNodePtr first = node->children;
                xmlNodePtr after = node->next;
                unwrap(node, tag);
                if (first) {
                    xmlNodePtr firstKept = placeMoved(parent, first, after, inner, tag, parentTag,
                                                      context, repaired.placed);
                    if (!repaired.firstElement)
                        repaired.firstElement = firstKept;
                }
                node = after;
                continue;
            }
            if (tag == Tag::img && !xmlHasProp(node, reinterpret_cast<const xmlChar *>("alt")))
                xmlSetProp(node, reinterpret_cast<const xmlChar *>("alt"),
                           reinterpret_cast<const xmlChar *>(""));
            if (placedByParent(tag)) {
                append(repaired.placed, node, tag);
                // Kept in case it gives way later, where it is moved to.
                if (!inner.placed.isEmpty())
                    m_placedIn.emplace(node, inner.placed);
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
    // `end` in `parent` that an element of the kind `movedFrom` (whose
    // repair `moved` tells) left where it stood: the elements among them
    // that stand where they may not give way in turn, and what they held
    // after them. Context only ever adds limits on the way down, but for
    // phrasing: outside phrasing only the elements placed by their parent
    // can stand wrong, and only those are looked at; in a parent of the
    // kind they left, only those placed by their neighbours as well. Gives
    // the first element left in the run.
    xmlNodePtr placeMoved(xmlNodePtr parent, xmlNodePtr first, xmlNodePtr end,
                          const Repaired &moved, Tag movedFrom, Tag parentTag,
                          const Context &context, PlacedList &placed)
    {
        if (context.phrasingOnly) {
            for (xmlNodePtr node = first; node && node != end;) {
                if (!isElement(node)) {
                    node = node->next;
                    continue;
                }
                const Tag tag = tagOf(node);
                if (!belongs(node, tag, parentTag, context)) {
                    first = node == first ? nullptr : first;
                    node = unwrap(node, tag);
                    if (!first)
                        first = node;
                    continue;
                }
                if (placedByParent(tag))
                    append(placed, node, tag);
                node = node->next;
            }
            return first ? firstElementFrom(first, end) : nullptr;
        }
        const bool sameParentKind = movedFrom == parentTag;
        if (sameParentKind && moved.placed.byNeighbours == 0) {
            join(placed, moved.placed);
            return moved.firstElement;
        }
        // Where the first element stood, when it gives way: what stood
        // before it stays (text, or what came before the run).
        bool firstKept = true;
        xmlNodePtr beforeFirst = nullptr;
        for (int index = moved.placed.first; index >= 0;) {
            // Copied: appending relinks it, and m_placed may grow meanwhile.
            const Placed entry = m_placed[std::size_t(index)];
            xmlNodePtr node = entry.node;
            if ((sameParentKind && !placedByNeighbours(entry.tag)) ||
                belongs(node, entry.tag, parentTag, context)) {
                append(placed, index);
                index = entry.next;
                continue;
            }
            if (node == moved.firstElement) {
                firstKept = false;
                beforeFirst = node->prev;
            }
            Repaired held;
            if (const auto found = m_placedIn.find(node); found != m_placedIn.end()) {
                held.placed = found->second;
                m_placedIn.erase(found);
            }
            const xmlNodePtr after = node->next;
            const xmlNodePtr start = unwrap(node, entry.tag);
            if (start != after)
                placeMoved(parent, start, after, held, entry.tag, parentTag, context, placed);
            index = entry.next;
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
    std::unordered_map<xmlNodePtr, PlacedList> m_placedIn;
    // Every list's entries.
    std::vector<Placed> m_placed;
};

} // namespace

void repair(xmlNodePtr body)
{
    Repair().run(body);
}

} // namespace XhtmlContentModel
