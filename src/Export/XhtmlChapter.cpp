#include "Export/XhtmlChapter.h"

#include "Export/ExportError.h"
#include "Export/HtmlTree.h"
#include "Export/XhtmlContentModel.h"
#include "Export/XmlCharacters.h"

#include <QByteArray>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <memory>
#include <optional>

namespace {

using HtmlTree::attribute;
using HtmlTree::elementName;
using HtmlTree::text;

QByteArray utf8(const QString &value)
{
    return value.toUtf8();
}

const xmlChar *xml(const QByteArray &bytes)
{
    return reinterpret_cast<const xmlChar *>(bytes.constData());
}

void setAttribute(xmlNodePtr node, const char *name, const QString &value)
{
    xmlSetProp(node, reinterpret_cast<const xmlChar *>(name), xml(utf8(value)));
}

void removeAttribute(xmlNodePtr node, const char *name)
{
    if (xmlAttrPtr attr = xmlHasProp(node, reinterpret_cast<const xmlChar *>(name)))
        xmlRemoveProp(attr);
}

// Elements a book's chapter cannot carry: scripts (a book that runs script
// must declare it), styles and head elements out of place, embedded objects
// and frames that would load outside content, and media sources and text
// tracks and image-map areas, which only name files or places the book does
// not carry, and suggestion lists, which are never shown. What libxml2 put
// inside a void one among them already stands after it, and stays.
bool isRemovedElement(const QString &name)
{
    static const QSet<QString> removed{
        QStringLiteral("script"),   QStringLiteral("style"),    QStringLiteral("link"),
        QStringLiteral("meta"),     QStringLiteral("base"),     QStringLiteral("title"),
        QStringLiteral("object"),   QStringLiteral("embed"),    QStringLiteral("iframe"),
        QStringLiteral("frame"),    QStringLiteral("frameset"), QStringLiteral("applet"),
        QStringLiteral("noscript"), QStringLiteral("head"),     QStringLiteral("source"),
        QStringLiteral("track"),    QStringLiteral("area"),     QStringLiteral("param"),
        QStringLiteral("datalist"),
    };
    return removed.contains(name);
}

// The elements of HTML that may stand in a chapter's body. Anything else in
// a note's raw HTML is not an element a book reader knows, or one that
// cannot work in a book (media without their files, picture sources, forms
// and their controls, image maps) or whose values a reader checks (times,
// data, meters): its content stays, the tag goes. A video's or audio's
// content is what readers show in its place.
bool isBodyElement(const QString &name)
{
    static const QSet<QString> known = [] {
        QSet<QString> set;
        for (const char *tag :
             {"a",        "abbr",       "address", "article",  "aside",      "b",      "bdi",
              "bdo",      "blockquote", "br",      "canvas",   "caption",    "cite",   "code",
              "col",      "colgroup",   "dd",      "del",      "details",    "dfn",    "dialog",
              "div",      "dl",         "dt",      "em",       "fieldset",   "figcaption",
              "figure",   "footer",     "h1",      "h2",       "h3",         "h4",     "h5",
              "h6",       "header",     "hr",      "i",        "img",        "input",  "ins",
              "kbd",      "legend",     "li",      "mark",     "nav",        "ol",     "p",
              "pre",      "q",          "rp",      "rt",       "ruby",       "s",      "samp",
              "section",  "small",      "span",    "strong",   "sub",        "summary", "sup",
              "table",    "tbody",      "td",      "tfoot",    "th",         "thead",  "tr",
              "u",        "ul",         "var",     "wbr"})
            set.insert(QString::fromLatin1(tag));
        return set;
    }();
    return known.contains(name);
}

bool isNumber(const QString &value, int minimum, int maximum)
{
    if (value.isEmpty() || value.size() > 6)
        return false;
    for (const QChar c : value) {
        if (c < u'0' || c > u'9')
            return false;
    }
    const int number = value.toInt();
    return number >= minimum && number <= maximum;
}

// A style that reaches outside the book: a resource address, or an escape
// that could spell one. A book may only use resources it carries.
bool loadsResource(const QString &style)
{
    static const QRegularExpression pattern(QStringLiteral("url\\s*\\(|image-set\\s*\\(|\\\\"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(style).hasMatch();
}

bool isInteger(const QString &value)
{
    static const QRegularExpression pattern(QStringLiteral("^-?[0-9]{1,9}$"));
    return pattern.match(value).hasMatch();
}

bool isOneOf(const QString &value, std::initializer_list<const char *> allowed)
{
    for (const char *candidate : allowed) {
        if (value == QLatin1String(candidate))
            return true;
    }
    return false;
}

// The value a book reader accepts for the attribute, or nothing when the
// attribute goes. Readers check every attribute against the element it is
// on, so only the ones HTML defines there are kept, with values it allows;
// only the embedded source of an image is part of the book, so alternative
// sources, media and other addresses outside it go (links stay), and a
// style may not load anything either. A boolean attribute's value is its
// own name, as XHTML writes it.
std::optional<QString> valueInBook(const QString &element, const QString &name,
                                   const QString &value)
{
    if (name.startsWith(QStringLiteral("data-")))
        return name.size() > 5 ? std::optional(value) : std::nullopt;
    if (name == QStringLiteral("class") || name == QStringLiteral("title") ||
        name == QStringLiteral("id"))
        return value;
    if (name == QStringLiteral("style"))
        return loadsResource(value) ? std::nullopt : std::optional(value);
    if (name == QStringLiteral("dir")) {
        const QString direction = value.toLower();
        return isOneOf(direction, {"ltr", "rtl", "auto"}) ? std::optional(direction)
                                                          : std::nullopt;
    }
    if (name == QStringLiteral("hidden"))
        return name;
    if (name == QStringLiteral("translate"))
        return isOneOf(value.toLower(), {"", "yes", "no"}) ? std::optional(value.toLower())
                                                           : std::nullopt;

    const auto boolean = [&](std::initializer_list<const char *> elements) {
        return isOneOf(element, elements) ? std::optional(name) : std::nullopt;
    };
    const auto number = [&](std::initializer_list<const char *> elements, int minimum,
                            int maximum) {
        return isOneOf(element, elements) && isNumber(value, minimum, maximum)
            ? std::optional(value)
            : std::nullopt;
    };
    if (name == QStringLiteral("href"))
        return element == QStringLiteral("a") ? std::optional(value) : std::nullopt;
    if (name == QStringLiteral("src") || name == QStringLiteral("alt"))
        return element == QStringLiteral("img") ? std::optional(value) : std::nullopt;
    if (name == QStringLiteral("width") || name == QStringLiteral("height"))
        return number({"img", "canvas"}, 0, 100000);
    if (name == QStringLiteral("colspan"))
        return number({"td", "th"}, 1, 1000);
    if (name == QStringLiteral("rowspan"))
        return number({"td", "th"}, 0, 65534);
    if (name == QStringLiteral("span"))
        return number({"col", "colgroup"}, 1, 1000);
    if (name == QStringLiteral("scope"))
        return element == QStringLiteral("th") &&
                isOneOf(value.toLower(), {"row", "col", "rowgroup", "colgroup"})
            ? std::optional(value.toLower())
            : std::nullopt;
    if (name == QStringLiteral("abbr"))
        return element == QStringLiteral("th") ? std::optional(value) : std::nullopt;
    if (name == QStringLiteral("start"))
        return element == QStringLiteral("ol") && isInteger(value) ? std::optional(value)
                                                                   : std::nullopt;
    if (name == QStringLiteral("value"))
        return element == QStringLiteral("li") && isInteger(value) ? std::optional(value)
                                                                   : std::nullopt;
    if (name == QStringLiteral("type")) {
        if (element == QStringLiteral("ol"))
            return isOneOf(value, {"1", "a", "A", "i", "I"}) ? std::optional(value) : std::nullopt;
        if (element == QStringLiteral("input"))
            return value.toLower();
        return std::nullopt;
    }
    if (name == QStringLiteral("reversed"))
        return boolean({"ol"});
    if (name == QStringLiteral("open"))
        return boolean({"details", "dialog"});
    if (name == QStringLiteral("checked"))
        return boolean({"input"});
    if (name == QStringLiteral("disabled"))
        return boolean({"input", "fieldset"});
    return std::nullopt;
}

bool isXmlName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9._-]*$"));
    return pattern.match(name).hasMatch();
}

// Links a reader can follow: web and mail addresses, and places inside the
// chapter (checked against its ids later).
bool isKeptLink(const QString &href)
{
    if (href.startsWith(u'#'))
        return true;
    const QString scheme = QUrl(href).scheme().toLower();
    return scheme == QStringLiteral("http") || scheme == QStringLiteral("https") ||
        scheme == QStringLiteral("mailto");
}

void replaceByChildren(xmlNodePtr node)
{
    while (xmlNodePtr child = node->children) {
        xmlUnlinkNode(child);
        xmlAddPrevSibling(node, child);
    }
    xmlUnlinkNode(node);
    xmlFreeNode(node);
}

// Controls a browser draws as boxes of their own, whose text a reader sees
// apart from the text around them.
bool isBoxedControl(const QString &name)
{
    return isOneOf(name, {"button", "select", "option", "textarea", "input"});
}

// Whether the neighbour's text, or the element, would run into what stands
// beside it: comments and the like are passed over.
bool runsInto(xmlNodePtr neighbour, bool before)
{
    while (neighbour && neighbour->type != XML_ELEMENT_NODE && neighbour->type != XML_TEXT_NODE)
        neighbour = before ? neighbour->prev : neighbour->next;
    if (!neighbour)
        return false;
    if (neighbour->type == XML_ELEMENT_NODE)
        return true;
    const QByteArray content(reinterpret_cast<const char *>(neighbour->content));
    if (content.isEmpty())
        return false;
    const char c = before ? content.back() : content.front();
    return c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f';
}

// A control's box is gone from the book, and its text stays: a space on
// either side where it would otherwise run into its neighbours keeps the
// words apart, as the boxes kept them.
void setApart(xmlNodePtr control)
{
    if (runsInto(control->prev, true))
        HtmlTree::insertBefore(xmlNewDocText(control->doc, xml(" ")), control);
    if (runsInto(control->next, false))
        HtmlTree::insertBefore(xmlNewDocText(control->doc, xml(" ")), control->next);
}

// Control characters are taken out of text only once it is parsed, where
// leaving one out cannot make new markup.
void keepAllowedCharacters(xmlNodePtr textNode)
{
    const QString written = text(textNode->content);
    const QString allowed = XmlCharacters::allowedOnly(written);
    if (allowed != written)
        xmlNodeSetContent(textNode, xml(utf8(allowed)));
}

struct Cleaner
{
    QSet<QString> ids;
    // Per id, the first number not yet tried for a repeat of it.
    QHash<QString, int> nextNumber;
    qsizetype idsTried = 0;

