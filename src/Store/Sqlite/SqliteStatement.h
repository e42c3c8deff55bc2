#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;
class SqliteConnection;

// One prepared statement. Values only ever enter SQL through bind(), so no
// text from a note, a file or the user can change what a statement does.
// Parameters are numbered from 1, result columns from 0 (as in SQLite).
//
// Stored forms: identifiers as lower-case text without braces, dates as
// milliseconds since the epoch (UTC), flags as 0 or 1.
class SqliteStatement
{
public:
    SqliteStatement(sqlite3 *db, const QString &sql);
    // A statement already compiled by `owner` for `sql`; when done with, it
    // goes back to the owner to be run again instead of being compiled anew.
    SqliteStatement(const std::shared_ptr<SqliteConnection *> &owner, sqlite3_stmt *statement,
                    const QString &sql);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement &&other) noexcept;
    SqliteStatement &operator=(SqliteStatement &&other) noexcept;
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    SqliteStatement &bindNull(int index);
    SqliteStatement &bind(int index, std::int64_t value);
    SqliteStatement &bind(int index, int value) { return bind(index, std::int64_t(value)); }
    SqliteStatement &bind(int index, bool value)
    {
        return bind(index, std::int64_t(value ? 1 : 0));
    }
    SqliteStatement &bind(int index, const QString &value);
    SqliteStatement &bind(int index, const char *value)
    {
        return bind(index, QString::fromUtf8(value));
    }
    SqliteStatement &bind(int index, const QByteArray &value);
    SqliteStatement &bind(int index, const QUuid &value);
    SqliteStatement &bind(int index, const QDateTime &value);
    template <typename T>
    SqliteStatement &bind(int index, const std::optional<T> &value)
    {
        return value ? bind(index, *value) : bindNull(index);
    }

    // Runs to the next result row: true when there is one, false when the
    // statement is done. Throws SqliteError on failure.
    bool step();
    // Runs a statement that returns no rows (or whose rows are not needed).
    void run();
    // Makes the statement ready to run again; bindings are kept.
    void reset();

    bool isNull(int column) const;
    std::int64_t columnInt64(int column) const;
    int columnInt(int column) const;
    bool columnBool(int column) const { return columnInt64(column) != 0; }
    QString columnText(int column) const;
    QByteArray columnBlob(int column) const;
    QUuid columnUuid(int column) const;
    QDateTime columnDate(int column) const;
    std::optional<QString> columnOptionalText(int column) const;
    std::optional<QByteArray> columnOptionalBlob(int column) const;
    std::optional<QDateTime> columnOptionalDate(int column) const;

    static QString uuidText(const QUuid &id);
    static std::int64_t dateValue(const QDateTime &date);
    static QDateTime dateFromValue(std::int64_t value);

private:
    void check(int rc) const;

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    // Empty for a statement of its own, and expired once the connection is
    // gone (the statement is then simply finalised).
    std::weak_ptr<SqliteConnection *> m_owner;
    QString m_sql;

    friend class SqliteConnection;
};
