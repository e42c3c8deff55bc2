/*
 * Caches the data URIs of preview images between renders. Every lookup marks its key as used, and
 * endRender erases each entry not marked since beginRender. Both hashes share one length budget
 * that keep raises and the erasing paths lower. A URI that does not fit is returned without being
 * stored.
 */
#include "Editor/Images/PreviewImageCache.h"

#include "Rendering/HtmlImagePasses.h"
#include "Store/Model/Repositories/AttachmentRepository.h"

#include <QFile>

#include <sys/stat.h>

#include <exception>

namespace {

// What identifies one version of a file: a save by another program gives a
// new inode or a new modification time.
std::optional<QString> fileStamp(const QString &path)
{
    // The stamp joins the device, inode, size and modification seconds and nanoseconds; a failed
    // stat or anything but a regular file gives nothing.
    struct stat st;
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return QStringLiteral("%1:%2:%3:%4.%5")
        .arg(quint64(st.st_dev))
        .arg(quint64(st.st_ino))
        .arg(qint64(st.st_size))
        .arg(qint64(st.st_mtim.tv_sec))
        .arg(qint64(st.st_mtim.tv_nsec));
}

} // namespace

std::optional<QString> PreviewImageCache::attachmentURI(const AttachmentRepository &repository,
                                                        const QUuid &id)
{
    // Marked before any return, so the cached entry of an attachment this render asks for survives
    // endRender.
    m_usedAttachments.insert(id);
    const auto cached = m_attachments.constFind(id);
    if (cached != m_attachments.constEnd())
        return *cached;
    std::optional<Attachment> attachment;
    try {
        attachment = repository.fetch(id);
    } catch (const std::exception &) {
        return std::nullopt; // a failed look-up leaves the reference as written
    }
    if (!attachment)
        return std::nullopt;
    const QString uri = HtmlImagePasses::dataUri(attachment->mimeType, attachment->data);
    keep(id, uri);
    return uri;
}

std::optional<QString> PreviewImageCache::localImageURI(const QString &path,
                                                        const QString &mimeType)
{
    // A missing or non-regular file returns here without marking its key, so a cached entry for it
    // is dropped at endRender.
    const std::optional<QString> stamp = fileStamp(path);
    if (!stamp)
        return std::nullopt;
    const QString key = mimeType + u'\n' + path;
    m_usedLocalImages.insert(key);
    const auto cached = m_localImages.constFind(key);
    if (cached != m_localImages.constEnd()) {
        if (cached->stamp == *stamp)
            return cached->uri;
        // A changed stamp drops the old URI and its length before the file is read again; if that
        // read fails, nothing stays cached for the path.
        m_keptLength -= cached->uri.size();
        m_localImages.erase(cached);
    }
    const std::optional<QByteArray> bytes = HtmlImagePasses::readLocalImageFile(path);
    if (!bytes)
        return std::nullopt;
    const QString uri = HtmlImagePasses::dataUri(mimeType, *bytes);
    keep(key, LocalEntry{*stamp, uri});
    return uri;
}

void PreviewImageCache::keep(const QUuid &id, const QString &uri)
{
    // The test is written as a subtraction so that no sum can overflow: with a limit of 1000, 900
    // kept and a 150-character URI, 150 > 100 and the URI is handed on unkept, so m_keptLength
    // never passes the limit.
    if (uri.size() > m_maxKeptLength - m_keptLength)
        return;
    m_keptLength += uri.size();
    m_attachments.insert(id, uri);
}

void PreviewImageCache::keep(const QString &key, LocalEntry entry)
{
    if (entry.uri.size() > m_maxKeptLength - m_keptLength)
        return;
    m_keptLength += entry.uri.size();
    m_localImages.insert(key, std::move(entry));
}

void PreviewImageCache::beginRender()
{
    m_usedAttachments.clear();
    m_usedLocalImages.clear();
}

void PreviewImageCache::endRender()
{
    for (auto it = m_attachments.begin(); it != m_attachments.end();) {
        if (m_usedAttachments.contains(it.key())) {
            ++it;
        } else {
            m_keptLength -= it->size();
            it = m_attachments.erase(it);
        }
    }
    for (auto it = m_localImages.begin(); it != m_localImages.end();) {
        if (m_usedLocalImages.contains(it.key())) {
            ++it;
        } else {
            m_keptLength -= it->uri.size();
            it = m_localImages.erase(it);
        }
    }
}

void PreviewImageCache::clear()
{
    m_attachments.clear();
    m_localImages.clear();
    m_usedAttachments.clear();
    m_usedLocalImages.clear();
    m_keptLength = 0;
}