    void cleanChildren(xmlNodePtr parent)
    {
        xmlNodePtr node = parent->children;
        while (node) {
            xmlNodePtr next = node->next;
            if (node->type == XML_ELEMENT_NODE) {
                clean(node);
            } else if (node->type == XML_TEXT_NODE) {
                keepAllowedCharacters(node);
            } else if (node->type == XML_COMMENT_NODE || node->type == XML_PI_NODE ||
                       node->type == XML_DTD_NODE) {
                xmlUnlinkNode(node);
                xmlFreeNode(node);
            }
            node = next;
        }
    }

    void clean(xmlNodePtr node)
    {
        const QString name = elementName(node);
        if (isRemovedElement(name)) {
            xmlUnlinkNode(node);
            xmlFreeNode(node);
            return;
        }
        if (name == QStringLiteral("input")) {
            // Only a task's box is kept; any other control of a form stands
            // for its label or value.
            const QString type = attribute(node, "type").toLower();
            if (type != QStringLiteral("checkbox") && type != QStringLiteral("radio")) {
                setApart(node);
                const QString shown =
                    attribute(node, type == QStringLiteral("image") ? "alt" : "value");
                xmlAddPrevSibling(node, xmlNewText(xml(utf8(XmlCharacters::allowedOnly(shown)))));
                xmlUnlinkNode(node);
                xmlFreeNode(node);
                return;
            }
        } else if (isBoxedControl(name)) {
            setApart(node);
        }
        cleanAttributes(node, name);
        if (name == QStringLiteral("img")) {
            // Only images inside the book show: one the export could not
            // embed is left as its description.
            if (!attribute(node, "src").startsWith(QStringLiteral("data:"))) {
                xmlNodePtr alt = xmlNewText(xml(utf8(attribute(node, "alt"))));
                xmlAddPrevSibling(node, alt);
                xmlUnlinkNode(node);
                xmlFreeNode(node);
                return;
            }
        }
        cleanChildren(node);
        // The renderer's empty anchor before a heading's text has nothing
        // left once its old name is gone.
        if (name == QStringLiteral("a") && !node->properties && !node->children) {
            xmlUnlinkNode(node);
            xmlFreeNode(node);
            return;
        }
        if (!isBodyElement(name)) {
            replaceByChildren(node);
            return;
        }
    }

