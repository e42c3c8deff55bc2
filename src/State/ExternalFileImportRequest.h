#pragma once

#include <QString>
#include <QUrl>

// The text of one outside file for the notes list to import as a new note.
struct ExternalFileImportRequest
{
    QString content;
    QUrl fileURL;
};
