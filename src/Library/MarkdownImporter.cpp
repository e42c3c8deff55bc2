#include "Library/MarkdownImporter.h"

#include "Base/AppError.h"
#include "Base/AppLanguage.h"
#include "Base/Log.h"
#include "Library/ImportFileReader.h"
#include "Library/ImportImagePass.h"
#include "Library/NoteListViewModel.h"
#include "Library/RefusedFilesText.h"
#include "Platform/FileSizeLimits.h"
#include "Store/Model/Repositories/AttachmentRepository.h"
#include "Store/Model/Repositories/DeferredSearchIndexing.h"
#include "Store/Model/Repositories/NewNote.h"
#include "Store/Model/Repositories/NoteRepository.h"
#include "Store/Model/Repositories/NoteTextSave.h"
#include "Store/Sqlite/DeferredCheckpoints.h"
#include "Store/Sqlite/SqliteBusyWait.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteTransaction.h"
#include "Store/Text/NoteText.h"
#include "Store/Text/TagExtraction.h"

#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace {

// Work done per turn of the event loop before the window gets its turn,
// the slice's commit included (a commit's length varies: aiming at 25 ms
// keeps the window's waits under about 50 ms), and the least time a turn
// spends storing notes.
constexpr qint64 sliceMilliseconds = 25;
constexpr qint64 minimumSliceMilliseconds = 10;
// Threads reading files ahead, and how many files they may be ahead.
constexpr int readerThreads = 4;
constexpr std::size_t readAheadFiles = 16;
// What the files read and not yet stored may hold before no more is read
// ahead: a note may show many large pictures, and sixteen such notes held
// at once would take gigabytes.
constexpr qint64 defaultReadAheadBytes = qint64(256) << 20;

qint64 steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What an imported text gains at its end so that it names the tag of
// `tagPath`: a paragraph of its own holding the tag, in the text's own line
// ends. Nothing when the text names that tag already (a nested tag names
// its parents too) or when no text can spell the path.
QString tagEnding(const QString &text, const std::optional<QString> &tagPath)
{
    if (!tagPath)
        return {};
    const std::optional<QString> written = TagExtraction::inlineTag(*tagPath);
    if (!written || TagExtraction::extractTags(text).contains(*tagPath))
        return {};
    const QString lineEnd =
        text.contains(QLatin1String("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString ending;
    // A blank line first: written right under a paragraph or a list, the
    // tag would read as part of it.
    if (!text.isEmpty() && !text.endsWith(lineEnd + lineEnd)) {
        if (!text.endsWith(lineEnd))
            ending += lineEnd;
        ending += lineEnd;
    }
    return ending + *written + lineEnd;
}

} // namespace

MarkdownImporter::MarkdownImporter(NoteListViewModel &model, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_clock(steadyMilliseconds)
{
    m_readAheadBytes = defaultReadAheadBytes;
    m_reader.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, readerThreads));
    // A timer, not a posted call: timers due meanwhile (the window's own)
    // then run between two slices instead of after a run of them.
    m_nextSlice.setSingleShot(true);
    m_nextSlice.setInterval(0);
    connect(&m_nextSlice, &QTimer::timeout, this, &MarkdownImporter::step);
}

MarkdownImporter::~MarkdownImporter()
{
    // Files still being read ahead are read by tasks that hold nothing of
    // this object; they are dropped, and the pool waits for the running ones.
    m_reader.clear();
}

void MarkdownImporter::setClock(Clock clock)
{
    m_clock = clock ? std::move(clock) : Clock(steadyMilliseconds);
}

