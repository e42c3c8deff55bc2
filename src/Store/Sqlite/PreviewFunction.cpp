#include "Store/Sqlite/PreviewFunction.h"

#include "Store/Text/NoteText.h"

#include <sqlite3.h>

#include <optional>

namespace PreviewFunction {

namespace {

void sqlPreview(sqlite3_context *context, int, sqlite3_value **arguments)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(arguments[0]));
    const int size = text ? sqlite3_value_bytes(arguments[0]) : 0;
    // Only the beginning of a long note is decoded: the excerpt rarely
    // needs more than its first few kilobytes. A cut never splits a UTF-8
    // sequence.
    std::optional<QString> excerpt;
    for (int cut = 2048; cut < size && !excerpt; cut *= 4) {
        int end = cut;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        excerpt = NoteText::plainPreviewOfBeginning(QString::fromUtf8(text, end), false,
                                                    rowPreviewLength);
    }
    if (!excerpt)
        excerpt = NoteText::plainPreviewOfBeginning(QString::fromUtf8(text, size), true,
                                                    rowPreviewLength);
    const QByteArray preview = excerpt->toUtf8();
    sqlite3_result_text(context, preview.constData(), int(preview.size()), SQLITE_TRANSIENT);
}

} // namespace

int registerFunction(sqlite3 *db)
{
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    return sqlite3_create_function_v2(db, "qf_preview", 1, flags, nullptr, sqlPreview, nullptr,
                                      nullptr, nullptr);
}

} // namespace PreviewFunction
