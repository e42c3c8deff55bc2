/*
 * Tests TagEntity::findOrCreate on a TemporaryStore database. A path creates each missing
 * ancestor, linked through parentID. Repeated or reordered calls reuse existing rows. Paths that
 * differ only in case or Unicode composition get their own rows. A failed lookup throws
 * SqliteError without inserting anything. tagCount reads the table with plain SQL, independent of
 * TagEntity, and denyFullPathReads is installed as the SQLite authorizer to make look-ups fail.
 */
#include "Store/Model/Entities/TagEntity.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteError.h"

#include "Support/TemporaryStore.h"
#include "Support/TestEnvironment.h"

#include <QtTest>

#include <sqlite3.h>

namespace {

int tagCount(SqliteConnection &db)
{
    SqliteStatement statement = db.prepare(QStringLiteral("SELECT count(*) FROM TagEntity"));
    statement.step();
    return statement.columnInt(0);
}

// Refuses every read of TagEntity.fullPath, so that a tag look-up fails
// while inserting would still work.
int denyFullPathReads(void *, int action, const char *table, const char *column, const char *,
                      const char *)
{
    // SQLite consults the authorizer while preparing statements, and SQLITE_DENY makes that
    // preparation fail. The table and column arguments can be null for some actions, so both are
    // checked before comparing.
    if (action == SQLITE_READ && table && column && qstrcmp(table, "TagEntity") == 0 &&
        qstrcmp(column, "fullPath") == 0)
        return SQLITE_DENY;
    return SQLITE_OK;
}

} // namespace

class TestTagFindOrCreate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void createsTheParentChainOnce();
    void pathsAreComparedExactly();
    void failedLookupCreatesNothing();
};

void TestTagFindOrCreate::createsTheParentChainOnce()
{
    TemporaryStore store;
    SqliteConnection &db = store.db();

    // One call inserts "a", "a/b" and "a/b/c", and each row's name is its last segment.
    const TagEntity c = TagEntity::findOrCreate(db, QStringLiteral("a/b/c"));
    QCOMPARE(tagCount(db), 3);
    QCOMPARE(c.name, QStringLiteral("c"));
    QCOMPARE(c.fullPath, QStringLiteral("a/b/c"));

    const std::optional<TagEntity> b = TagEntity::fetch(db, *c.parentID);
    QVERIFY(b);
    QCOMPARE(b->fullPath, QStringLiteral("a/b"));
    QCOMPARE(b->name, QStringLiteral("b"));
    const std::optional<TagEntity> a = TagEntity::fetch(db, *b->parentID);
    QVERIFY(a);
    QCOMPARE(a->fullPath, QStringLiteral("a"));
    // The root of the chain has no parent.
    QVERIFY(!a->parentID);

    // Asking again, in any order, finds what exists and adds only what is new.
    QCOMPARE(TagEntity::findOrCreate(db, QStringLiteral("a")).id, a->id);
    QCOMPARE(TagEntity::findOrCreate(db, QStringLiteral("a/b/c")).id, c.id);
    const TagEntity d = TagEntity::findOrCreate(db, QStringLiteral("a/b/d"));
    // The new leaf hangs under the existing "a/b", so only one row is added.
    QCOMPARE(d.parentID, std::optional<QUuid>(b->id));
    QCOMPARE(tagCount(db), 4);
}

void TestTagFindOrCreate::pathsAreComparedExactly()
{
    TemporaryStore store;
    SqliteConnection &db = store.db();

    // The paths are pairs that differ only in case or in composed versus decomposed form, plus one
    // path with non-ASCII letters.
    const QStringList paths{QStringLiteral("Work"), QStringLiteral("work"),
                            QStringLiteral("caf\u00E9"), QStringLiteral("cafe\u0301"),
                            QStringLiteral("zażółć")};
    QSet<QUuid> ids;
    for (const QString &path : paths)
        ids.insert(TagEntity::findOrCreate(db, path).id);
    QCOMPARE(ids.size(), paths.size());
    QCOMPARE(tagCount(db), int(paths.size()));
    // An existing path is found as stored, and no row is added.
    QCOMPARE(TagEntity::findOrCreate(db, QStringLiteral("zażółć")).fullPath,
             QStringLiteral("zażółć"));
    QCOMPARE(tagCount(db), int(paths.size()));
}

void TestTagFindOrCreate::failedLookupCreatesNothing()
{
    TemporaryStore store;
    SqliteConnection &db = store.db();
    TagEntity::findOrCreate(db, QStringLiteral("a"));

    // Both the existing path and a new child path must throw, because the look-up comes before any
    // insert.
    sqlite3_set_authorizer(db.handle(), denyFullPathReads, nullptr);
    QVERIFY_THROWS_EXCEPTION(SqliteError, TagEntity::findOrCreate(db, QStringLiteral("a")));
    QVERIFY_THROWS_EXCEPTION(SqliteError, TagEntity::findOrCreate(db, QStringLiteral("a/b")));
    // The authorizer is removed before counting, so tagCount runs without it.
    sqlite3_set_authorizer(db.handle(), nullptr, nullptr);

    // Only the row made before the authorizer remains.
    QCOMPARE(tagCount(db), 1);
}

QTEST_GUILESS_MAIN(TestTagFindOrCreate)
#include "tst_tagfindorcreate.moc"
