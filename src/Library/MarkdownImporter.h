#pragma once

#include "Library/ImportFileReader.h"
#include "Library/ImportFolderWalk.h"
#include "Library/ImportLockWait.h"
#include "Library/LocalMarkdownFile.h"
#include "Library/ReadAheadBudget.h"
#include "Store/Model/Note.h"
#include "Store/Sqlite/DeferredCheckpoints.h"
#include "Store/Sqlite/StoreFailureReason.h"

#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <optional>

class NoteListViewModel;

// Imports Markdown files and folders as new notes, with the images they
// show copied in as attachments. Each note is stored whole or not at all
// (its text, tags and attachments in one transaction). A run goes through
// its files a few at a time between events, so the window stays
// responsive, reports its progress and can be cancelled, keeping what was
// imported so far.
//
// While another program holds the store's write lock, a slice waits for it
// no longer than the window's other actions do, and is tried again after a
// pause (the window's events go on meanwhile) until the lock is released;
// a lock held past the longest wait stops the run, and the files it did not
// get to are named with that cause.
class MarkdownImporter : public QObject
{
    Q_OBJECT
public:
    // A file the import left out, and why: its text could not be read,
    // or (failure `none`) the store refused its note. Or a folder whose
    // files could not be listed, with the reading's failure.
    struct SkippedFile
    {
        QString name;
        LocalMarkdownFile::ReadFailure failure = LocalMarkdownFile::ReadFailure::none;
        QString detail;
        StoreFailureReason::Cause storeCause = StoreFailureReason::Cause::other;
        bool folder = false;

        // In the interface language, as the open alert gives it.
        QString reason() const;
    };

    struct Result
    {
        int totalFiles = 0;
        int importedFiles = 0;
        int importedImages = 0;
        QList<SkippedFile> skippedFiles;
        // Of the skipped files, those refused for their size alone.
        int tooLargeFiles = 0;
        // The note of the last chosen file (not of a folder's) imported.
        std::optional<Note> lastImportedNote;
        bool cancelled = false;
        // Every file the run was given or found in its folders, also those
        // a stop left untouched.
        int foundFiles = 0;
    };

    explicit MarkdownImporter(NoteListViewModel &model, QObject *parent = nullptr);
    ~MarkdownImporter() override;

    // Files and folders as chosen; a folder's Markdown files are found
    // below it, hidden items skipped, and those that lead out of it through
    // a symlink skipped too. Only regular files of at most FileSizeLimits::
    // maxTextFileBytes are ever read; anything else found by its name (a
    // FIFO, a device) and every folder that could not be listed is named
    // among the skipped files.
    void start(const QStringList &paths, const std::optional<QString> &tagPath);
    // Stops after the file being imported; at once while the run waits for
    // another program's lock.
    void cancel();
    bool isRunning() const { return m_running; }
    // How much the files read ahead and not yet stored may hold, their
    // images counted one by one, before no more is read ahead (one file's
    // text is always read), from the next run on; and the most they held
    // in the last run.
    void setReadAheadBytes(qint64 bytes) { m_readAheadBytes = bytes; }
    qint64 peakReadAheadBytes() const { return m_held->peak(); }
    // Returns once the files being read ahead are read (tests: what the
    // reading threads hold at most before the window's thread takes any).
    void waitForReadAhead() { m_reader.waitForDone(); }
    // Tests: the waits for another program's lock, the clock they are
    // measured by, and how folders are listed (from the next run on).
    ImportLockWait &lockWait() { return m_lockWait; }
    void setFolderLister(ImportFolderWalk::Lister lister) { m_lister = std::move(lister); }
    // Milliseconds from any fixed moment, read to tell when a slice has
    // used its time; a steady clock unless one is given (tests: a clock
    // decides how many files one slice stores, whatever the machine).
    using Clock = std::function<qint64()>;
    void setClock(Clock clock);
    // The summary shown at the end; empty when there is nothing to report.
    static QString summaryText(const Result &result);

    // A note's title: the text's own, else the file's name without its
    // extension.
    static QString titleFor(const QString &text, const QString &path);

    // Why the store refused the last note importNote() could not store.
    StoreFailureReason::Cause lastFailure() const { return m_lastFailure; }

    // One text stored as a new note (the caller lists it once its
    // transaction is committed); `root` is the folder the user chose
    // (images are taken only from inside it), empty for a file chosen on
    // its own (its images may be anywhere its links lead). None on failure.
    std::optional<Note> importNote(const QString &text, const QString &title,
                                   const QString &sourcePath, const QString &root,
                                   const std::optional<QString> &tagPath, int *images);

signals:
    void progress(int done, int total);
    void finished(const MarkdownImporter::Result &result);

private:
    struct Item
    {
        QString path;
        // The chosen folder the file was found in; empty for a chosen file.
        QString root;
        bool chosenFile = false;
    };
    void step();
    // The slice was kept out by another program's lock: the next attempt
    // after a pause, or the end of the run once the lock was held too long.
    void waitForLock();
    void finish();
    void readAhead();
    PreparedImportFile takeNext();
    // A file whose note the store refused, for the last failure's cause.
    SkippedFile storeRefused(const QString &name) const;
    // With `prepared`, its word count and images (read ahead) are used.
    std::optional<Note> importNote(const QString &text, const QString &title,
                                   const QString &sourcePath, const QString &root,
                                   const std::optional<QString> &tagPath, int *images,
                                   const PreparedImportFile *prepared);

    NoteListViewModel &m_model;
    QList<Item> m_queue;
    qsizetype m_next = 0;
    std::optional<QString> m_tagPath;
    Result m_result;
    bool m_running = false;
    bool m_cancelled = false;
    // How long the last slice took to index and commit its notes.
    qint64 m_endingMilliseconds = 0;
    Clock m_clock;
    // Reads the next files of the queue ahead; m_ahead holds them in order,
    // the first one m_queue[m_next] (m_queue[m_next + 1] while m_lockedOut
    // holds the file a lock kept out).
    QThreadPool m_reader;
    QTimer m_nextSlice;
    std::deque<std::future<PreparedImportFile>> m_ahead;
    // What the files read ahead hold until they are stored, counted by the
    // reading tasks as they read; a run's own, made with its limit.
    qint64 m_readAheadBytes = 0;
    std::shared_ptr<ReadAheadBudget> m_held = std::make_shared<ReadAheadBudget>(0);
    // While a run lasts.
    std::optional<DeferredCheckpoints> m_checkpoints;
    // The file taken up when another program's lock kept its slice out,
    // stored first at the next attempt.
    std::optional<PreparedImportFile> m_lockedOut;
    ImportLockWait m_lockWait;
    // SQLite's words for the lock, for the log.
    QString m_lockMessage;
    ImportFolderWalk::Lister m_lister = FolderListing::read;
    StoreFailureReason::Cause m_lastFailure = StoreFailureReason::Cause::other;
};
