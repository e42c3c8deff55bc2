/*
 * Stores note ids in one open-addressed table whose size is a power of two, each id split into two
 * 64-bit halves. An id's slot comes from the top bits of a mixed product, and a collision moves
 * the id to the next free slot. The default Key marks an empty slot, so the null id is kept apart
 * in a flag instead. The table doubles before it would pass half full.
 */
#include "Store/Model/Repositories/NoteIDSet.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// At most half the slots are used: short runs of probes.
std::size_t slotsFor(std::size_t ids)
{
    // For 20 ids, 2 * 20 = 40 rounds up to 64 slots; fewer than 8 ids still get 16 slots.
    return std::bit_ceil(std::max<std::size_t>(16, 2 * ids));
}

} // namespace

NoteIDSet::NoteIDSet(std::size_t expected)
{
    growTo(slotsFor(expected));
}

NoteIDSet::Key NoteIDSet::keyOf(const QUuid &id)
{
    Key key;
    key.high = std::uint64_t(id.data1) << 32 | std::uint64_t(id.data2) << 16 | id.data3;
    std::memcpy(&key.low, id.data4, sizeof key.low);
    return key;
}

std::size_t NoteIDSet::slotOf(const Key &key) const
{
    // Every bit of the id counts, so ids that differ in a few bits only (not
    // random ones, say from another program) still spread out.
    const std::uint64_t mixed =
        (key.high ^ (key.low * 0x9e3779b97f4a7c15ULL)) * 0xbf58476d1ce4e5b9ULL;
    return std::size_t(mixed >> m_shift);
}

void NoteIDSet::growTo(std::size_t slotCount)
{
    std::vector<Key> old = std::move(m_slots);
    m_slots.assign(slotCount, Key());
    // The shift keeps the top log2(slotCount) bits of the mixed value: 64 slots give a shift of 58
    // and slots 0 to 63.
    m_shift = 64 - std::countr_zero(slotCount);
    const std::size_t mask = slotCount - 1;
    for (const Key &key : old) {
        if (key == Key())
            continue;
        std::size_t slot = slotOf(key);
        while (!(m_slots[slot] == Key()))
            slot = (slot + 1) & mask;
        m_slots[slot] = key;
    }
}

void NoteIDSet::insert(const QUuid &id)
{
    const Key key = keyOf(id);
    if (key == Key()) {
        m_size += m_hasNull ? 0 : 1;
        m_hasNull = true;
        return;
    }
    // With 16 slots, the ninth id grows the table to 32 first. This keeps empty slots in the
    // table, and an empty slot is what ends the probe loops here and in contains.
    if (2 * (m_size + 1) > m_slots.size())
        growTo(2 * m_slots.size());
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = slotOf(key);; slot = (slot + 1) & mask) {
        if (m_slots[slot] == key)
            return;
        if (m_slots[slot] == Key()) {
            m_slots[slot] = key;
            ++m_size;
            return;
        }
    }
}

bool NoteIDSet::contains(const QUuid &id) const
{
    const Key key = keyOf(id);
    if (key == Key())
        return m_hasNull;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = slotOf(key);; slot = (slot + 1) & mask) {
        if (m_slots[slot] == key)
            return true;
        if (m_slots[slot] == Key())
            return false;
    }
}
