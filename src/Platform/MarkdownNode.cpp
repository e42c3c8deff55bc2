/*
 * Answers MarkdownNode's reads from a few shared fields. Each read first checks the node's kind
 * and gives an empty or absent value when the read does not apply. plainText walks the children
 * recursively, appending everything to one string.
 */
#include "Platform/MarkdownNode.h"

QString MarkdownNode::plainText() const
{
    QString out;
    for (const MarkdownNode &child : m_children)
        child.appendPlainText(out);
    return out;
}

void MarkdownNode::appendPlainText(QString &out) const
{
    // Text and inline HTML add what they store, and code and strikethrough add markers around
    // their content. Every other kind, links and images included, adds only its children's text,
    // so a link gives its label and never its destination.
    switch (m_kind) {
    case Kind::Text:
        out += m_text;
        return;
    case Kind::SoftBreak:
        out += QLatin1Char(' ');
        return;
    case Kind::LineBreak:
        out += QLatin1Char('\n');
        return;
    case Kind::InlineCode:
        out += QLatin1Char('`') + m_text + QLatin1Char('`');
        return;
    case Kind::InlineHTML:
        out += m_text;
        return;
    case Kind::Strikethrough:
        out += QLatin1Char('~');
        for (const MarkdownNode &child : m_children)
            child.appendPlainText(out);
        out += QLatin1Char('~');
        return;
    default:
        for (const MarkdownNode &child : m_children)
            child.appendPlainText(out);
        return;
    }
}

std::optional<QString> MarkdownNode::language() const
{
    // An empty info string reads as absent, so a fence with no info string gives nullopt.
    if (m_kind != Kind::CodeBlock || m_extra.isEmpty())
        return std::nullopt;
    return m_extra;
}

unsigned MarkdownNode::startIndex() const
{
    // A heading also stores its level in m_number, but any kind other than OrderedList gives 0
    // here.
    return m_kind == Kind::OrderedList ? static_cast<unsigned>(m_number) : 0u;
}

std::optional<QString> MarkdownNode::source() const
{
    if ((m_kind != Kind::Image && m_kind != Kind::Link) || m_text.isEmpty())
        return std::nullopt;
    return m_text;
}

std::optional<QString> MarkdownNode::arguments() const
{
    // m_hasExtra tells "@name()" (arguments present but empty) from "@name" (absent); m_extra
    // alone is empty in both cases.
    if (m_kind != Kind::BlockDirective || !m_hasExtra)
        return std::nullopt;
    return m_extra;
}

std::vector<const MarkdownNode *> MarkdownNode::childrenOfKind(Kind kind) const
{
    std::vector<const MarkdownNode *> out;
    for (const MarkdownNode &child : m_children) {
        // The pointers point into this node's own children vector.
        if (child.m_kind == kind)
            out.push_back(&child);
    }
    return out;
}

const MarkdownNode *MarkdownNode::firstChildOfKind(Kind kind) const
{
    for (const MarkdownNode &child : m_children) {
        if (child.m_kind == kind)
            return &child;
    }
    return nullptr;
}
