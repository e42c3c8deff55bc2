#include "Store/Sqlite/PreviewFunction.h"

#include "Store/Text/NoteText.h"

#include <sqlite3.h>

namespace PreviewFunction {

namespace {

void sqlPreview(sqlite3_context *context, int, sqlite3_value **arguments)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(arguments[0]));
    const int size = sqlite3_value_bytes(arguments[0]);
    const QByteArray preview =
        NoteText::plainPreview(QString::fromUtf8(text, size), rowPreviewLength).toUtf8();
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
