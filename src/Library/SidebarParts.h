#pragma once

#include <QFlags>

// The parts of what the sidebar shows that it reads from the store.
enum class SidebarPart {
    // The number of notes behind each fixed filter.
    counts = 0x1,
    // The tag tree of the live notes.
    tags = 0x2,
    // The folder tree with each folder's count of live notes.
    folders = 0x4,
};
Q_DECLARE_FLAGS(SidebarParts, SidebarPart)
Q_DECLARE_OPERATORS_FOR_FLAGS(SidebarParts)

inline constexpr SidebarParts allSidebarParts =
    SidebarParts(SidebarPart::counts) | SidebarPart::tags | SidebarPart::folders;
