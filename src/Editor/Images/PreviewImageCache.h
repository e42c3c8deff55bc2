#pragma once

#include "Rendering/HtmlImagePasses.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

class AttachmentRepository;

// Encoded images of the preview, kept from one render to the next so that
// typing does not read and Base64-encode every image of the note again every
// time the preview is rendered. A stored attachment never changes, so its
// data URI is kept by identifier; a local file's is kept with the file's
// identity (inode, size, modification time) and read again once that
// changes. Entries that a render did not use are dropped after it, so the
// cache holds the images of the current note only, and it keeps no more
// than one page can show: a URI past that is handed on without being kept.
class PreviewImageCache
{
public:
    // Keeps URIs of at most maxKeptLength characters in all.
    explicit PreviewImageCache(qsizetype maxKeptLength = HtmlImagePasses::maxPageLength)
        : m_maxKeptLength(maxKeptLength)
    {
    }

    // The data URI of a stored attachment; nothing when it is not stored or
    // the look-up fails (not kept: it may be stored later).
    std::optional<QString> attachmentURI(const AttachmentRepository &repository, const QUuid &id);
    // The data URI of a local image file; nothing when it cannot be read.
    std::optional<QString> localImageURI(const QString &path, const QString &mimeType);

    // Call around each render: entries not used since beginRender() are
    // dropped by endRender().
    void beginRender();
    void endRender();

    void clear();

    qsizetype size() const { return m_attachments.size() + m_localImages.size(); }

private:
    struct LocalEntry
    {
        QString stamp;
        QString uri;
    };

    // Keeps the URI when there is room for it.
    void keep(const QUuid &id, const QString &uri);
    void keep(const QString &key, LocalEntry entry);

    QHash<QUuid, QString> m_attachments;
    QHash<QString, LocalEntry> m_localImages;
    QSet<QUuid> m_usedAttachments;
    QSet<QString> m_usedLocalImages;
    qsizetype m_maxKeptLength;
    // The length of every URI kept.
    qsizetype m_keptLength = 0;
};
