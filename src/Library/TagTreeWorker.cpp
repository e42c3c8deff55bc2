#include "Library/TagTreeWorker.h"

#include "Base/AppError.h"
#include "Store/Model/Repositories/NoteRowRepository.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Text/TagTree.h"

// Lives on the worker's thread; everything it holds is used there only.
class TagTreeRunner : public QObject
{
    Q_OBJECT
public:
    TagTreeRunner(std::unique_ptr<SqliteConnection> connection,
                  std::shared_ptr<std::atomic<quint64>> newest)
        : m_connection(std::move(connection))
        , m_rows(*m_connection)
        , m_newest(std::move(newest))
    {
    }

    void read(quint64 ticket, const QList<Tag> &shown)
    {
        // A newer read is already waiting: this answer would be dropped.
        if (ticket < m_newest->load())
            return;
        QList<Tag> tree;
        try {
            // The store links each note to the tags its text names whenever
            // it is saved; reading the links of the live notes gives the
            // same paths as reading their texts, without reading the texts.
            tree = TagTree::buildTagTree(m_rows.liveTagPaths());
        } catch (const AppError &error) {
            emit failed(ticket, error.message());
            return;
        }
        if (afterEachRead)
            afterEachRead(*m_connection);
        const bool changed = tree != shown;
        emit built(ticket, changed, changed ? tree : QList<Tag>());
    }

    std::function<void(SqliteConnection &)> afterEachRead;

signals:
    void built(quint64 ticket, bool changed, const QList<Tag> &tree);
    void failed(quint64 ticket, const QString &message);

private:
    std::unique_ptr<SqliteConnection> m_connection;
    NoteRowRepository m_rows;
    std::shared_ptr<std::atomic<quint64>> m_newest;
};

TagTreeWorker::TagTreeWorker(const QString &storePath, QObject *parent)
    : QObject(parent)
{
    // The runner only reads through it, and could write nothing through it.
    auto connection =
        std::make_unique<SqliteConnection>(storePath, false, SqliteConnection::Access::readOnly);
    m_runner = new TagTreeRunner(std::move(connection), m_newest);
    m_runner->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_runner, &QObject::deleteLater);
    connect(m_runner, &TagTreeRunner::built, this, &TagTreeWorker::built);
    connect(m_runner, &TagTreeRunner::failed, this, &TagTreeWorker::failed);
    m_thread.setObjectName(QStringLiteral("tagTree"));
    m_thread.start();
}

TagTreeWorker::~TagTreeWorker()
{
    m_thread.quit();
    m_thread.wait();
}

void TagTreeWorker::read(quint64 ticket, const QList<Tag> &shown)
{
    m_newest->store(ticket);
    QMetaObject::invokeMethod(m_runner, [runner = m_runner, ticket, shown] {
        runner->read(ticket, shown);
    });
}

void TagTreeWorker::release(QList<Tag> tree)
{
    // The last copy goes on the worker's thread.
    QMetaObject::invokeMethod(m_runner, [tree = std::move(tree)]() mutable { tree.clear(); });
}

void TagTreeWorker::setAfterEachRead(std::function<void(SqliteConnection &)> hook)
{
    QMetaObject::invokeMethod(m_runner, [runner = m_runner, hook = std::move(hook)] {
        runner->afterEachRead = hook;
    });
}

#include "TagTreeWorker.moc"
