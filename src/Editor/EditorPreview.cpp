#include "Editor/EditorPreview.h"

#include "Base/ChangeOnly.h"
#include "Editor/PreviewBodyWorker.h"
#include "Preview/PreviewPage.h"
#include "Rendering/HtmlImagePasses.h"
#include "Rendering/NoteHtmlBody.h"
#include "Rendering/ThemeManager.h"
#include "Store/Sqlite/SqliteError.h"

using ChangeOnly::assign;

EditorPreview::EditorPreview(ThemeManager &themes, SqliteConnection &store, QObject *parent)
    : QObject(parent)
    , m_themes(themes)
    , m_attachments(store)
{
    try {
        m_worker = std::make_unique<PreviewBodyWorker>(store);
        connect(m_worker.get(), &PreviewBodyWorker::rendered, this, &EditorPreview::onRendered);
    } catch (const SqliteError &) {
        m_worker.reset();
    }
}

EditorPreview::~EditorPreview() = default;

bool EditorPreview::isRendering() const
{
    return m_worker && m_worker->isRendering();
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
    // A body still being rendered elsewhere is older than this one.
    if (m_worker)
        m_worker->dropAnswers();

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
    show(body, {}, PreviewPage::build(ThemeManager::css(m_themes.currentTheme()), body));
}

void EditorPreview::renderInBackground(const QString &markdown)
{
    if (!m_worker) {
        render(markdown);
        return;
    }
    m_awaitedCSS = ThemeManager::css(m_themes.currentTheme());
    m_worker->render(markdown, m_awaitedCSS);
}

void EditorPreview::onRendered(quint64, const QString &body, const QByteArray &bodyUtf8,
                               const QString &page)
{
    // The theme changed while the page was made: it is made again here.
    const QString css = ThemeManager::css(m_themes.currentTheme());
    show(body, bodyUtf8, css == m_awaitedCSS ? page : PreviewPage::build(css, body));
}

void EditorPreview::show(const QString &body, const QByteArray &bodyUtf8, const QString &page)
{
    // Every part changes before anyone is told, so that whoever hears of
    // the body finds the page and the bytes that go with it.
    m_bodyUtf8 = bodyUtf8;
    const bool newBody = assign(m_body, body);
    const bool newPage = assign(m_page, page);
    if (newBody)
        emit bodyChanged();
    if (newPage)
        emit pageChanged();
}

void EditorPreview::forgetImages()
{
    m_imageCache.clear();
    if (m_worker) {
        m_worker->dropAnswers();
        m_worker->forgetImages();
    }
}

void EditorPreview::clear()
{
    setPage(QString());
    m_bodyUtf8.clear();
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