    void cleanAttributes(xmlNodePtr node, const QString &element)
    {
        xmlAttrPtr attr = node->properties;
        while (attr) {
            xmlAttrPtr next = attr->next;
            const QString name = text(attr->name).toLower();
            // Event handlers, foreign names, namespace declarations and the
            // old anchor name (the element's id does its work) all go.
            const bool drop = name.startsWith(QStringLiteral("on")) || !isXmlName(name) ||
                name == QStringLiteral("xmlns") || attr->ns ||
                (element == QStringLiteral("a") && name == QStringLiteral("name"));
            if (drop) {
                xmlRemoveProp(attr);
            } else {
                const QByteArray rawName(reinterpret_cast<const char *>(attr->name));
                // Checked as it will be written, without the characters XML
                // does not allow.
                const QString written = attribute(node, rawName.constData());
                const std::optional<QString> value =
                    valueInBook(element, name, XmlCharacters::allowedOnly(written));
                if (!value) {
                    xmlRemoveProp(attr);
                } else if (rawName != name.toUtf8()) {
                    // Names are written in lower case, as XHTML has them.
                    xmlRemoveProp(attr);
                    setAttribute(node, name.toUtf8().constData(), *value);
                } else if (*value != written) {
                    setAttribute(node, rawName.constData(), *value);
                }
            }
            attr = next;
        }
        if (xmlHasProp(node, reinterpret_cast<const xmlChar *>("id"))) {
            static const QRegularExpression space(QStringLiteral("\\s"));
            const QString id = attribute(node, "id");
            if (id.isEmpty() || id.contains(space))
                removeAttribute(node, "id");
            else
                setAttribute(node, "id", uniqueId(id));
        }
        if (element == QStringLiteral("a") &&
            xmlHasProp(node, reinterpret_cast<const xmlChar *>("href"))) {
            if (!isKeptLink(attribute(node, "href")))
                removeAttribute(node, "href");
        }
    }

