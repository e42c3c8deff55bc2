/*
 * Wraps one SQLite prepared statement: it binds parameters, steps through rows and reads columns
 * into Qt types, storing ids as brace-less text and dates as UTC milliseconds. A statement either
 * compiles its own SQL or is lent a compiled one by a SqliteConnection. When destroyed, a lent
 * statement goes back through the connection's release() while that connection still lives, and is
 * finalised otherwise. A move hands the handle over and leaves the source with none. Failures of
 * binding and stepping are thrown as SqliteError built from the connection's last error.
 */
#include "Store/Sqlite/SqliteStatement.h"

#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteError.h"

#include <sqlite3.h>

#include <array>
#include <optional>
#include <utility>

namespace {

// The value of each hex digit, 0xff for every other byte.
constexpr std::array<uchar, 256> hexDigits = [] {
    std::array<uchar, 256> table{};
    // Every byte that is not a hex digit maps to 0xff, so its high bits mark it as invalid.
    table.fill(0xff);
    for (int i = 0; i < 10; ++i)
        table[size_t('0' + i)] = uchar(i);
    for (int i = 0; i < 6; ++i) {
        // Both cases are accepted: 'c' and 'C' both give 12.
        table[size_t('a' + i)] = uchar(10 + i);
        table[size_t('A' + i)] = uchar(10 + i);
    }
    return table;
}();

// The 36-character form the store writes its ids in ("8-4-4-4-12" hex
// digits), read directly: lists read an id for every note, and the general
// parser took about as long as SQLite's reading of the row. Any other text
// is left to it.
std::optional<QUuid> canonicalUuid(const char *text, int size)
{
    // Where each byte's two digits begin.
    static constexpr int at[16] = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
    // Only the length and the four dashes are checked here; the digits are checked through the
    // table below.
    if (size != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return std::nullopt;
    std::array<uchar, 16> bytes{};
    // This collects the OR of all 32 digit values. Valid digits are 0 to 15, so a single 0xff sets
    // the high nibble, and one test after the loop replaces a branch per digit.
    uchar invalid = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uchar high = hexDigits[uchar(text[at[i]])];
        const uchar low = hexDigits[uchar(text[at[i] + 1])];
        invalid |= high | low;
        // The byte is built even from a bad digit; that result is thrown away by the test after
        // the loop.
        bytes[i] = uchar(high << 4 | (low & 0x0f));
    }
    if (invalid & 0xf0)
        return std::nullopt;
    // The bytes are split into QUuid's 32-bit, 16-bit, 16-bit and eight single-byte parts, in text
    // order. For example, text starting "01234567" gives a first part of 0x01234567.
    return QUuid(uint(bytes[0]) << 24 | uint(bytes[1]) << 16 | uint(bytes[2]) << 8 | bytes[3],
                 ushort(bytes[4] << 8 | bytes[5]), ushort(bytes[6] << 8 | bytes[7]), bytes[8],
                 bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
}

} // namespace

SqliteStatement::SqliteStatement(sqlite3 *db, const QString &sql)
    : m_db(db)
{
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_stmt, nullptr);
    // A failed prepare may still leave a handle, so it is finalised before throwing; finalising a
    // null handle does nothing.
    if (rc != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw SqliteError::fromConnection(db, rc);
    }
}

SqliteStatement::SqliteStatement(const std::shared_ptr<SqliteConnection *> &owner,
                                 sqlite3_stmt *statement, const QString &sql)
    : m_db(sqlite3_db_handle(statement))
    , m_stmt(statement)
    , m_owner(owner)
    , m_sql(sql)
{
}

// A moved-from object has no handle and no owner, so it reaches sqlite3_finalize(nullptr), which
// is a no-op.
SqliteStatement::~SqliteStatement()
{
    const std::shared_ptr<SqliteConnection *> owner = m_owner.lock();
    if (owner && m_stmt)
        (*owner)->release(m_sql, m_stmt);
    else
        sqlite3_finalize(m_stmt);
}

SqliteStatement::SqliteStatement(SqliteStatement &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr))
    , m_stmt(std::exchange(other.m_stmt, nullptr))
    , m_owner(std::move(other.m_owner))
    , m_sql(std::move(other.m_sql))
{
}

