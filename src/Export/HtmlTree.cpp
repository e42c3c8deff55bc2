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

} // namespace

Document parse(const QByteArray &html)
{
    return Document(htmlReadMemory(html.constData(), int(html.size()), nullptr, "UTF-8",
                                   HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET),
                    xmlFreeDoc);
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
