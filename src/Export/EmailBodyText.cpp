#include "Export/EmailBodyText.h"

#include "Export/HtmlTree.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace EmailBodyText {

namespace {

using HtmlTree::attribute;
using HtmlTree::elementName;
using HtmlTree::text;

bool isOneOf(const QString &name, std::initializer_list<const char *> names)
{
    for (const char *candidate : names) {
        if (name == QLatin1String(candidate))
            return true;
    }
    return false;
}

// Characters a mail program would show as boxes or not at all: the object
// replacement character and controls other than tab and line feed.
bool isDropped(char16_t c)
{
    return c == 0xFFFC || (c < 0x20 && c != u'\t' && c != u'\n');
}

bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// Lines made of text, each started by what encloses it: a list item's
// marker on its first line and spaces as wide on the others, "> " for a
// quotation. Blocks ask for a new line or a blank line before what follows;
// spaces are collapsed as a browser does, but in code.
class Lines
{
public:
    void write(const QString &content, bool preformatted)
    {
        for (const QChar c : content) {
            char16_t u = c.unicode();
            if (u == u'\r' && !preformatted)
                u = u' ';
            else if (isDropped(u))
                continue;
            if (preformatted) {
                if (u == u'\n') {
                    openLine();
                    endLine();
                    continue;
                }
            } else if (isSpace(u)) {
                m_pendingSpace = m_lineOpen;
                continue;
            }
            openLine();
            if (m_pendingSpace) {
                m_out += u' ';
                m_pendingSpace = false;
            }
            m_out += QChar(u);
        }
    }

    void lineBreak()
    {
        openLine();
        endLine();
    }

    void endBlock(bool blankLine)
    {
        if (m_lineOpen)
            endLine();
        if (blankLine && !m_out.isEmpty())
            m_pendingBlank = true;
    }

    // What starts the lines of a quotation or a list item: `first` on its
    // first line, `rest` on the others, `blank` on a blank line inside it.
    // An item's marker is kept at any depth; see maxIndentLevels.
    void pushPrefix(const QString &first, const QString &rest, const QString &blank,
                    bool itemMarker)
    {
        m_prefixes.append({first, rest, blank, itemMarker});
    }

    void popPrefix()
    {
        if (m_prefixes.isEmpty())
            return;
        m_prefixes.removeLast();
        m_usedCount = std::min(m_usedCount, m_prefixes.size());
    }

    qsizetype size() const { return m_out.size(); }
    QString since(qsizetype position) const { return m_out.mid(position); }

    QString result() const
    {
        qsizetype begin = 0;
        qsizetype end = m_out.size();
        while (begin < end && m_out.at(begin) == u'\n')
            ++begin;
        while (end > begin && isSpace(m_out.at(end - 1).unicode()))
            --end;
        return m_out.mid(begin, end - begin);
    }

private:
    struct Prefix
    {
        QString first;
        QString rest;
        QString blank;
        bool itemMarker;
    };

    void openLine()
    {
        if (m_lineOpen)
            return;
        // The blank line before a quotation or an item belongs to what
        // encloses it: only the marks already in use go on it, so a blank
        // line before a quotation stays blank and two quotations in a row
        // stay apart.
        const qsizetype shownUsed = std::min<qsizetype>(m_usedCount, maxIndentLevels);
        if (m_pendingBlank && !m_out.isEmpty()) {
            for (qsizetype i = 0; i < shownUsed; ++i)
                m_out += m_prefixes.at(i).blank;
            m_out += u'\n';
        }
        m_pendingBlank = false;
        for (qsizetype i = 0; i < shownUsed; ++i)
            m_out += m_prefixes.at(i).rest;
        // The prefixes pushed since the last line start on this one: each is
        // looked at once, so a line costs what it shows.
        for (qsizetype i = m_usedCount; i < m_prefixes.size(); ++i) {
            const Prefix &prefix = m_prefixes.at(i);
            if (i < maxIndentLevels || prefix.itemMarker)
                m_out += prefix.first;
        }
        m_usedCount = m_prefixes.size();
        m_lineOpen = true;
        m_pendingSpace = false;
    }

    void endLine()
    {
        m_out += u'\n';
        m_lineOpen = false;
        m_pendingSpace = false;
    }

