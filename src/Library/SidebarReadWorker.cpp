#include "Library/SidebarReadWorker.h"

#include "Base/AppError.h"
#include "Store/Model/Repositories/FolderRepository.h"
#include "Store/Model/Repositories/NoteRowRepository.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Text/TagTree.h"

namespace {

// Runs one part's read; what the store throws becomes the part's error.
template <typename Read>
void readPart(std::optional<QString> &error, Read read)
{
    try {
        read();
    } catch (const AppError &failure) {
        error = failure.message();
    }
}

} // namespace

// Lives on the worker's thread; everything it holds is used there only.
class SidebarReadRunner : public QObject
{
    Q_OBJECT
public:
    SidebarReadRunner(std::unique_ptr<SqliteConnection> connection,
                      std::shared_ptr<std::atomic<quint64>> newest)
        : m_connection(std::move(connection))
        , m_rows(*m_connection)
        , m_folders(*m_connection)
        , m_newest(std::move(newest))
    {
    }

    void read(quint64 ticket, const SidebarReadRequest &request)
    {
        // A newer read is already waiting: this answer would be dropped.
        if (ticket < m_newest->load())
            return;
        SidebarReading reading;
        reading.parts = request.parts;
        try {
            // Taken before the parts are read: a write meanwhile moves the
            // next mark, and the part is read again then.
            reading.mark = m_connection->changeMark();
        } catch (const AppError &) {
            // Every part is read; each read reports its own failure.
            reading.mark = {};
        }
        const auto wanted = [&](SidebarPart part) {
            if (!(request.parts & part))
                return false;
            if (reading.mark != SqliteConnection::ChangeMark{} &&
                request.marks.of(part) == reading.mark) {
                reading.unchanged |= part;
                return false;
            }
            return true;
        };
        // In the order the sidebar shows them.
        if (wanted(SidebarPart::counts))
            readPart(reading.countsError, [&] { reading.counts = m_rows.counts(); });
        if (wanted(SidebarPart::tags)) {
            readPart(reading.tagsError, [&] {
                // The store links each note to the tags its text names
                // whenever it is saved; reading the links of the live notes
                // gives the same paths as reading their texts, without
                // reading the texts.
                QList<Tag> tree = TagTree::buildTagTree(m_rows.liveTagPaths());
                reading.tagTreeChanged = tree != request.shownTags;
                if (reading.tagTreeChanged)
                    reading.tagTree = std::move(tree);
            });
        }
        if (wanted(SidebarPart::folders))
            readPart(reading.foldersError, [&] { reading.folders = m_folders.fetchRootFolders(); });
        if (afterEachRead)
            afterEachRead(*m_connection);
        emit done(ticket, reading);
    }

    std::function<void(SqliteConnection &)> afterEachRead;

signals:
    void done(quint64 ticket, const SidebarReading &reading);

private:
    std::unique_ptr<SqliteConnection> m_connection;
    NoteRowRepository m_rows;
    FolderRepository m_folders;
    std::shared_ptr<std::atomic<quint64>> m_newest;
};

SidebarReadWorker::SidebarReadWorker(const QString &storePath, QObject *parent)
    : QObject(parent)
{
    // The runner only reads through it, and could write nothing through it.
    auto connection =
        std::make_unique<SqliteConnection>(storePath, SqliteConnection::Access::readOnly);
    m_runner = new SidebarReadRunner(std::move(connection), m_newest);
    m_runner->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_runner, &QObject::deleteLater);
    connect(m_runner, &SidebarReadRunner::done, this, &SidebarReadWorker::done);
    m_thread.setObjectName(QStringLiteral("sidebarRead"));
    m_thread.start();
}

SidebarReadWorker::~SidebarReadWorker()
{
    m_thread.quit();
    m_thread.wait();
}

void SidebarReadWorker::read(quint64 ticket, const SidebarReadRequest &request)
{
    m_newest->store(ticket);
    QMetaObject::invokeMethod(
        m_runner, [runner = m_runner, ticket, request] { runner->read(ticket, request); });
}

void SidebarReadWorker::release(QList<Tag> tree)
{
    // The last copy goes on the worker's thread.
    QMetaObject::invokeMethod(m_runner, [tree = std::move(tree)]() mutable { tree.clear(); });
}

void SidebarReadWorker::setAfterEachRead(std::function<void(SqliteConnection &)> hook)
{
    QMetaObject::invokeMethod(
        m_runner, [runner = m_runner, hook = std::move(hook)] { runner->afterEachRead = hook; });
}

#include "SidebarReadWorker.moc"
