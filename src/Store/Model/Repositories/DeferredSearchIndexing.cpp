#include "Store/Model/Repositories/DeferredSearchIndexing.h"

#include "Store/Model/Schema/StoreSchema.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteStatement.h"

#include <QString>

// The store's triggers fold every new text but leave it out of the index
// while NoteSearchDeferral holds a row; the row remembers the highest
// search row before the batch, since the batch's notes are the rows after it.
DeferredSearchIndexing::DeferredSearchIndexing(SqliteConnection &db)
    : m_db(db)
{
    m_db.execute(QStringLiteral("DELETE FROM NoteSearchDeferral"));
    m_db.prepare(QStringLiteral("INSERT INTO NoteSearchDeferral (afterDocID)"
                                " SELECT coalesce(max(docID), 0) FROM NoteSearch"))
        .run();
}

DeferredSearchIndexing::~DeferredSearchIndexing()
{
    if (!m_active || !m_db.inTransaction())
        return;
    try {
        m_db.execute(QStringLiteral("DELETE FROM NoteSearchDeferral"));
    } catch (...) {
        // The transaction is failing anyway; its rollback takes the row.
    }
}

void DeferredSearchIndexing::finish()
{
    // Setting the flag makes the index trigger add each row's text. The
    // length is looked up note by note: a subquery over all notes would
    // read every note's text each time.
    m_db
        .prepare(QStringLiteral(
            "UPDATE NoteSearch SET indexed = 1"
            " WHERE docID > (SELECT afterDocID FROM NoteSearchDeferral) AND indexed = 0"
            " AND (SELECT length(n.content) FROM NoteEntity n WHERE n.id = NoteSearch.noteID) <= ?1"))
        .bind(1, StoreSchema::longestIndexedNote)
        .run();
    m_db.execute(QStringLiteral("DELETE FROM NoteSearchDeferral"));
    m_active = false;
}