    QString m_out;
    QList<Prefix> m_prefixes;
    // How many prefixes, from the outermost, have started a line: the
    // others were pushed since, and start the next line.
    qsizetype m_usedCount = 0;
    bool m_lineOpen = false;
    bool m_pendingSpace = false;
    bool m_pendingBlank = false;
};

xmlNodePtr firstElement(xmlNodePtr node)
{
    for (; node; node = node->next) {
        if (node->type == XML_ELEMENT_NODE)
            return node;
        if (node->type == XML_TEXT_NODE && !text(node->content).trimmed().isEmpty())
            return nullptr;
    }
    return nullptr;
}

bool isCheckbox(xmlNodePtr node)
{
    return node && elementName(node) == QStringLiteral("input") &&
        attribute(node, "type").toLower() == QStringLiteral("checkbox");
}

bool isChecked(xmlNodePtr node)
{
    return xmlHasProp(node, reinterpret_cast<const xmlChar *>("checked")) != nullptr;
}

// The task box that starts a list item, directly or as the first thing of
// its first paragraph.
xmlNodePtr taskBox(xmlNodePtr item)
{
    xmlNodePtr first = firstElement(item->children);
    if (first && elementName(first) == QStringLiteral("p"))
        first = firstElement(first->children);
    return isCheckbox(first) ? first : nullptr;
}

bool isLinkAddress(const QString &href)
{
    const QString scheme = QUrl(href).scheme().toLower();
    return scheme == QStringLiteral("http") || scheme == QStringLiteral("https") ||
        scheme == QStringLiteral("mailto");
}

class Walker
{
public:
    explicit Walker(Lines &lines)
        : m_lines(lines)
    {
    }

    void children(xmlNodePtr parent)
    {
        for (xmlNodePtr node = parent->children; node; node = node->next)
            visit(node);
    }

private:
    void visit(xmlNodePtr node)
    {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            m_lines.write(text(node->content), m_preformatted > 0);
            return;
        }
        if (node->type != XML_ELEMENT_NODE || node == m_skip)
            return;
        const QString name = elementName(node);
        if (isOneOf(name, {"script", "style", "head", "title", "template", "noscript", "iframe",
                           "object", "embed", "select", "textarea"}))
            return;
        if (name == QStringLiteral("br")) {
            m_lines.lineBreak();
        } else if (name == QStringLiteral("hr")) {
            m_lines.endBlock(true);
            m_lines.write(QStringLiteral("---"), true);
            m_lines.endBlock(true);
        } else if (name == QStringLiteral("img")) {
            const QString alt = attribute(node, "alt").simplified();
            if (!alt.isEmpty())
                m_lines.write(u'[' + alt + u']', false);
        } else if (isCheckbox(node)) {
            m_lines.write(isChecked(node) ? QStringLiteral("[x] ") : QStringLiteral("[ ] "), false);
        } else if (name == QStringLiteral("a")) {
            link(node);
        } else if (name == QStringLiteral("pre")) {
            m_lines.endBlock(true);
            ++m_preformatted;
            children(node);
            --m_preformatted;
            m_lines.endBlock(true);
        } else if (name == QStringLiteral("blockquote")) {
            m_lines.endBlock(true);
            m_lines.pushPrefix(QStringLiteral("> "), QStringLiteral("> "), QStringLiteral(">"),
                               false);
            children(node);
            m_lines.endBlock(false);
            m_lines.popPrefix();
            m_lines.endBlock(true);
        } else if (name == QStringLiteral("ul") || name == QStringLiteral("ol")) {
            list(node, name == QStringLiteral("ol"));
        } else if (name == QStringLiteral("li")) {
            // An item outside a list.
            item(node, QStringLiteral("- "));
        } else if (name == QStringLiteral("table")) {
            m_lines.endBlock(true);
            rows(node);
            m_lines.endBlock(true);
        } else if (isOneOf(name, {"p", "h1", "h2", "h3", "h4", "h5", "h6", "dl", "figure",
                                  "details"})) {
            m_lines.endBlock(true);
            children(node);
            m_lines.endBlock(true);
        } else if (isOneOf(name, {"div", "section", "article", "header", "footer", "main", "aside",
                                  "nav", "address", "figcaption", "summary", "dt", "dd", "caption",
                                  "form", "fieldset", "legend", "center", "tr", "td", "th",
                                  "body"})) {
            m_lines.endBlock(false);
            children(node);
            m_lines.endBlock(false);
        } else {
            children(node);
        }
    }