void MarkdownImporter::start(const QStringList &paths, const std::optional<QString> &tagPath)
{
    if (m_running)
        return;
    m_queue.clear();
    m_next = 0;
    m_result = {};
    m_endingMilliseconds = 0;
    m_tagPath = tagPath;
    m_cancelled = false;
    m_lockedOut.reset();
    m_lockWait.gotIn();
    // Files still being read for an earlier run count on that run's own.
    m_held = std::make_shared<ReadAheadBudget>(m_readAheadBytes);
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (!info.isDir()) {
            m_queue.append({path, QString(), true});
            continue;
        }
        const QString root = info.absoluteFilePath();
        const ImportFolderWalk::Walk walk = ImportFolderWalk::walk(root, m_lister);
        for (const QString &file : walk.files)
            m_queue.append({file, root, false});
        // A folder that could not be listed is named at once: its files are
        // not among those taken up.
        for (const LocalMarkdownFile::Refusal &folder : walk.unreadFolders) {
            Log::line(QStringLiteral("Error importing folder ") + folder.fileName +
                      QStringLiteral(": ") + folder.detail);
            SkippedFile skipped{folder.fileName, folder.failure, folder.detail, {}};
            skipped.folder = true;
            m_result.skippedFiles.append(skipped);
        }
    }
    m_running = true;
    // The log grows during a run and is copied back into the store away
    // from the window's thread.
    if (m_model.repository())
        m_checkpoints.emplace(m_model.repository()->context());
    m_nextSlice.start();
}