    // The id itself when it is free, else the id and the first free number
    // from 2 on. Counting on from the last number given to the same id keeps
    // many repeats of one heading linear.
    QString uniqueId(const QString &id)
    {
        ++idsTried;
        if (!ids.contains(id)) {
            ids.insert(id);
            return id;
        }
        int &n = nextNumber[id];
        if (n < 2)
            n = 2;
        QString candidate;
        do {
            ++idsTried;
            candidate = id + u'-' + QString::number(n++);
        } while (ids.contains(candidate));
        ids.insert(candidate);
        return candidate;
    }
};

QString serialise(xmlNodePtr node)
{
    std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buffer(xmlBufferCreate(), xmlBufferFree);
    xmlSaveCtxtPtr save =
        xmlSaveToBuffer(buffer.get(), "UTF-8", XML_SAVE_AS_XML | XML_SAVE_XHTML | XML_SAVE_NO_DECL);
    if (!save)
        return QString();
    xmlSaveTree(save, node);
    xmlSaveClose(save);
    return QString::fromUtf8(reinterpret_cast<const char *>(xmlBufferContent(buffer.get())),
                             xmlBufferLength(buffer.get()));
}

// What the finished chapter holds: the ids in it, the links to places in
// it and its h1 to h3 elements with their levels, in document order.
struct Landmarks
{
    QSet<QString> ids;
    QList<xmlNodePtr> fragmentLinks;
    QList<std::pair<xmlNodePtr, int>> headings;

