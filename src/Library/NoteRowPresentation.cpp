/*
 * Turns a stored note row into what one row of the notes list draws: its title, a status icon with
 * colour and tooltip, the body text, a relative date, word and tag counts, and point sizes. A note
 * that tracks a file shows a local-file icon and its path as a single head-elided line. Any other
 * note shows its sync status and its preview.
 */
#include "Library/NoteRowPresentation.h"

#include "Base/AppLanguage.h"
#include "Library/RelativeDate.h"

NoteRowPresentation NoteRowPresentation::make(const NoteRow &row, const QDateTime &now,
                                              qreal fontScale, const QString &locale,
                                              bool textNotStored)
{
    NoteRowPresentation p;
    p.showsPin = row.isPinned;
    // Only an empty title is replaced; one of spaces is the user's.
    p.title = row.title.isEmpty()
        ? AppLanguage::pick(QStringLiteral("Bez tytułu"), QStringLiteral("Untitled"))
        : row.title;
    if (row.tracksFile()) {
        p.statusIcon = Icon::localFile;
        p.statusColour = Colour::blue;
        p.statusTooltip =
            AppLanguage::pick(QStringLiteral("Plik lokalny"), QStringLiteral("Local File"));
        p.body = *row.sourceFilePath;
        p.bodyElision = BodyElision::headOneLine;
    } else {
        switch (row.syncStatus) {
        case SyncStatus::synced:
            p.statusIcon = Icon::synced;
            p.statusColour = Colour::green;
            break;
        case SyncStatus::pending:
            p.statusIcon = Icon::localOnly;
            p.statusColour = Colour::secondary;
            break;
        case SyncStatus::conflict:
            p.statusIcon = Icon::conflict;
            p.statusColour = Colour::orange;
            break;
        }
        p.statusTooltip = SyncStatusValues::displayName(row.syncStatus);
        p.body = row.preview;
    }
    // The row shows the note as stored: newer typing the store refused is
    // only in the editor, and the row says so.
    if (textNotStored)
        p.notSaved = AppLanguage::pick(QStringLiteral("Nie zapisano"), QStringLiteral("Not saved"));
    // An empty locale falls back to the interface's locale.
    p.date = RelativeDate::text(row.modifiedAt, now,
                                locale.isEmpty() ? RelativeDate::interfaceLocale() : locale);
    // A count under one shows nothing, and larger counts are capped at INT_MAX before being turned
    // into text.
    if (row.wordCount >= 1)
        p.wordCount =
            AppLanguage::wordCountText(int(std::min<std::int64_t>(row.wordCount, INT_MAX)));
    if (row.tagCount > 0)
        p.tagCount = QString::number(row.tagCount);
    // The sizes scale together: fontScale 1.5 gives 19.5, 16.5, 15 and 13.5 points.
    p.titlePointSize = 13 * fontScale;
    p.bodyPointSize = 11 * fontScale;
    p.metaPointSize = 10 * fontScale;
    p.iconPointSize = 9 * fontScale;
    return p;
}