SqliteStatement &SqliteStatement::operator=(SqliteStatement &&other) noexcept
{
    if (this != &other) {
        // The old contents are moved into a local first, so their destructor releases or finalises
        // the previous statement when the block ends.
        SqliteStatement old(std::move(*this));
        m_db = std::exchange(other.m_db, nullptr);
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_owner = std::move(other.m_owner);
        m_sql = std::move(other.m_sql);
    }
    return *this;
}

void SqliteStatement::check(int rc) const
{
    if (rc != SQLITE_OK)
        throw SqliteError::fromConnection(m_db, rc);
}

SqliteStatement &SqliteStatement::bindNull(int index)
{
    check(sqlite3_bind_null(m_stmt, index));
    return *this;
}

SqliteStatement &SqliteStatement::bind(int index, std::int64_t value)
{
    check(sqlite3_bind_int64(m_stmt, index, value));
    return *this;
}

SqliteStatement &SqliteStatement::bind(int index, const QString &value)
{
    const QByteArray text = value.toUtf8();
    check(sqlite3_bind_text64(m_stmt, index, text.constData(), sqlite3_uint64(text.size()),
                              SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

SqliteStatement &SqliteStatement::bind(int index, const QByteArray &value)
{
    // A null data pointer would bind NULL: empty data must stay an empty blob.
    if (value.isEmpty())
        check(sqlite3_bind_zeroblob(m_stmt, index, 0));
    else
        check(sqlite3_bind_blob64(m_stmt, index, value.constData(), sqlite3_uint64(value.size()),
                                  SQLITE_TRANSIENT));
    return *this;
}

SqliteStatement &SqliteStatement::bind(int index, const QUuid &value)
{
    return bind(index, uuidText(value));
}

SqliteStatement &SqliteStatement::bind(int index, const QDateTime &value)
{
    return bind(index, dateValue(value));
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The error is captured before the reset so that it describes the step's failure. The reset
    // then leaves the statement ready to run again.
    const SqliteError error = SqliteError::fromConnection(m_db, rc);
    sqlite3_reset(m_stmt);
    throw error;
}

void SqliteStatement::run()
{
    // Rows are stepped through and discarded; a failure is thrown from step().
    while (step()) { }
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_stmt);
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

std::int64_t SqliteStatement::columnInt64(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

int SqliteStatement::columnInt(int column) const
{
    return sqlite3_column_int(m_stmt, column);
}

QString SqliteStatement::columnText(int column) const
{
    // The text is fetched before its size, so that the byte count is for the UTF-8 form; a NULL
    // column gives a null pointer and a null QString.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    return text ? QString::fromUtf8(text, size) : QString();
}

QByteArray SqliteStatement::columnBlob(int column) const
{
    const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    // A zero-length blob also comes back as a null pointer, so isNull() separates NULL (a null
    // QByteArray) from an empty blob (an empty, non-null one), matching what bind() stores.
    if (!data || size == 0)
        return isNull(column) ? QByteArray() : QByteArray("", 0);
    return QByteArray(data, size);
}

QUuid SqliteStatement::columnUuid(int column) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    // A NULL column gives the null QUuid.
    if (!text)
        return QUuid();
    if (const std::optional<QUuid> id = canonicalUuid(text, size))
        return *id;
    // Braced or other forms fall back to Qt's parser, which gives the null QUuid for text it
    // cannot read.
    return QUuid::fromString(QLatin1StringView(text, size));
}

QDateTime SqliteStatement::columnDate(int column) const
{
    return dateFromValue(columnInt64(column));
}

std::optional<QString> SqliteStatement::columnOptionalText(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return columnText(column);
}

std::optional<QByteArray> SqliteStatement::columnOptionalBlob(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return columnBlob(column);
}

std::optional<QDateTime> SqliteStatement::columnOptionalDate(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return columnDate(column);
}

QString SqliteStatement::uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces);
}

std::int64_t SqliteStatement::dateValue(const QDateTime &date)
{
    return date.toMSecsSinceEpoch();
}

QDateTime SqliteStatement::dateFromValue(std::int64_t value)
{
    // The read-back date is always in UTC, whatever zone it was bound in; for example, 0 gives
    // 1970-01-01T00:00Z.
    return QDateTime::fromMSecsSinceEpoch(value, Qt::UTC);
}
