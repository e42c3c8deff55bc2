#pragma once

#include "Export/Exporter.h"

// A note as one standalone HTML page: the theme's CSS or none, the rendered
// body with its images embedded as data addresses when asked, UTF-8.
class HTMLExporter : public Exporter
{
    Q_OBJECT
public:
    explicit HTMLExporter(QObject *parent = nullptr);

    // The page's bytes. Throws ExportError::encodingFailed.
    static QByteArray exportBytes(const Note &note, const ExportOptions &options,
                                  const Theme &theme, SqliteConnection *context);

protected:
    void run(const Note &note, const ExportOptions &options, const Theme &theme,
             SqliteConnection *context) override;
};
