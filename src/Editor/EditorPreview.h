#pragma once

#include "Editor/Images/PreviewImageCache.h"
#include "Rendering/MarkdownParserService.h"
#include "Store/Model/Repositories/AttachmentRepository.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

class PreviewBodyWorker;

class SqliteConnection;
class ThemeManager;

// The open note's preview: its text rendered to an HTML body, with the
// note's stored images and local image files as data URIs, and the full
// page around that body in the current theme. Encoded images are kept from
// one render to the next while the same note is open. While typing, the
// body is rendered on a thread of its own (PreviewBodyWorker) and shown
// when it comes back, unless a newer render was asked for meanwhile.
// Main thread only; each property tells its observers only of a real change.
class EditorPreview : public QObject
{
    Q_OBJECT
public:
    // Stored images are read through `store`.
    EditorPreview(ThemeManager &themes, SqliteConnection &store, QObject *parent = nullptr);
    ~EditorPreview() override;

    // The full page and the rendered body alone; empty before the first
    // render and after clear().
    const QString &page() const { return m_page; }
    const QString &body() const { return m_body; }
    // The body as UTF-8 when it was rendered off this thread; empty when it
    // was rendered at once (whoever needs the bytes then encodes the body).
    const QByteArray &bodyUtf8() const { return m_bodyUtf8; }

    // Renders the text into the body, then the page, at once.
    void render(const QString &markdown);
    // The same off this thread: the body and page change once it is done,
    // unless another render, clear() or forgetImages() came first.
    void renderInBackground(const QString &markdown);
    // Whether a render off this thread is still awaited.
    bool isRendering() const;
    // Forgets the encoded images of the note shown so far.
    void forgetImages();
    // Empties the page and the body and forgets the images.
    void clear();
    // Builds the shown page again in the current theme, at once, without
    // rendering the body again; nothing before the first render.
    void restyle();

    // Replaces "attachment://" references to stored images with data URIs;
    // unknown or malformed identifiers stay as written.
    QString resolveAttachmentImages(const QString &html);
    // The data URI of a stored image; nothing when it is not stored.
    std::optional<QString> attachmentURI(const QUuid &id);

signals:
    void pageChanged();
    void bodyChanged();

private:
    // Tests reach the rendering thread through this one seam.
    friend class EditorPreviewProbe;

    void setPage(const QString &page);
    void setBody(const QString &body);
    void show(const QString &body, const QByteArray &bodyUtf8, const QString &page);
    // The worker hands back the newest render's answer only, once.
    void onRendered(quint64 ticket, const QString &body, const QByteArray &bodyUtf8,
                    const QString &page);

    ThemeManager &m_themes;
    MarkdownParserService m_markdownParser;
    AttachmentRepository m_attachments;
    PreviewImageCache m_imageCache;
    QString m_page;
    QString m_body;
    QByteArray m_bodyUtf8;
    // None when no second connection to the store could be opened: the
    // text is then rendered at once.
    std::unique_ptr<PreviewBodyWorker> m_worker;
    // The CSS the awaited page is built with.
    QString m_awaitedCSS;
};
