#pragma once

#include "Store/Model/SidebarFilter.h"
#include "Store/Model/SortOption.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

class SqliteConnection;
struct Note;

// One query over notes: a condition and an order, both SQL over the alias
// `n` of NoteEntity, with every outside value (a tag path, a folder id, a
// search text) passed as a bound argument ?1, ?2, ...
struct NoteFetchRequest
{
    QString predicate;
    QStringList arguments;
    // For the filters by links (a tag, a folder, no folder) and searches: a
    // SELECT of note ids named noteID (over the link or search tables, not
    // `n`), which then takes the arguments while `predicate` takes none.
    // The request lists the notes of the set that `predicate` matches, or
    // with `keepsNoteSet` false the ones outside it. Empty for the other
    // filters.
    QString noteSet;
    bool keepsNoteSet = true;
    QString order;
    // At most this many notes; 0 for all.
    int limit = 0;

    // What the notes list shows for a filter, pinned notes first, then the
    // sort key: newest or longest first, titles ascending by code point.
    // The tag filter matches the tag itself and the tags below it ("art"
    // and "art/…", never "artist").
    // `tracksFile` is the condition, over `n`, of a note that tracks a file
    // (for a table other than NoteEntity).
    static NoteFetchRequest forFilter(
        const SidebarFilter &filter, SortOption sort,
        const QString &tracksFile = QStringLiteral("n.bookmarkData IS NOT NULL"));
    // Notes not in the trash (archived ones included) whose title or content
    // contains the query, ignoring case and diacritics, newest change first.
    // The query is taken literally and whole; an empty one matches nothing.
    // Over NoteEntity or any table with its id, isTrashed and modifiedAt.
    static NoteFetchRequest forSearch(const QString &query);
    // Whether that search reads every note's folded text: a query of one or
    // two characters, once folded, is too short for the trigram index.
    static bool searchReadsEveryNote(const QString &query);
    // The test a search makes of one NoteSearch row `s`: its folded title or
    // content holds ?1, the folded query.
    static QString searchTextMatch();

    // The whole condition over `n`: the predicate and the links.
    QString condition() const;
    // The full SELECT of `columns` for this request, from `table` as `n`.
    QString sql(const QString &columns, const QString &table = QStringLiteral("NoteEntity")) const;
    QList<Note> fetch(SqliteConnection &db) const;
    int count(SqliteConnection &db) const;
};
