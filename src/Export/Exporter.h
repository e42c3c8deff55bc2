#pragma once

#include "Export/ExportOptions.h"
#include "Export/ExportResult.h"
#include "Rendering/Theme.h"
#include "Store/Model/Note.h"

#include <QObject>

class SqliteConnection;

// Turns one note into the bytes of one exported file. An exporter serves
// exactly one export: start() begins it, and finished() follows exactly once,
// always after start() has returned (from the event loop), with the bytes or
// the failure. Deleting the exporter before then cancels the export, and
// finished() never comes. The caller writes the bytes; an exporter touches no
// user file. Main thread only.
class Exporter : public QObject
{
    Q_OBJECT
public:
    explicit Exporter(QObject *parent = nullptr);

    // The note as currently edited, the options, the current theme and the
    // store through which attachment images are found (none: attachment
    // references stay as written). The store must outlive the export.
    void start(const Note &note, const ExportOptions &options, const Theme &theme,
               SqliteConnection *context);

signals:
    void finished(const ExportResult &result);

protected:
    // Does the export; calls finish() once, now or later.
    virtual void run(const Note &note, const ExportOptions &options, const Theme &theme,
                     SqliteConnection *context) = 0;
    // Hands the result on through finished() from the event loop; only the
    // first call counts.
    void finish(const ExportResult &result);

private:
    bool m_started = false;
    bool m_finished = false;
};
