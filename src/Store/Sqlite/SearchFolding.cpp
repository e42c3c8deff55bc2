/*
 * Implements search folding for QString and for UTF-8 bytes, with both paths going through
 * foldUnicode, and exposes it to SQLite together with a byte-substring test. foldUtf8 takes an
 * ASCII-only shortcut that lowercases A–Z without calling ICU; other text is case-folded,
 * decomposed to NFD and stripped of non-spacing marks. Both SQL functions turn a NULL argument
 * into a NULL result.
 */
#include "Store/Sqlite/SearchFolding.h"

#include <sqlite3.h>
#include <string.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace SearchFolding {

namespace {

bool isAscii(const char *text, int size)
{
    for (int i = 0; i < size; ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    }
    return true;
}

icu::UnicodeString foldUnicode(icu::UnicodeString text)
{
    // Case folding comes first; if the NFD normalizer or normalize fails, the case-folded text is
    // returned with its marks still in place.
    text.foldCase(U_FOLD_CASE_DEFAULT);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfd = icu::Normalizer2::getNFDInstance(status);
    icu::UnicodeString decomposed;
    if (U_SUCCESS(status))
        decomposed = nfd->normalize(text, status);
    if (U_FAILURE(status))
        return text;
    icu::UnicodeString result;
    // Walks code points rather than UTF-16 units: char32At reads a surrogate pair as one character
    // and U16_LENGTH steps over one or two units. "ó" decomposes to "o" plus U+0301, the mark is
    // dropped and "o" remains.
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK)
            result.append(c);
        i += U16_LENGTH(c);
    }
    return result;
}

void sqlFold(sqlite3_context *context, int, sqlite3_value **arguments)
{
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(arguments[0]));
    const int size = sqlite3_value_bytes(arguments[0]);
    // A non-NULL value whose text pointer is null folds as the empty string.
    const QByteArray folded = foldUtf8(text ? text : "", text ? size : 0);
    // SQLITE_TRANSIENT makes SQLite copy the bytes, as folded is destroyed on return.
    sqlite3_result_text64(context, folded.constData(), sqlite3_uint64(folded.size()),
                          SQLITE_TRANSIENT, SQLITE_UTF8);
}

// A plain byte search (glibc's memmem is linear and fast), much quicker than
// SQLite's instr(), which also counts characters as it goes.
void sqlContains(sqlite3_context *context, int, sqlite3_value **arguments)
{
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL ||
        sqlite3_value_type(arguments[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const void *text = sqlite3_value_text(arguments[0]);
    const int textSize = sqlite3_value_bytes(arguments[0]);
    const void *part = sqlite3_value_text(arguments[1]);
    const int partSize = sqlite3_value_bytes(arguments[1]);
    // An empty part is found in any text, including an empty one, so qf_contains('abc', '') is 1;
    // otherwise both pointers must be present before memmem runs.
    const bool found =
        partSize == 0 || (text && part && memmem(text, size_t(textSize), part, size_t(partSize)));
    sqlite3_result_int(context, found ? 1 : 0);
}

} // namespace

QString fold(const QString &text)
{
    const icu::UnicodeString folded = foldUnicode(
        icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size())));
    return QString(reinterpret_cast<const QChar *>(folded.getBuffer()), folded.length());
}

QByteArray foldUtf8(const char *text, int size)
{
    // Plain ASCII folds to its lower case: no decomposition, no marks.
    if (isAscii(text, size)) {
        // For ASCII, lowercasing A–Z gives the same result as full folding, and there are no marks
        // to remove.
        QByteArray lower(text, size);
        for (char &c : lower) {
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        }
        return lower;
    }
    std::string out;
    // fromUTF8 replaces invalid sequences with U+FFFD before folding.
    foldUnicode(icu::UnicodeString::fromUTF8(icu::StringPiece(text, size))).toUTF8String(out);
    return QByteArray(out.data(), qsizetype(out.size()));
}

int registerFunctions(sqlite3 *db)
{
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    const int rc = sqlite3_create_function_v2(db, "qf_fold", 1, flags, nullptr, sqlFold, nullptr,
                                              nullptr, nullptr);
    // qf_contains is registered only after qf_fold succeeds, and the first failing code is
    // returned.
    if (rc != SQLITE_OK)
        return rc;
    return sqlite3_create_function_v2(db, "qf_contains", 2, flags, nullptr, sqlContains, nullptr,
                                      nullptr, nullptr);
}

} // namespace SearchFolding
