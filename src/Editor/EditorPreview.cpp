#include "Editor/EditorPreview.h"

#include "Base/ChangeOnly.h"
#include "Preview/PreviewPage.h"
#include "Rendering/HtmlImagePasses.h"
#include "Rendering/NoteHtmlBody.h"
#include "Rendering/ThemeManager.h"

using ChangeOnly::assign;

EditorPreview::EditorPreview(ThemeManager &themes, SqliteConnection &store, QObject *parent)
    : QObject(parent)
    , m_themes(themes)
    , m_attachments(store)
{
}

void EditorPreview::setPage(const QString &page)
{
    if (assign(m_page, page))
        emit pageChanged();
}

void EditorPreview::setBody(const QString &body)
{
    if (assign(m_body, body))
        emit bodyChanged();
}

void EditorPreview::render(const QString &markdown)
{
    const QString css = ThemeManager::css(m_themes.currentTheme());

    // Every top-level block with block directives recognised, rendered in
    // order, then the images; encoded images are kept from one render to
    // the next.
    m_imageCache.beginRender();
    const QString body = NoteHtmlBody::build(m_markdownParser, markdown,
                                             {[this](const QUuid &id) { return attachmentURI(id); },
                                              [this](const QString &path, const QString &mimeType) {
                                                  return m_imageCache.localImageURI(path, mimeType);
                                              }});
    m_imageCache.endRender();

    setBody(body);
    setPage(PreviewPage::build(css, body));
}

void EditorPreview::forgetImages()
{
    m_imageCache.clear();
}

void EditorPreview::clear()
{
    setPage(QString());
    setBody(QString());
    forgetImages();
}

void EditorPreview::restyle()
{
    if (m_page.isEmpty())
        return;
    setPage(PreviewPage::build(ThemeManager::css(m_themes.currentTheme()), m_body));
}

QString EditorPreview::resolveAttachmentImages(const QString &html)
{
    return HtmlImagePasses::resolveAttachmentURIs(
        html, [this](const QUuid &id) { return attachmentURI(id); });
}

std::optional<QString> EditorPreview::attachmentURI(const QUuid &id)
{
    return m_imageCache.attachmentURI(m_attachments, id);
}
