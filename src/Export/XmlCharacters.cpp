/*
 * Finds the first character XML cannot hold and, when there is none, returns the text untouched;
 * otherwise copies the clean prefix and rebuilds the rest. Both public functions share this pass,
 * differing only in whether C0 controls are dropped.
 */
#include "Export/XmlCharacters.h"

namespace XmlCharacters {

namespace {

enum class Controls { drop, keep };

bool isDroppedControl(char16_t c)
{
    // Tab, line feed and carriage return are the only C0 characters XML allows, so 0x1B is dropped
    // but 0x0A stays.
    return c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
}

QString cleaned(const QString &text, Controls controls)
{
    const bool dropControls = controls == Controls::drop;
    const qsizetype size = text.size();
    qsizetype first = 0;
    // Most text is clean: look for the first character to change before
    // copying anything.
    for (; first < size; ++first) {
        const char16_t c = text.at(first).unicode();
        if ((dropControls && isDroppedControl(c)) || c == 0xFFFE || c == 0xFFFF)
            break;
        // A valid pair is stepped over as one, so its low half is never taken for an unpaired
        // surrogate.
        if (QChar::isHighSurrogate(c) && first + 1 < size && text.at(first + 1).isLowSurrogate()) {
            ++first;
            continue;
        }
        if (QChar::isSurrogate(c))
            break;
    }
    if (first == size)
        return text;

    QString result;
    result.reserve(size);
    // Everything before `first` was already checked and needs no change.
    result.append(QStringView(text).first(first));
    for (qsizetype i = first; i < size; ++i) {
        const char16_t c = text.at(i).unicode();
        if (dropControls && isDroppedControl(c))
            continue;
        if (QChar::isHighSurrogate(c) && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            result.append(text.at(i));
            result.append(text.at(++i));
        } else if (QChar::isSurrogate(c) || c == 0xFFFE || c == 0xFFFF) {
            result.append(QChar(QChar::ReplacementCharacter));
        } else {
            result.append(QChar(c));
        }
    }
    return result;
}

} // namespace

QString allowedOnly(const QString &text)
{
    return cleaned(text, Controls::drop);
}

QString withoutNonCharacters(const QString &text)
{
    return cleaned(text, Controls::keep);
}

} // namespace XmlCharacters