void MarkdownImporter::readAhead()
{
    // Files being read count for nothing until they are read, so at most
    // one per reading thread is under way; files read wait to be stored
    // while what they hold stays within the budget.
    // The file a lock kept out comes first, already read.
    const qsizetype first = m_next + (m_lockedOut ? 1 : 0);
    std::size_t underWay = 0;
    for (const std::future<PreparedImportFile> &file : m_ahead) {
        if (file.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            ++underWay;
    }
    while (m_ahead.size() < readAheadFiles && underWay < std::size_t(readerThreads) &&
           first + qsizetype(m_ahead.size()) < m_queue.size() &&
           (m_ahead.empty() || m_held->held() < m_held->limit())) {
        const Item &item = m_queue[first + qsizetype(m_ahead.size())];
        auto promise = std::make_shared<std::promise<PreparedImportFile>>();
        m_ahead.push_back(promise->get_future());
        ++underWay;
        m_reader.start([promise, held = m_held, path = item.path, root = item.root] {
            try {
                promise->set_value(ImportFileReader::read(path, root, held.get()));
            } catch (...) {
                promise->set_exception(std::current_exception());
            }
        });
    }
}

PreparedImportFile MarkdownImporter::takeNext()
{
    std::future<PreparedImportFile> next = std::move(m_ahead.front());
    m_ahead.pop_front();
    try {
        PreparedImportFile file = next.get();
        m_held->release(ImportFileReader::heldBytes(file));
        return file;
    } catch (const std::exception &error) {
        // Out of memory while reading: the file is skipped like one that
        // could not be read.
        Log::line(QStringLiteral("Error importing note: ") + QString::fromLocal8Bit(error.what()));
    } catch (...) {
        Log::line(QStringLiteral("Error importing note: the file could not be read"));
    }
    PreparedImportFile unread;
    unread.failure = LocalMarkdownFile::ReadFailure::unreadable;
    return unread;
}

void MarkdownImporter::cancel()
{
    m_cancelled = true;
    // A run waiting for another program's lock ends now, not at its next
    // attempt.
    if (m_running && m_lockWait.isWaiting())
        m_nextSlice.start(0);
}

void MarkdownImporter::step()
{
    if (m_cancelled) {
        finish();
        return;
    }
    const qint64 sliceStarted = m_clock();
    const auto elapsed = [&] { return m_clock() - sliceStarted; };
    // The notes of one slice share a transaction (each note inside it in a
    // savepoint of its own, still stored whole or not at all): a commit per
    // note cost more than storing it. They are counted and listed once the
    // slice is committed. It begins with the slice's first note, so files
    // that cannot be read, or none at all, never wait for the store.
    SqliteConnection *db = m_model.repository() ? &m_model.repository()->context() : nullptr;
    // Another program's lock holds the window no longer than it holds the
    // window's other actions.
    std::optional<SqliteBusyWait> lockWait;
    if (db)
        lockWait.emplace(*db, m_lockWait.waits().attemptMilliseconds);
    std::optional<SqliteTransaction> batch;
    std::optional<DeferredSearchIndexing> indexing;
    bool batchTried = false;
    bool lockedOut = false;
    struct Stored
    {
        QString name;
        Note note;
        int images = 0;
        bool chosenFile = false;
    };
    QList<Stored> stored;
    bool batchLost = false;
    // Indexing and committing the notes ends the slice: the last slice's
    // ending tells how much of it to leave for that.
    const qint64 budget =
        std::max(sliceMilliseconds - m_endingMilliseconds, minimumSliceMilliseconds);
    while (m_next < m_queue.size() && !m_cancelled && elapsed() < budget) {
        // Files are read (their images decoded too) ahead on other
        // threads; the window's thread only waits for the next one while
        // its slice lasts.
        PreparedImportFile file;
        if (m_lockedOut) {
            file = std::move(*m_lockedOut);
            m_lockedOut.reset();
        } else {
            readAhead();
            const auto waitFor = std::chrono::milliseconds(budget - elapsed());
            if (m_ahead.front().wait_for(std::max(waitFor, std::chrono::milliseconds(0))) !=
                std::future_status::ready)
                break;
            file = takeNext();
        }
        if (file.text && db && !batchTried) {
            batchTried = true;
            try {
                batch.emplace(*db);
                indexing.emplace(*db);
            } catch (const AppError &error) {
                indexing.reset();
                batch.reset();
                m_lastFailure = StoreFailureReason::of(error);
                if (m_lastFailure == StoreFailureReason::Cause::storeHeld) {
                    // The file is taken up again at the next attempt.
                    m_lockMessage = error.message();
                    m_lockedOut = std::move(file);
                    lockedOut = true;
                    break;
                }
                Log::line(QStringLiteral("Error importing note: ") + error.message());
            }
        }
        const Item item = m_queue[m_next++];
        const QString name = QFileInfo(item.path).fileName();
        ++m_result.totalFiles;
        if (!file.text) {
            m_result.skippedFiles.append({name, file.failure, file.detail, {}});
            if (file.failure == LocalMarkdownFile::ReadFailure::tooLarge)
                ++m_result.tooLargeFiles;
            continue;
        }
        int images = 0;
        const std::optional<Note> note =
            importNote(*file.text, file.title, item.path, item.root, m_tagPath, &images, &file);
        if (batch && !db->inTransaction()) {
            // A failure SQLite answers by rolling back the whole transaction
            // took the slice's earlier notes with it.
            batchLost = true;
            m_result.skippedFiles.append(storeRefused(name));
            break;
        }
        if (!note) {
            m_result.skippedFiles.append(storeRefused(name));
            continue;
        }
        stored.append({name, *note, images, item.chosenFile});
    }
    if (batch && !batchLost) {
        const qint64 ending = elapsed();
        try {
            // The slice's notes enter the search index together, in the
            // same transaction: none is ever listed without it.
            if (indexing)
                indexing->finish();
            batch->commit();
        } catch (const AppError &error) {
            Log::line(QStringLiteral("Error importing note: ") + error.message());
            m_lastFailure = StoreFailureReason::of(error);
            batchLost = true;
        }
        m_endingMilliseconds = elapsed() - ending;
    }
    const bool gotIn = batch.has_value();
    indexing.reset();
    batch.reset();
    lockWait.reset();
    for (const Stored &done : std::as_const(stored)) {
        if (batchLost) {
            m_result.skippedFiles.append(storeRefused(done.name));
            continue;
        }
        ++m_result.importedFiles;
        m_result.importedImages += done.images;
        if (done.chosenFile)
            m_result.lastImportedNote = done.note;
        m_model.prependNote(done.note);
    }
    emit progress(int(m_next), int(m_queue.size()));
    if (lockedOut) {
        waitForLock();
        return;
    }
    if (gotIn)
        m_lockWait.gotIn();
    if (m_next < m_queue.size() && !m_cancelled) {
        m_nextSlice.start(0);
        return;
    }
    finish();
}

void MarkdownImporter::waitForLock()
{
    if (!m_lockWait.isWaiting())
        Log::line(QStringLiteral("Import waiting for the store: ") + m_lockMessage);
    const std::optional<int> pause = m_lockWait.refused();
    if (m_cancelled) {
        finish();
        return;
    }
    if (pause) {
        // The window's events are handled during the pause.
        m_nextSlice.start(*pause);
        return;
    }
    // Held too long: every file not imported yet is named with the cause.
    Log::line(QStringLiteral("Error importing note: ") + m_lockMessage);
    m_lastFailure = StoreFailureReason::Cause::storeHeld;
    m_lockedOut.reset();
    for (; m_next < m_queue.size(); ++m_next) {
        ++m_result.totalFiles;
        m_result.skippedFiles.append(storeRefused(QFileInfo(m_queue[m_next].path).fileName()));
    }
    finish();
}

void MarkdownImporter::finish()
{
    m_result.cancelled = m_cancelled;
    m_result.foundFiles = int(m_queue.size());
    m_running = false;
    // Files read ahead of a stop are dropped unused.
    m_reader.clear();
    m_ahead.clear();
    m_lockedOut.reset();
    m_lockWait.gotIn();
    m_checkpoints.reset();
    emit finished(m_result);
}

QString MarkdownImporter::SkippedFile::reason() const
{
    if (folder) {
        switch (failure) {
        case LocalMarkdownFile::ReadFailure::permissionDenied:
            return AppLanguage::pick(QStringLiteral("brak uprawnień do odczytu folderu"),
                                     QStringLiteral("no permission to read the folder"));
        case LocalMarkdownFile::ReadFailure::missing:
            return AppLanguage::pick(QStringLiteral("folder zniknął w trakcie importu"),
                                     QStringLiteral("the folder was gone during the import"));
        default:
            break;
        }
        // The system's words, for a failure no plainer phrase names.
        const QString unreadable = AppLanguage::pick(QStringLiteral("nie można odczytać folderu"),
                                                     QStringLiteral("the folder cannot be read"));
        return detail.isEmpty() ? unreadable
                                : unreadable + QStringLiteral(" (") + detail + QLatin1Char(')');
    }
    if (failure != LocalMarkdownFile::ReadFailure::none)
        return RefusedFilesText::reason({name, failure, detail});
    return AppLanguage::pick(QStringLiteral("baza notatek go nie przyjęła (%1)"),
                             QStringLiteral("the notes store did not take it (%1)"))
        .arg(StoreFailureReason::text(storeCause));
}

MarkdownImporter::SkippedFile MarkdownImporter::storeRefused(const QString &name) const
{
    return {name, LocalMarkdownFile::ReadFailure::none, QString(), m_lastFailure};
}

QString MarkdownImporter::titleFor(const QString &text, const QString &path)
{
    const QString title = NoteText::extractTitle(text);
    return title.isEmpty() && !path.isEmpty() ? QFileInfo(path).completeBaseName() : title;
}

std::optional<Note> MarkdownImporter::importNote(const QString &text, const QString &title,
                                                 const QString &sourcePath, const QString &root,
                                                 const std::optional<QString> &tagPath, int *images)
{
    // Asked for by the window, as a new note is: another program's lock
    // refuses it soon instead of holding the window.
    std::optional<SqliteBusyWait> lockWait;
    if (m_model.repository())
        lockWait.emplace(m_model.repository()->context(), m_lockWait.waits().attemptMilliseconds);
    return importNote(text, title, sourcePath, root, tagPath, images, nullptr);
}

std::optional<Note> MarkdownImporter::importNote(const QString &text, const QString &title,
                                                 const QString &sourcePath, const QString &root,
                                                 const std::optional<QString> &tagPath, int *images,
                                                 const PreparedImportFile *prepared)
{
    if (images)
        *images = 0;
    NoteRepository *repository = m_model.repository();
    AttachmentRepository *attachments = m_model.attachmentRepository();
    if (!repository || !attachments)
        return std::nullopt;
    SqliteConnection &db = repository->context();
    std::optional<Note> imported;
    int count = 0;
    // Under a tag filter the note's text names the tag, which then stays
    // with it through every later save (those read the tags from the text).
    const QString ending = tagEnding(text, tagPath);
    const QString tagged = text + ending;
    try {
        // The note, its tags, its images and its rewritten text: all or
        // nothing.
        SqliteTransaction transaction(db);
        NewNote draft;
        draft.text = tagged;
        draft.title = title;
        draft.tagPath = tagPath;
        // The ending begins a line of its own: its words add to the text's.
        draft.wordCount = (prepared ? prepared->wordCount : NoteText::wordCount(text)) +
            NoteText::wordCount(ending);
        if (!sourcePath.isEmpty())
            draft.sourceFilePath = sourcePath;
        Note note = repository->create(draft);
        if (!sourcePath.isEmpty()) {
            const QString baseFolder = QFileInfo(sourcePath).absolutePath();
            const ImportImagePass::Source source = [&](const QString &target) {
                if (prepared) {
                    const auto found = prepared->images.constFind(target);
                    if (found != prepared->images.cend())
                        return *found;
                }
                return ImportImagePass::load(target, baseFolder, root);
            };
            const ImportImagePass::Result pass = ImportImagePass::rewrite(
                tagged, source, [&](const ImportImagePass::StoredImage &image) {
                    const Attachment stored = image.thumbnailMade
                        ? attachments->insert(note.id, image.fileName, image.mimeType, image.data,
                                              image.thumbnail)
                        : attachments->insert(note.id, image.fileName, image.mimeType, image.data);
                    return stored.id.toString(QUuid::WithoutBraces).toUpper();
                });
            count = pass.imported;
            if (count > 0) {
                // Stored as every later save stores it: title, word count
                // (the identifiers of the new links are words too) and tags
                // from the rewritten text, the filter's tag among them.
                note.content = pass.text;
                QStringList tagPaths;
                note = NoteTextSave{note, pass.text, NoteTextSave::Source::edit}.derive(tagPaths);
                if (note.title.isEmpty())
                    note.title = title;
                if (tagPath && !tagPaths.contains(*tagPath))
                    tagPaths.prepend(*tagPath);
                repository->updateText(note, tagPaths);
                if (std::optional<Note> stored = repository->fetchByID(note.id))
                    note = std::move(*stored);
            }
        }
        transaction.commit();
        imported = std::move(note);
    } catch (const AppError &error) {
        Log::line(QStringLiteral("Error importing note: ") + error.message());
        m_lastFailure = StoreFailureReason::of(error);
        return std::nullopt;
    }
    if (!imported)
        return std::nullopt;
    if (images)
        *images = count;
    return imported;
}

QString MarkdownImporter::summaryText(const Result &result)
{
    // A stopped run counts what it imported against every file it found,
    // not only against those it got to.
    QString text = result.cancelled
        ? AppLanguage::pick(QStringLiteral("Import przerwany: zaimportowano %1 z %2 plików."),
                            QStringLiteral("Import stopped: imported %1 of %2 file(s)."))
              .arg(result.importedFiles)
              .arg(result.foundFiles)
        : AppLanguage::importSummaryText(result.importedFiles, result.totalFiles);
    if (result.importedImages >= 1)
        text += QLatin1Char('\n') + AppLanguage::embeddedImagesText(result.importedImages);
    if (!result.skippedFiles.isEmpty()) {
        QStringList lines;
        for (const SkippedFile &file : result.skippedFiles)
            lines.append(file.name + QStringLiteral(": ") + file.reason());
        text += QLatin1Char('\n') +
            AppLanguage::pick(QStringLiteral("\nPominięte:"), QStringLiteral("\nSkipped:")) +
            RefusedFilesText::bulleted(lines);
    }
    if (result.tooLargeFiles > 0)
        text += QStringLiteral("\n\n") +
            AppLanguage::pick(QStringLiteral("Pliki większe niż %1 MB nie są importowane."),
                              QStringLiteral("Files larger than %1 MB are not imported."))
                .arg(FileSizeLimits::maxTextFileMegabytes);
    return text;
}
