#pragma once

#include "Export/Exporter.h"

// A note as plain text: the Markdown's readable text without markup, UTF-8.
// Options, theme and title play no part; block directives are not read here,
// so a directive's lines stay as the user wrote them.
class TXTExporter : public Exporter
{
    Q_OBJECT
public:
    explicit TXTExporter(QObject *parent = nullptr);

    // The text's bytes. Throws ExportError::encodingFailed.
    static QByteArray exportBytes(const Note &note);

protected:
    void run(const Note &note, const ExportOptions &options, const Theme &theme,
             SqliteConnection *context) override;
};
