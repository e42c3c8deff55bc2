#include "Export/XhtmlChapter.h"

#include <QByteArray>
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
// and frames that would load outside content.
bool isRemovedElement(const QString &name)
{
    static const QSet<QString> removed{
        QStringLiteral("script"),   QStringLiteral("style"),    QStringLiteral("link"),
        QStringLiteral("meta"),     QStringLiteral("base"),     QStringLiteral("title"),
        QStringLiteral("object"),   QStringLiteral("embed"),    QStringLiteral("iframe"),
        QStringLiteral("frame"),    QStringLiteral("frameset"), QStringLiteral("applet"),
        QStringLiteral("noscript"), QStringLiteral("head"),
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
    QList<xmlNodePtr> fragmentLinks;
    QList<std::pair<xmlNodePtr, int>> headings;

    void cleanChildren(xmlNodePtr parent)
    {
        xmlNodePtr node = parent->children;
        while (node) {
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
            if (drop)
                xmlRemoveProp(attr);
            attr = next;
        }
        if (xmlHasProp(node, reinterpret_cast<const xmlChar *>("id"))) {
            const QString id = attribute(node, "id");
            if (id.isEmpty() || id.contains(QRegularExpression(QStringLiteral("\\s"))))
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

    QString uniqueId(const QString &id)
    {
        QString candidate = id;
        for (int n = 2; ids.contains(candidate); ++n)
            candidate = id + u'-' + QString::number(n);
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
        bodyHTML.toUtf8() + QByteArrayLiteral("</body></html>");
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
    for (xmlNodePtr child = body->children; child; child = child->next)
        m_body += serialise(child);
}
