/*
 * Runs preview rendering on a NewestRequestThread that owns a PreviewBodyRunner. Each render
 * request carries copies of the Markdown and CSS to the worker's thread. There the runner builds
 * the body, with the image cache resolving attachments and local files, then makes the UTF-8 bytes
 * and the full page. The answer closure emits rendered with the request's ticket. Hooks and cache
 * clearing are posted to the same thread, so the runner's state is only touched there.
 */
#include "Editor/PreviewBodyWorker.h"

#include "Editor/Images/PreviewImageCache.h"
#include "Preview/PreviewPage.h"
#include "Rendering/MarkdownParserService.h"
#include "Rendering/NoteHtmlBody.h"
#include "Store/Model/Repositories/AttachmentRepository.h"
#include "Store/Sqlite/SqliteConnection.h"

// Lives on the worker's thread; everything it holds is used there only.
class PreviewBodyRunner
{
public:
    // m_connection is declared before m_attachments, so it is set first and the repository is
    // built on a live connection; it is also destroyed after the repository.
    explicit PreviewBodyRunner(std::unique_ptr<SqliteConnection> connection)
        : m_connection(std::move(connection))
        , m_attachments(*m_connection)
    {
    }

    struct Rendered
    {
        QString body;
        QByteArray bodyUtf8;
        QString page;
    };

    Rendered render(const QString &markdown, const QString &css)
    {
        // Brackets the body build, so that images the note no longer shows leave the cache
        // afterwards.
        m_imageCache.beginRender();
        const QString body = NoteHtmlBody::build(
            m_parser, markdown,
            {[this](const QUuid &id) { return m_imageCache.attachmentURI(m_attachments, id); },
             [this](const QString &path, const QString &mimeType) {
                 return m_imageCache.localImageURI(path, mimeType);
             }});
        m_imageCache.endRender();
        if (afterEachRender)
            afterEachRender(*m_connection);
        // The window's thread only hands these on: a large note's page and
        // bytes are made here.
        return {body, body.toUtf8(), PreviewPage::build(css, body)};
    }

    void forgetImages() { m_imageCache.clear(); }

    std::function<void(SqliteConnection &)> afterEachRender;

private:
    std::unique_ptr<SqliteConnection> m_connection;
    AttachmentRepository m_attachments;
    MarkdownParserService m_parser;
    PreviewImageCache m_imageCache;
};

namespace {

// The runner reads stored images only through it, and could write nothing
// through it.
std::unique_ptr<PreviewBodyRunner> readOnlyRunner(const SqliteConnection &store)
{
    return std::make_unique<PreviewBodyRunner>(
        std::make_unique<SqliteConnection>(store.path(), SqliteConnection::Access::readOnly));
}

} // namespace

PreviewBodyWorker::PreviewBodyWorker(const SqliteConnection &store, QObject *parent)
    : QObject(parent)
    , m_thread(QStringLiteral("previewBody"), readOnlyRunner(store))
{
}

PreviewBodyWorker::~PreviewBodyWorker() = default;

quint64 PreviewBodyWorker::render(const QString &markdown, const QString &css)
{
    return m_thread.ask(
        [this, markdown, css](PreviewBodyRunner &runner, const RequestThread::Turn &turn) {
            // runner.render runs while this closure is created, on the worker's thread; only the
            // finished strings travel with the answer.
            turn.answer([this, ticket = turn.ticket(), made = runner.render(markdown, css)] {
                emit rendered(ticket, made.body, made.bodyUtf8, made.page);
            });
        });
}

void PreviewBodyWorker::setAfterEachRender(std::function<void(SqliteConnection &)> hook)
{
    m_thread.post([hook = std::move(hook)](PreviewBodyRunner &runner) {
        runner.afterEachRender = hook;
    });
}

void PreviewBodyWorker::forgetImages()
{
    m_thread.post([](PreviewBodyRunner &runner) { runner.forgetImages(); });
}
