/*
 * Keeps, per thread, one cmark-gfm parser for each smart-punctuation setting. Each is created on
 * first use and freed when its thread ends.
 */
#include "Platform/MarkdownParse/CmarkParsers.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <memory>
#include <mutex>

namespace {

struct ParserDeleter
{
    void operator()(cmark_parser *parser) const { cmark_parser_free(parser); }
};

} // namespace

cmark_parser *CmarkParsers::reused(bool smart)
{
    // Extension registration is process-wide, so it runs once across all threads before any
    // lookup.
    static std::once_flag registered;
    std::call_once(registered, [] { cmark_gfm_core_extensions_ensure_registered(); });

    thread_local std::unique_ptr<cmark_parser, ParserDeleter> parsers[2];
    // Slot 1 holds the smart parser, slot 0 the plain one.
    std::unique_ptr<cmark_parser, ParserDeleter> &parser = parsers[smart ? 1 : 0];
    if (!parser) {
        int options = CMARK_OPT_SOURCEPOS;
        if (smart)
            options |= CMARK_OPT_SMART;
        parser.reset(cmark_parser_new(options));
        for (const char *name : {"table", "strikethrough", "tasklist"}) {
            // An extension that is not found is skipped, and the parser is kept without it.
            if (cmark_syntax_extension *extension = cmark_find_syntax_extension(name))
                cmark_parser_attach_syntax_extension(parser.get(), extension);
        }
    }
    return parser.get();
}
