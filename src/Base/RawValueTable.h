#pragma once

#include <QList>

#include <initializer_list>
#include <optional>
#include <utility>

// The cases of an enumeration with the raw values they are stored and read
// as, in the order the cases are listed to users. An enumeration's
// allCases(), rawValue() and fromRawValue() are all answered from its one
// table, so adding a case is one line.
template <typename Enum, typename Raw>
class RawValueTable
{
public:
    RawValueTable(std::initializer_list<std::pair<Enum, Raw>> rows)
        : m_rows(rows)
    {
    }

    QList<Enum> allCases() const
    {
        QList<Enum> cases;
        cases.reserve(m_rows.size());
        for (const auto &row : m_rows)
            cases.append(row.first);
        return cases;
    }

    // The raw value of a case (a case missing from the table gives Raw()).
    Raw rawValue(Enum value) const
    {
        for (const auto &row : m_rows) {
            if (row.first == value)
                return row.second;
        }
        return Raw();
    }

    // The case whose raw value is exactly raw; none otherwise.
    std::optional<Enum> fromRawValue(const Raw &raw) const
    {
        for (const auto &row : m_rows) {
            if (row.second == raw)
                return row.first;
        }
        return std::nullopt;
    }

private:
    QList<std::pair<Enum, Raw>> m_rows;
};