    void collect(xmlNodePtr parent)
    {
        for (xmlNodePtr node = parent->children; node; node = node->next) {
            if (node->type != XML_ELEMENT_NODE)
                continue;
            const QString name = elementName(node);
            const QString id = attribute(node, "id");
            if (!id.isEmpty())
                ids.insert(id);
            if (name == QStringLiteral("a") && attribute(node, "href").startsWith(u'#'))
                fragmentLinks.append(node);
            if (name.size() == 2 && name.at(0) == u'h' && name.at(1) >= u'1' &&
                name.at(1) <= u'3')
                headings.append({node, name.at(1).digitValue()});
            collect(node);
        }
    }
};

} // namespace

XhtmlChapter::XhtmlChapter(const QString &bodyHTML)
{
    // "&#" that starts no character reference is text, as a browser reads
    // it; the HTML parser would drop it.
    static const QRegularExpression strayReference(
        QStringLiteral("&#(?![0-9]|[xX][0-9A-Fa-f])"));
    const QString html =
        XmlCharacters::withoutNonCharacters(bodyHTML).replace(strayReference,
                                                              QStringLiteral("&amp;#"));
    const QByteArray page = QByteArrayLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                                              "</head><body>") +
        html.toUtf8() + QByteArrayLiteral("</body></html>");
    const HtmlTree::Document doc = HtmlTree::parse(page);
    xmlNodePtr body = HtmlTree::body(doc.get());
    // A chapter with part of the note missing is never made.
    if (!body)
        throw ExportError::epubCreationFailed(
            QStringLiteral("the note's HTML could not be read to its end"));

    Cleaner cleaner;
    cleaner.cleanChildren(body);
    XhtmlContentModel::repair(body);
    // Ids and links are looked at in the repaired chapter: an element whose
    // tag went took its id along.
    Landmarks landmarks;
    landmarks.collect(body);
    for (xmlNodePtr link : std::as_const(landmarks.fragmentLinks)) {
        const QString target = QUrl::fromPercentEncoding(attribute(link, "href").mid(1).toUtf8());
        if (!landmarks.ids.contains(target))
            removeAttribute(link, "href");
    }
    for (const auto &[node, level] : std::as_const(landmarks.headings)) {
        xmlChar *content = xmlNodeGetContent(node);
        const QString title = text(content).simplified();
        xmlFree(content);
        if (title.isEmpty())
            continue;
        QString id = attribute(node, "id");
        if (id.isEmpty()) {
            id = cleaner.uniqueId(QStringLiteral("heading-%1").arg(m_headings.size() + 1));
            setAttribute(node, "id", id);
        }
        m_headings.append({id, title, level});
    }
    m_idsTried = cleaner.idsTried;
    for (xmlNodePtr child = body->children; child; child = child->next)
        m_body += serialise(child);
}
