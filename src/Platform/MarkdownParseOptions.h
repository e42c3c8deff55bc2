#pragma once

// How MarkdownDocument::parse reads its text.
enum class MarkdownParseOptions {
    // CommonMark with tables, strikethrough and task lists only.
    None = 0,
    // Also recognise block directives (grammar in MarkdownDocument.h).
    BlockDirectives = 1,
};
