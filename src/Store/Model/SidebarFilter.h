#pragma once

#include "Store/Model/Folder.h"
#include "Store/Model/Tag.h"

#include <optional>

// Which notes the list shows. Two filters are equal when they are the same
// kind and, for a tag or a folder, carry the same identifier: names,
// paths, children and counts of the payload are ignored, so a filter stays
// equal to itself after its folder was renamed or recounted.
class SidebarFilter
{
public:
    // The numbers are part of the hash.
    enum class Kind {
        allNotes = 0,
        localFiles = 1,
        archived = 2,
        trash = 3,
        tag = 4,
        folder = 5,
        unfiled = 6,
    };

    SidebarFilter() = default; // all notes
    static SidebarFilter allNotes() { return SidebarFilter(Kind::allNotes); }
    static SidebarFilter localFiles() { return SidebarFilter(Kind::localFiles); }
    static SidebarFilter archived() { return SidebarFilter(Kind::archived); }
    static SidebarFilter trash() { return SidebarFilter(Kind::trash); }
    static SidebarFilter unfiled() { return SidebarFilter(Kind::unfiled); }
    static SidebarFilter tag(const Tag &tag);
    static SidebarFilter folder(const Folder &folder);

    Kind kind() const { return m_kind; }
    // The payload of a tag or folder filter, null for the other kinds.
    const Tag *tagValue() const { return m_tag ? &*m_tag : nullptr; }
    const Folder *folderValue() const { return m_folder ? &*m_folder : nullptr; }

    friend bool operator==(const SidebarFilter &a, const SidebarFilter &b);
    friend bool operator!=(const SidebarFilter &a, const SidebarFilter &b) { return !(a == b); }

private:
    explicit SidebarFilter(Kind kind)
        : m_kind(kind)
    {
    }

    Kind m_kind = Kind::allNotes;
    std::optional<Tag> m_tag;
    std::optional<Folder> m_folder;
};

size_t qHash(const SidebarFilter &filter, size_t seed = 0) noexcept;
