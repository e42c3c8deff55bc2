#pragma once

#include "Export/ExportResult.h"

#include <QObject>
#include <QSizeF>
#include <QString>

// The engine that prints an HTML page to PDF. It renders exactly one page:
// render() starts, and finished() follows exactly once with the PDF's bytes
// or the failure's text; the page gets no script, and a render that cannot
// finish ends in a failure after a time limit, never in a wait without end.
// Deleting the renderer cancels it. The web engine's renderer lives with the
// views; tests hand in fakes.
class PdfRenderer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The page in full, the paper size and the sheet's margin on every side,
    // in points.
    virtual void render(const QString &html, const QSizeF &pageSizeInPoints,
                        qreal marginInPoints) = 0;

signals:
    void finished(const ExportResult &result);
};
