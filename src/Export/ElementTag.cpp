/*
 * Maps an element name from libxml2 to an ElementTag regardless of case, giving ElementTag::other
 * for a null name or one not in the table. The table is built and sorted on first use, and each
 * lookup is then a binary search. An ASCII name is lower-cased into a small stack buffer. A name
 * containing any byte from 0x80 up is decoded as UTF-8 and lower-cased whole by Qt before the same
 * lookup.
 */
#include "Export/ElementTag.h"

#include <QString>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace {

using Entry = std::pair<std::string_view, ElementTag>;

// Sorted by name once, for a binary search.
const auto &byName()
{
    // A function-local static is initialised once, on the first call, even with several threads.
    // The order of the listing does not matter, since it is sorted here.
    static const auto table = [] {
        std::array list{
            Entry{"a", ElementTag::a},
            Entry{"abbr", ElementTag::abbr},
            Entry{"address", ElementTag::address},
            Entry{"article", ElementTag::article},
            Entry{"aside", ElementTag::aside},
            Entry{"b", ElementTag::b},
            Entry{"bdi", ElementTag::bdi},
            Entry{"bdo", ElementTag::bdo},
            Entry{"br", ElementTag::br},
            Entry{"canvas", ElementTag::canvas},
            Entry{"caption", ElementTag::caption},
            Entry{"cite", ElementTag::cite},
            Entry{"code", ElementTag::code},
            Entry{"col", ElementTag::col},
            Entry{"colgroup", ElementTag::colgroup},
            Entry{"dd", ElementTag::dd},
            Entry{"del", ElementTag::del},
            Entry{"details", ElementTag::details},
            Entry{"dfn", ElementTag::dfn},
            Entry{"dl", ElementTag::dl},
            Entry{"dt", ElementTag::dt},
            Entry{"em", ElementTag::em},
            Entry{"fieldset", ElementTag::fieldset},
            Entry{"figcaption", ElementTag::figcaption},
            Entry{"figure", ElementTag::figure},
            Entry{"footer", ElementTag::footer},
            Entry{"h1", ElementTag::h1},
            Entry{"h2", ElementTag::h2},
            Entry{"h3", ElementTag::h3},
            Entry{"h4", ElementTag::h4},
            Entry{"h5", ElementTag::h5},
            Entry{"h6", ElementTag::h6},
            Entry{"header", ElementTag::header},
            Entry{"i", ElementTag::i},
            Entry{"img", ElementTag::img},
            Entry{"input", ElementTag::input},
            Entry{"ins", ElementTag::ins},
            Entry{"kbd", ElementTag::kbd},
            Entry{"legend", ElementTag::legend},
            Entry{"li", ElementTag::li},
            Entry{"mark", ElementTag::mark},
            Entry{"menu", ElementTag::menu},
            Entry{"nav", ElementTag::nav},
            Entry{"ol", ElementTag::ol},
            Entry{"p", ElementTag::p},
            Entry{"pre", ElementTag::pre},
            Entry{"q", ElementTag::q},
            Entry{"rp", ElementTag::rp},
            Entry{"rt", ElementTag::rt},
            Entry{"ruby", ElementTag::ruby},
            Entry{"s", ElementTag::s},
            Entry{"samp", ElementTag::samp},
            Entry{"section", ElementTag::section},
            Entry{"small", ElementTag::small},
            Entry{"span", ElementTag::span},
            Entry{"strong", ElementTag::strong},
            Entry{"sub", ElementTag::sub},
            Entry{"summary", ElementTag::summary},
            Entry{"sup", ElementTag::sup},
            Entry{"table", ElementTag::table},
            Entry{"tbody", ElementTag::tbody},
            Entry{"td", ElementTag::td},
            Entry{"tfoot", ElementTag::tfoot},
            Entry{"th", ElementTag::th},
            Entry{"thead", ElementTag::thead},
            Entry{"tr", ElementTag::tr},
            Entry{"u", ElementTag::u},
            Entry{"ul", ElementTag::ul},
            Entry{"var", ElementTag::var},
            Entry{"wbr", ElementTag::wbr},
        };
        // Pairs compare by name first, and the names are distinct, so the result is ordered by
        // name alone, as lookUp's comparison expects.
        std::sort(list.begin(), list.end());
        return list;
    }();
    return table;
}

ElementTag lookUp(std::string_view name)
{
    const auto &table = byName();
    // lower_bound finds the first entry not less than the name. The equality test then turns a
    // near miss, such as "tb" landing on "tbody", into other.
    const auto found = std::lower_bound(
        table.begin(), table.end(), name,
        [](const Entry &entry, std::string_view key) { return entry.first < key; });
    return found != table.end() && found->first == name ? found->second : ElementTag::other;
}

} // namespace

ElementTag elementTag(const xmlChar *name)
{
    // A null name maps to other.
    if (!name)
        return ElementTag::other;
    // The longest name in the table is ten letters.
    char lower[11];
    std::size_t length = 0;
    for (const xmlChar *c = name; *c; ++c) {
        // On the first non-ASCII byte, the whole name is decoded and folded afresh, discarding
        // what lower already holds. The folded bytes of any length go straight to lookUp, which
        // simply misses if they are not in the table.
        if (*c >= 0x80) {
            // Beyond ASCII, lower case as Unicode has it: a letter such as
            // the Kelvin sign becomes an ASCII one.
            const QByteArray folded =
                QString::fromUtf8(reinterpret_cast<const char *>(name)).toLower().toUtf8();
            return lookUp(std::string_view(folded.constData(), std::size_t(folded.size())));
        }
        // A name reaching a twelfth ASCII character stops here before it could write past lower.
        // An eleven-letter name fills the buffer and then misses in lookUp.
        if (length == sizeof lower)
            return ElementTag::other;
        // Only A to Z change: "TD" becomes "td", and digits and other bytes stay as they are, so
        // "H1" becomes "h1".
        lower[length++] = *c >= 'A' && *c <= 'Z' ? char(*c + ('a' - 'A')) : char(*c);
    }
    return lookUp(std::string_view(lower, length));
}
