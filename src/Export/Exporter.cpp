#include "Export/Exporter.h"

#include <QMetaObject>

Exporter::Exporter(QObject *parent)
    : QObject(parent)
{
}

void Exporter::start(const Note &note, const ExportOptions &options, const Theme &theme,
                     SqliteConnection *context)
{
    if (m_started) {
        finish(ExportResult::failure(QStringLiteral("An exporter serves one export only")));
        return;
    }
    m_started = true;
    run(note, options, theme, context);
}

void Exporter::finish(const ExportResult &result)
{
    if (m_finished)
        return;
    m_finished = true;
    // Queued on this object: the receiver may delete the exporter, which it
    // could not do safely from inside run() or an engine's callback, and a
    // deleted exporter's pending result is dropped with it.
    QMetaObject::invokeMethod(
        this, [this, result] { emit finished(result); }, Qt::QueuedConnection);
}
