#pragma once

#include "Platform/MarkdownParseOptions.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <unordered_map>
#include <vector>

struct cmark_node;

// One reading of a Markdown text, kept as cmark-gfm's own nodes: what
// MarkdownDocument copies into its tree and what the HTML renderer walks
// directly. The text is read as MarkdownDocument.h describes (extensions,
// smart punctuation, block directives).
//
// The whole text is parsed once. Its block structure says which lines are
// code (where no directive is recognised); when no directive survives, or
// when the directive and closing lines split top-level blocks in ways that
// read the same alone and no link reference definition could cross a
// directive, the parts are cut from that same parse: only the pieces of the
// blocks a directive line splits are read again (the paragraph pieces all in
// one parse, and the whole parse skips those paragraphs' inline content).
// Only otherwise are the parts between directives parsed again, each on its
// own.
//
// A text run whose web address smart punctuation would alter also needs the
// run as written: only the top-level blocks holding such an address are
// parsed a second time, without smart punctuation.
//
// Holds the cmark-gfm trees until destroyed. Each thread keeps its own
// parsers, set up once.
class MarkdownDocumentParse
{
public:
    // A part of the document: a run of top-level blocks (the siblings from
    // `first` up to, not including, `end`), or a block directive with the
    // parts of its body.
    struct Part
    {
        cmark_node *first = nullptr;
        cmark_node *end = nullptr;
        bool isDirective = false;
        QString name;
        QString arguments;
        bool hasArguments = false;
        std::vector<Part> children;
    };

    // A node nested deeper than this keeps its text but not its structure:
    // every walk over the tree recurses, and a line of a few thousand ">"
    // must not exhaust the stack. Directive bodies nest no deeper either.
    static constexpr int maxDepth = 64;

    MarkdownDocumentParse(const QString &text, MarkdownParseOptions options);
    ~MarkdownDocumentParse();
    MarkdownDocumentParse(const MarkdownDocumentParse &) = delete;
    MarkdownDocumentParse &operator=(const MarkdownDocumentParse &) = delete;

    const std::vector<Part> &parts() const { return m_parts; }

    // The same top-level block read without smart punctuation, when smart
    // punctuation touches a web address in it; null otherwise. The two have
    // the same shape apart from text runs.
    cmark_node *writtenCounterpart(cmark_node *topLevelBlock) const
    {
        if (m_written.empty())
            return nullptr;
        const auto found = m_written.find(topLevelBlock);
        return found == m_written.end() ? nullptr : found->second;
    }

    // The text of a node nested too deep (see maxDepth), read without
    // recursion: a line feed after each block and at each line break, a
    // space for a soft break, trailing line feeds dropped. UTF-8.
    static QByteArray flattenedText(cmark_node *node);

private:
    friend class MarkdownDocumentReader;

    struct TreeDeleter
    {
        void operator()(cmark_node *node) const;
    };

    QByteArray m_utf8;
    std::vector<std::unique_ptr<cmark_node, TreeDeleter>> m_trees;
    std::vector<Part> m_parts;
    std::unordered_map<cmark_node *, cmark_node *> m_written;
};
