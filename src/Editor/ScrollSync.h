#pragma once

#include "Preview/ScrollSource.h"

#include <optional>

// The split editor's scroll protocol between the source editor and the
// preview, kept apart from the widgets. The model holds the shared position
// (a fraction 0 to 1 of a pane's scroll range) and the side that moved it
// last; this decides what each pane is handed at a refresh and which of the
// panes' reports reach the model.
//
// - The pane that did not move last follows the shared position. The
//   editor follows only when the position or the side changed since it last
//   followed, so a refresh for some other reason (a rendered edit) never
//   moves the text the user is typing in. The preview follows at every
//   refresh while the editor leads, because a new body moves the page.
// - A pane's report of the very position it was just told to take is the
//   echo of that move and is dropped, as is any report while the pane
//   cannot scroll (its panes report nothing then).
class ScrollSync
{
public:
    // What a pane is handed: the position, and the side it follows (none:
    // stay where it is).
    struct Follow
    {
        double percent = 0.0;
        ScrollSource source = ScrollSource::none;
        friend bool operator==(const Follow &, const Follow &) = default;
    };

    Follow forEditor(double percent, ScrollSource source);
    Follow forPreview(double percent, ScrollSource source);

    // A pane reports its own scroll position; the fraction to record for
    // it, or nothing when the report is the echo of a follow.
    std::optional<double> editorScrolled(double fraction);
    std::optional<double> previewScrolled(double fraction);

    // Two fractions closer than this are one position (a pane rounds its
    // position to whole pixels).
    static constexpr double tolerance = 0.002;

private:
    static std::optional<double> filtered(std::optional<double> &expected, double fraction);

    std::optional<Follow> m_editorFollowed;
    std::optional<double> m_editorExpected;
    std::optional<double> m_previewExpected;
};
