#include "Export/XhtmlChapter.h"

#include "Export/XmlCharacters.h"

#include <QByteArray>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <memory>

namespace {

QString text(const xmlChar *value)
{
    return value ? QString::fromUtf8(reinterpret_cast<const char *>(value)) : QString();
}

QByteArray utf8(const QString &value)
{
    return value.toUtf8();
}

const xmlChar *xml(const QByteArray &bytes)
{
    return reinterpret_cast<const xmlChar *>(bytes.constData());
}

QString attribute(xmlNodePtr node, const char *name)
{
    xmlChar *value = xmlGetProp(node, reinterpret_cast<const xmlChar *>(name));
    const QString result = text(value);
    xmlFree(value);
    return result;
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

QString elementName(xmlNodePtr node)
{
    return text(node->name).toLower();
}

// Elements a book's chapter cannot carry: scripts (a book that runs script
// must declare it), styles and head elements out of place, embedded objects
// and frames that would load outside content, and media sources and text
// tracks, which only name files the book does not carry. What the parser put
// inside a void one among them is not its content and stays.
bool isRemovedElement(const QString &name)
{
    static const QSet<QString> removed{
        QStringLiteral("script"),   QStringLiteral("style"),    QStringLiteral("link"),
        QStringLiteral("meta"),     QStringLiteral("base"),     QStringLiteral("title"),
        QStringLiteral("object"),   QStringLiteral("embed"),    QStringLiteral("iframe"),
        QStringLiteral("frame"),    QStringLiteral("frameset"), QStringLiteral("applet"),
        QStringLiteral("noscript"), QStringLiteral("head"),     QStringLiteral("source"),
        QStringLiteral("track"),
    };
    return removed.contains(name);
}

// The elements of HTML that may stand in a chapter's body. Anything else in
// a note's raw HTML is not an element a book reader knows: its content stays,
// the tag goes.
bool isBodyElement(const QString &name)
{
    static const QSet<QString> known = [] {
        QSet<QString> set;
        for (const char *tag :
             {"a",        "abbr",     "address",  "area",       "article",  "aside",  "audio",
              "b",        "bdi",      "bdo",      "blockquote", "br",       "button", "canvas",
              "caption",  "cite",     "code",     "col",        "colgroup", "data",   "datalist",
              "dd",       "del",      "details",  "dfn",        "dialog",   "div",    "dl",
              "dt",       "em",       "fieldset", "figcaption", "figure",   "footer", "form",
              "h1",       "h2",       "h3",       "h4",         "h5",       "h6",     "header",
              "hgroup",   "hr",       "i",        "img",        "input",    "ins",    "kbd",
              "label",    "legend",   "li",       "main",       "map",      "mark",   "meter",
              "nav",      "ol",       "optgroup", "option",     "output",   "p",      "picture",
              "pre",      "progress", "q",        "rp",         "rt",       "ruby",   "s",
              "samp",     "section",  "select",   "small",      "source",   "span",   "strong",
              "sub",      "summary",  "sup",      "table",      "tbody",    "td",     "template",
              "textarea", "tfoot",    "th",       "thead",      "time",     "tr",     "track",
              "u",        "ul",       "var",      "video",      "wbr"})
            set.insert(QString::fromLatin1(tag));
        return set;
    }();
    return known.contains(name);
}

// Elements that never have content. The HTML parser only knows the older
// ones, and puts the text that follows a newer one (or an embed) inside it.
bool isVoidElement(const QString &name)
{
    static const QSet<QString> empty{
        QStringLiteral("area"),   QStringLiteral("base"),  QStringLiteral("br"),
        QStringLiteral("col"),    QStringLiteral("embed"), QStringLiteral("hr"),
        QStringLiteral("img"),    QStringLiteral("input"), QStringLiteral("keygen"),
        QStringLiteral("link"),   QStringLiteral("meta"),  QStringLiteral("param"),
        QStringLiteral("source"), QStringLiteral("track"), QStringLiteral("wbr"),
    };
    return empty.contains(name);
}

// Moves what the parser put inside an element to just after it, in order.
void moveChildrenAfter(xmlNodePtr node)
{
    xmlNodePtr after = node;
    while (xmlNodePtr child = node->children) {
        xmlUnlinkNode(child);
        // Text next to text is merged: the node holding it comes back.
        if (xmlNodePtr added = xmlAddNextSibling(after, child))
            after = added;
        else
            xmlFreeNode(child);
    }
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

// Whether a book reader accepts the attribute with its value. Only the
// embedded source of an image is part of the book, so alternative sources
// and the media addresses outside it go; values HTML restricts must be
// valid ones.
bool isAllowedInBook(const QString &element, const QString &name, const QString &value)
{
    if (name == QStringLiteral("srcset") || name == QStringLiteral("sizes"))
        return false;
    if (name == QStringLiteral("style"))
        return !loadsResource(value);
    if (name == QStringLiteral("dir")) {
        const QString direction = value.toLower();
        return direction == QStringLiteral("ltr") || direction == QStringLiteral("rtl") ||
            direction == QStringLiteral("auto");
    }
    if (name == QStringLiteral("colspan") || name == QStringLiteral("span"))
        return isNumber(value, 1, 1000);
    if (name == QStringLiteral("rowspan"))
        return isNumber(value, 0, 65534);
    if ((name == QStringLiteral("src") && element != QStringLiteral("img")) ||
        name == QStringLiteral("poster"))
        return value.startsWith(QStringLiteral("data:"));
    return true;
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

struct Cleaner
{
    QSet<QString> ids;
    // Per id, the first number not yet tried for a repeat of it.
    QHash<QString, int> nextNumber;
    qsizetype idsTried = 0;
    QList<xmlNodePtr> fragmentLinks;
    QList<std::pair<xmlNodePtr, int>> headings;

    void cleanChildren(xmlNodePtr parent)
    {
        xmlNodePtr node = parent->children;
        while (node) {
            // The text a void element was given belongs after it; it is
            // cleaned in its turn.
            if (node->type == XML_ELEMENT_NODE && isVoidElement(elementName(node)))
                moveChildrenAfter(node);
            xmlNodePtr next = node->next;
            if (node->type == XML_ELEMENT_NODE) {
                clean(node);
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
        if (name.size() == 2 && name.at(0) == u'h' && name.at(1) >= u'1' && name.at(1) <= u'3')
            headings.append({node, name.at(1).digitValue()});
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
                const QString value = attribute(node, rawName.constData());
                if (!isAllowedInBook(element, name, value))
                    xmlRemoveProp(attr);
                else if (name == QStringLiteral("dir"))
                    setAttribute(node, rawName.constData(), value.toLower());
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
            const QString href = attribute(node, "href");
            if (!isKeptLink(href))
                removeAttribute(node, "href");
            else if (href.startsWith(u'#'))
                fragmentLinks.append(node);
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

xmlNodePtr findElement(xmlNodePtr node, const char *name)
{
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar *>(name)) == 0)
            return node;
        if (xmlNodePtr inner = findElement(node->children, name))
            return inner;
    }
    return nullptr;
}

} // namespace

XhtmlChapter::XhtmlChapter(const QString &bodyHTML)
{
    const QByteArray page = QByteArrayLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                                              "</head><body>") +
        XmlCharacters::allowedOnly(bodyHTML).toUtf8() + QByteArrayLiteral("</body></html>");
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        htmlReadMemory(page.constData(), int(page.size()), nullptr, "UTF-8",
                       HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET),
        xmlFreeDoc);
    if (!doc)
        return;
    xmlNodePtr body = findElement(xmlDocGetRootElement(doc.get()), "body");
    if (!body)
        return;

    Cleaner cleaner;
    cleaner.cleanChildren(body);
    for (xmlNodePtr link : std::as_const(cleaner.fragmentLinks)) {
        const QString target = QUrl::fromPercentEncoding(attribute(link, "href").mid(1).toUtf8());
        if (!cleaner.ids.contains(target))
            removeAttribute(link, "href");
    }
    for (const auto &[node, level] : std::as_const(cleaner.headings)) {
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
