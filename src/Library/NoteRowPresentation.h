#pragma once

#include "Store/Model/NoteRow.h"

#include <QDateTime>
#include <QString>

// Everything one line of the notes list shows for a note, derived from the
// note's row, the interface language, the interface scale and the moment
// it is drawn; the delegate only paints it.
struct NoteRowPresentation
{
    enum class Colour { inherited, secondary, tertiary, orange, blue, green, warning };
    enum class Icon { none, pin, localFile, synced, localOnly, conflict, tag };
    enum class BodyElision { tailTwoLines, headOneLine };

    // Line 1.
    bool showsPin = false;
    QString title;
    Icon statusIcon = Icon::none;
    Colour statusColour = Colour::secondary;
    QString statusTooltip;
    // Line 2: the excerpt, or the path of a tracked file.
    QString body;
    BodyElision bodyElision = BodyElision::tailTwoLines;
    // Line 3: a mark when the store has not taken the note's newest text
    // (empty otherwise, drawn in the warning colour), the date, then
    // "· N words" (empty at 0), then the tag count (empty without tags) at
    // the trailing edge.
    QString notSaved;
    QString date;
    QString wordCount;
    QString tagCount;

    // Font sizes in points, base sizes times the interface scale.
    qreal titlePointSize = 13;
    qreal bodyPointSize = 11;
    qreal metaPointSize = 10;
    qreal iconPointSize = 9;

    static NoteRowPresentation make(const NoteRow &row, const QDateTime &now, qreal fontScale,
                                    const QString &locale = QString(),
                                    bool textNotStored = false);
};
