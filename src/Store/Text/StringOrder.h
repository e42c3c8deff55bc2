#pragma once

#include <QString>
#include <QStringList>

// The plain ordering of strings used for tag paths and names: Unicode code
// point order of the canonically composed (NFC) forms. Case-sensitive, so
// "B" sorts before "a"; canonically equivalent spellings compare equal.
namespace StringOrder {

// The form two strings are compared in: their NFC composition.
QString key(const QString &text);

// Three-way comparison of two keys (already NFC) by code point: negative,
// zero or positive.
int compareKeys(const QString &a, const QString &b);

// Whether a sorts before b.
bool less(const QString &a, const QString &b);

// Sorts the list ascending in this order (normalising each string once).
void sort(QStringList &list);

} // namespace StringOrder
