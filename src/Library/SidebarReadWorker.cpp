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
class SidebarReadRunner
{
public:
    explicit SidebarReadRunner(std::unique_ptr<SqliteConnection> connection)
        : m_connection(std::move(connection))
        , m_rows(*m_connection)
        , m_folders(*m_connection)
    {
    }

    SidebarReading read(const SidebarReadRequest &request)
    {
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
                if (reading.tagTreeChanged) {
                    // Against the tree shown when the read was asked for:
                    // the sidebar takes the answer only while it still
                    // shows that one.
                    reading.tagTreeDiff = TagTreeDiff::between(request.shownTags, tree);
                    reading.tagTree = std::move(tree);
                }
            });
        }
        if (wanted(SidebarPart::folders))
            readPart(reading.foldersError, [&] { reading.folders = m_folders.fetchRootFolders(); });
        if (afterEachRead)
            afterEachRead(*m_connection);
        return reading;
    }

    std::function<void(SqliteConnection &)> afterEachRead;

private:
    std::unique_ptr<SqliteConnection> m_connection;
    NoteRowRepository m_rows;
    FolderRepository m_folders;
};

namespace {

// The runner only reads through it, and could write nothing through it.
std::unique_ptr<SidebarReadRunner> readOnlyRunner(const QString &storePath)
{
    return std::make_unique<SidebarReadRunner>(
        std::make_unique<SqliteConnection>(storePath, SqliteConnection::Access::readOnly));
}

} // namespace

SidebarReadWorker::SidebarReadWorker(const QString &storePath, QObject *parent)
    : QObject(parent)
    , m_thread(QStringLiteral("sidebarRead"), readOnlyRunner(storePath))
{
}

SidebarReadWorker::~SidebarReadWorker() = default;

quint64 SidebarReadWorker::read(const SidebarReadRequest &request)
{
    return m_thread.ask(
        [this, request](SidebarReadRunner &runner, const RequestThread::Turn &turn) {
            turn.answer([this, ticket = turn.ticket(), reading = runner.read(request)] {
                emit done(ticket, reading);
            });
        });
}

void SidebarReadWorker::release(QList<Tag> tree)
{
    // The last copy goes on the worker's thread.
    m_thread.post([tree = std::move(tree)](SidebarReadRunner &) mutable { tree.clear(); });
}

void SidebarReadWorker::setAfterEachRead(std::function<void(SqliteConnection &)> hook)
{
    m_thread.post(
        [hook = std::move(hook)](SidebarReadRunner &runner) { runner.afterEachRead = hook; });
}
