#pragma once

#include <QUuid>

#include <cstdint>
#include <vector>

// A set of note ids for the one question a broad search asks tens of
// thousands of times: is this id among the matches? The ids sit in one
// flat table (no node per id), each found by its own bits in about one
// memory read; a general hash set spent more time than the search's
// reading of the notes on the same work.
class NoteIDSet
{
public:
    // Room for `expected` ids without growing.
    explicit NoteIDSet(std::size_t expected = 0);

    void insert(const QUuid &id);
    bool contains(const QUuid &id) const;
    std::size_t size() const { return m_size; }

private:
    struct Key
    {
        std::uint64_t high = 0;
        std::uint64_t low = 0;
        friend bool operator==(const Key &, const Key &) = default;
    };

    static Key keyOf(const QUuid &id);
    std::size_t slotOf(const Key &key) const;
    void growTo(std::size_t slotCount);

    // Empty slots hold the null id, which is kept apart.
    std::vector<Key> m_slots;
    int m_shift = 64;
    std::size_t m_size = 0;
    bool m_hasNull = false;
};
