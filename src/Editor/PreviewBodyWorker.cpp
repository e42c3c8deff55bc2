#include "Editor/PreviewBodyWorker.h"

#include "Editor/Images/PreviewImageCache.h"
#include "Preview/PreviewPage.h"
#include "Rendering/MarkdownParserService.h"
#include "Rendering/NoteHtmlBody.h"
#include "Store/Model/Repositories/AttachmentRepository.h"
#include "Store/Sqlite/SqliteConnection.h"

// Lives on the worker's thread; everything it holds is used there only.
class PreviewBodyRunner : public QObject
{
    Q_OBJECT
public:
    PreviewBodyRunner(std::unique_ptr<SqliteConnection> connection,
                      std::shared_ptr<std::atomic<quint64>> newest)
        : m_connection(std::move(connection))
        , m_attachments(*m_connection)
        , m_newest(std::move(newest))
    {
    }

    void render(quint64 ticket, const QString &markdown, const QString &css)
    {
        // A newer text is already waiting: this body would be dropped.
        if (ticket < m_newest->load())
            return;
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
        const QByteArray bodyUtf8 = body.toUtf8();
        const QString page = PreviewPage::build(css, body);
        emit rendered(ticket, body, bodyUtf8, page);
    }

    void forgetImages() { m_imageCache.clear(); }

    std::function<void(SqliteConnection &)> afterEachRender;

signals:
    void rendered(quint64 ticket, const QString &body, const QByteArray &bodyUtf8,
                  const QString &page);

private:
    std::unique_ptr<SqliteConnection> m_connection;
    AttachmentRepository m_attachments;
    MarkdownParserService m_parser;
    PreviewImageCache m_imageCache;
    std::shared_ptr<std::atomic<quint64>> m_newest;
};

PreviewBodyWorker::PreviewBodyWorker(const SqliteConnection &store, QObject *parent)
    : QObject(parent)
{
    // The runner only reads stored images through it, and could write
    // nothing through it.
    auto connection =
        std::make_unique<SqliteConnection>(store.path(), SqliteConnection::Access::readOnly);
    m_runner = new PreviewBodyRunner(std::move(connection), m_newest);
    m_runner->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_runner, &QObject::deleteLater);
    connect(m_runner, &PreviewBodyRunner::rendered, this, &PreviewBodyWorker::rendered);
    m_thread.setObjectName(QStringLiteral("previewBody"));
    m_thread.start();
}

PreviewBodyWorker::~PreviewBodyWorker()
{
    m_thread.quit();
    m_thread.wait();
}

void PreviewBodyWorker::render(quint64 ticket, const QString &markdown, const QString &css)
{
    m_newest->store(ticket);
    QMetaObject::invokeMethod(m_runner, [runner = m_runner, ticket, markdown, css] {
        runner->render(ticket, markdown, css);
    });
}

void PreviewBodyWorker::setAfterEachRender(std::function<void(SqliteConnection &)> hook)
{
    QMetaObject::invokeMethod(m_runner, [runner = m_runner, hook = std::move(hook)] {
        runner->afterEachRender = hook;
    });
}

void PreviewBodyWorker::forgetImages()
{
    QMetaObject::invokeMethod(m_runner, [runner = m_runner] { runner->forgetImages(); });
}

#include "PreviewBodyWorker.moc"