    void link(xmlNodePtr node)
    {
        const qsizetype start = m_lines.size();
        children(node);
        const QString href = attribute(node, "href").trimmed();
        if (!isLinkAddress(href))
            return;
        const QString shown = m_lines.since(start).simplified();
        const QString address = href.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive)
            ? href.mid(7)
            : href;
        if (shown != href && shown != address)
            m_lines.write(QStringLiteral(" (") + href + u')', false);
    }

    void list(xmlNodePtr node, bool ordered)
    {
        const bool outermost = m_listDepth == 0;
        m_lines.endBlock(outermost);
        ++m_listDepth;
        bool validStart = false;
        qint64 number = ordered ? attribute(node, "start").toLongLong(&validStart) : 1;
        if (!validStart)
            number = 1;
        for (xmlNodePtr child = node->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE) {
                if (child->type == XML_TEXT_NODE)
                    m_lines.write(text(child->content), false);
                continue;
            }
            if (elementName(child) != QStringLiteral("li")) {
                visit(child);
                continue;
            }
            bool validValue = false;
            const qint64 value = attribute(child, "value").toLongLong(&validValue);
            if (ordered && validValue)
                number = value;
            QString marker = ordered ? QString::number(number) + QStringLiteral(". ")
                                     : QStringLiteral("- ");
            xmlNodePtr box = ordered ? nullptr : taskBox(child);
            if (box)
                marker = isChecked(box) ? QStringLiteral("[x] ") : QStringLiteral("[ ] ");
            xmlNodePtr skipped = m_skip;
            m_skip = box;
            item(child, marker);
            m_skip = skipped;
            // Counting stops at the largest number the count holds: the
            // items after it show that number again.
            if (number < std::numeric_limits<qint64>::max())
                ++number;
        }
        --m_listDepth;
        m_lines.endBlock(outermost);
    }

    void item(xmlNodePtr node, const QString &marker)
    {
        m_lines.endBlock(false);
        m_lines.pushPrefix(marker, QString(marker.size(), u' '), QString(), true);
        children(node);
        m_lines.endBlock(false);
        m_lines.popPrefix();
    }

    // Each row on a line of its own, its cells' text between " | ". Cells
    // outside any row make one row, as a browser puts them in one. The
    // parse moved what stood outside the cells before the table; what still
    // stands among rows or cells was lifted out of cells nested deeper than
    // a page nests, and is written where it stands: beside the cells of a
    // row as one more cell, among rows on lines of its own.
    void rows(xmlNodePtr node)
    {
        QStringList loose;
        for (xmlNodePtr child = node->children; child; child = child->next) {
            if (isCell(child)) {
                loose << cellText(child, child->next);
                continue;
            }
            if (!isContent(child))
                continue;
            writeRow(loose);
            loose.clear();
            const QString name = child->type == XML_ELEMENT_NODE ? elementName(child) : QString();
            if (name == QStringLiteral("tr")) {
                writeRow(rowCells(child));
            } else if (isOneOf(name, {"thead", "tbody", "tfoot"})) {
                rows(child);
            } else {
                m_lines.endBlock(false);
                visit(child);
                m_lines.endBlock(false);
            }
        }
        writeRow(loose);
    }

    // The row's cells; what stands between them makes cells of its own.
    static QStringList rowCells(xmlNodePtr row)
    {
        QStringList cells;
        xmlNodePtr child = row->children;
        while (child) {
            xmlNodePtr end = child->next;
            if (!isCell(child)) {
                while (end && !isCell(end))
                    end = end->next;
            }
            const QString cell = cellText(child, end);
            if (isCell(child) || !cell.isEmpty())
                cells << cell;
            child = end;
        }
        return cells;
    }

    static bool isCell(xmlNodePtr node)
    {
        return node->type == XML_ELEMENT_NODE && isOneOf(elementName(node), {"td", "th"});
    }

    // Elements, and text other than white space.
    static bool isContent(xmlNodePtr node)
    {
        if (node->type == XML_ELEMENT_NODE)
            return true;
        return (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) &&
            !text(node->content).trimmed().isEmpty();
    }

    // The text of the nodes from `first` up to `end`, on one line.
    static QString cellText(xmlNodePtr first, xmlNodePtr end)
    {
        Lines cellLines;
        Walker cellWalker(cellLines);
        for (xmlNodePtr node = first; node != end; node = node->next)
            cellWalker.visit(node);
        return cellLines.result().simplified();
    }

    void writeRow(const QStringList &cells)
    {
        if (cells.isEmpty())
            return;
        m_lines.endBlock(false);
        m_lines.write(cells.join(QStringLiteral(" | ")), false);
        m_lines.endBlock(false);
    }

    Lines &m_lines;
    int m_preformatted = 0;
    int m_listDepth = 0;
    xmlNodePtr m_skip = nullptr;
};

} // namespace

std::optional<QString> fromHtml(const QString &html)
{
    const HtmlTree::Document document = HtmlTree::parse(html.toUtf8(), HtmlTree::Styles::dropped);
    xmlNodePtr body = HtmlTree::body(document.get());
    if (!body)
        return std::nullopt;
    Lines lines;
    Walker(lines).children(body);
    return lines.result();
}

} // namespace EmailBodyText
