#pragma once

// Which pane last moved the shared scroll position of the editor and its
// preview. The other pane follows only that side, so a position it was told
// to take is not reported back as a move of its own.
enum class ScrollSource {
    none,
    editor,
    preview,
};
