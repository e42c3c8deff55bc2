/*
 * Implements the follow-and-echo protocol for the two panes. forEditor and forPreview decide what
 * a pane follows and record the position that pane is expected to report back. editorScrolled and
 * previewScrolled pass the next report through filtered, which uses that expectation up once.
 */
#include "Editor/ScrollSync.h"

#include <algorithm>
#include <cmath>

ScrollSync::Follow ScrollSync::forEditor(double percent, ScrollSource source)
{
    if (source != ScrollSource::preview)
        return {percent, ScrollSource::none};
    const Follow follow{percent, source};
    // Repeating the same follow hands the editor none, so it stays where it is; forPreview clears
    // m_editorFollowed so the next preview-led follow counts as a change.
    if (m_editorFollowed == follow)
        return {percent, ScrollSource::none};
    m_editorFollowed = follow;
    m_editorExpected = percent;
    return follow;
}

ScrollSync::Follow ScrollSync::forPreview(double percent, ScrollSource source)
{
    if (source != ScrollSource::editor)
        return {percent, ScrollSource::none};
    // The editor leads again: its next follow of the preview is a change.
    m_editorFollowed.reset();
    m_previewExpected = percent;
    return {percent, source};
}

std::optional<double> ScrollSync::editorScrolled(double fraction)
{
    return filtered(m_editorExpected, fraction);
}

std::optional<double> ScrollSync::previewScrolled(double fraction)
{
    return filtered(m_previewExpected, fraction);
}

std::optional<double> ScrollSync::filtered(std::optional<double> &expected, double fraction)
{
    if (!std::isfinite(fraction))
        return std::nullopt;
    // An out-of-range report such as 1.2 is recorded as 1.0.
    fraction = std::clamp(fraction, 0.0, 1.0);
    // Example: expected 0.5 and a report of 0.501 differ by 0.001, which is within tolerance, so
    // the report is dropped as the echo.
    if (expected && std::abs(*expected - fraction) <= tolerance) {
        expected.reset();
        return std::nullopt;
    }
    expected.reset();
    return fraction;
}
