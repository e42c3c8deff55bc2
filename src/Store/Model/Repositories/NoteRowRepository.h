#pragma once

#include "Store/Model/NoteRow.h"
#include "Store/Model/SidebarFilter.h"
#include "Store/Model/SortOption.h"

#include <QList>
#include <QStringList>
#include <QUuid>

#include <optional>

class SqliteConnection;

// How many notes each fixed filter of the sidebar covers.
struct NoteCounts
{
    // Neither trashed nor archived.
    std::int64_t allNotes = 0;
    // Of those, the ones that track a file.
    std::int64_t localFiles = 0;
    // Archived and not trashed.
    std::int64_t archived = 0;
    std::int64_t trash = 0;

    friend bool operator==(const NoteCounts &, const NoteCounts &) = default;
};

// The first notes of a search's answer, in the answer's order.
struct SearchHead
{
    QList<QUuid> ids;
    // Every note was read: the ids are the whole answer.
    bool whole = false;

    friend bool operator==(const SearchHead &, const SearchHead &) = default;
};

// Lists notes for the notes list as identifiers in order, and reads the
// narrow rows of the ones on screen. Same filters, order and search as the
// note repository's lists. Keeps no state; each call is one transaction
// and throws SqliteError unchanged.
class NoteRowRepository
{
public:
    explicit NoteRowRepository(SqliteConnection &context);

    QList<QUuid> fetchIDs(const SidebarFilter &filter, SortOption sort);
    QList<QUuid> searchIDs(const QString &query);
    // The start of searchIDs(query): reads the notes in the answer's order
    // and stops once `wanted` of them match or `readAtMost` were read. A
    // query that most notes match finds its first screen after reading
    // about as many notes, where the whole answer reads every one.
    SearchHead searchHead(const QString &query, int wanted, int readAtMost);

    // The rows of these notes in the order of the ids; an id without a
    // stored note is left out.
    QList<NoteRow> fetchRows(const QList<QUuid> &ids);
    std::optional<NoteRow> fetchRow(const QUuid &id);

    // The four counts in one pass over the rows.
    NoteCounts counts();
    // The full paths of the tags linked to notes that are neither trashed
    // nor archived (the links are the tags each note's text names), each
    // once, in no particular order.
    QStringList liveTagPaths();
    // The folders that hold the note, none when it does not exist.
    QList<QUuid> folderIDs(const QUuid &noteID);

private:
    SqliteConnection &m_context;
};
