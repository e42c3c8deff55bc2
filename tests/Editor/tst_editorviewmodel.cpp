/*
 * Exercises EditorViewModel through an EditorFixture that init() builds afresh for each test, with
 * its own model, store, themes, settings, notifications, directory and clock. A test loads a
 * stored note, feeds edits through contentDidChange or a DocumentText reader, and ends the typing
 * pause with saveTypingNow or, where the real timer matters, letThePauseEnd. It then checks what
 * reached the store, the fixture's update spy, the model's signals, notices and rendered HTML.
 * HeldWrites and the write-queue probes pause the store's writer thread between jobs, so a test
 * can act while a save is in flight. FakeTextView and FakeChooser record what the model asks of a
 * text view and a file dialog.
 */
#include "Editor/DocumentText.h"
#include "Editor/EditorTextView.h"
#include "Editor/Images/ImageFileChooser.h"
#include "Editor/Images/ImageFileType.h"
#include "EditorFixture.h"
#include "Platform/FileSizeLimits.h"
#include "Preview/PreviewPage.h"
#include "Store/Bookmarks/BookmarkManager.h"
#include "Store/Model/Repositories/AttachmentRepository.h"
#include "Store/Sqlite/StoreFailureReason.h"
#include "Support/NoteSaverProbe.h"
#include "Support/NoteWriteQueueProbe.h"
#include "Support/OtherStoreWriter.h"
#include "Support/StdoutCapture.h"
#include "Support/TestEnvironment.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QSemaphore>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// Encodes a filled image as PNG in memory; tests compare its output with what was rendered or
// stored, so calls with equal arguments are expected to give equal bytes.
QByteArray pngBytes(int width = 4, int height = 3, QColor color = Qt::red)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    // QBuffer writes straight into this array, which stays alive past the buffer because it is
    // declared first.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A 4×4 JPEG in memory, used where a test needs an image whose bytes are not PNG, whatever its
// file name says.
QByteArray jpegBytes()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // QVERIFY returns from this helper, not from the calling test, so a failed open records a
    // failure while the caller keeps running.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Holds the store's writer before each write until the test lets it go,
// so that a test knows where the write is while the window's thread runs.
struct HeldWrites
{
    // Released once by the writer thread each time a job starts; waitUntilEntered takes one permit
    // per job.
    QSemaphore entered;
    // The writer blocks on this before every job, so each held write needs one release from the
    // test; release(2) lets two queued jobs through.
    QSemaphore proceed;
    // Set by the hook to the thread that runs the job, so a test can prove the write is not on its
    // own thread.
    QThread *thread = nullptr;

    explicit HeldWrites(NoteWriteQueue &writes)
    {
        // The hook runs on the writer thread, before each job, for as long as the queue lives; it
        // records the thread, signals the test and waits for leave to go on.
        NoteWriteQueueProbe::setBeforeEachJob(writes, [this] {
            thread = QThread::currentThread();
            entered.release();
            proceed.acquire();
        });
    }
    // Generous bounds: they only keep a broken build from hanging.
    bool waitUntilEntered() { return entered.tryAcquire(1, 60000); }
};

// The pause after typing ends as it does in the program, through the
// model's own timer.
bool letThePauseEnd(EditorViewModel &model)
{
    // With a zero interval the model's own timer fires on the next turn of the event loop, which
    // qWaitFor keeps turning until the edit has gone out.
    model.setDebounceInterval(0);
    return QTest::qWaitFor([&] { return !model.hasPendingEdit(); }, 60000);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A failed open yields a marker rather than an empty array, so it never compares equal to an
    // empty expected file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Records the commands the model sends to the text view.
class FakeTextView : public QObject, public EditorTextView
{
public:
    // One entry per command, in call order, each written as the command name and its arguments
    // joined by '|', for example "wrap|**|**|bold text".
    QStringList calls;

    // The model gets the QObject through this; aDestroyedTextViewIsForgotten shows it drops the
    // view once this object is destroyed.
    QObject *textViewObject() override { return this; }
    void focusTextView() override { calls << QStringLiteral("focus"); }
    void wrapSelection(const QString &prefix, const QString &suffix,
                       const QString &placeholder) override
    {
        calls << QStringLiteral("wrap|%1|%2|%3").arg(prefix, suffix, placeholder);
    }
    void insertBlock(const QString &text) override { calls << QStringLiteral("block|") + text; }
    void insertLink() override { calls << QStringLiteral("link"); }
    void setHeading(int level) override { calls << QStringLiteral("heading|%1").arg(level); }
    void toggleLinePrefix(const QString &prefix) override
    {
        calls << QStringLiteral("prefix|") + prefix;
    }
    void replaceText(int start, int length, const QString &text) override
    {
        calls << QStringLiteral("replace|%1|%2|%3").arg(start).arg(length).arg(text);
    }
};

class FakeChooser : public ImageFileChooser
{
public:
    // Left empty it stands for a cancelled dialog; a test sets it to a path to pick that file.
    std::optional<QString> answer;
    QString askedTitle;
    // Remembers the title asked for so a test can check the dialog's wording.
    std::optional<QString> chooseImageFile(const QString &title) override
    {
        askedTitle = title;
        return answer;
    }
};

} // namespace

class EditorViewModelTest : public QObject
{
    Q_OBJECT

private:
    // Rebuilt before every test and destroyed after it; a test may reset it early to run the
    // fixture's teardown under its own checks, and cleanup's reset then does nothing.
    std::unique_ptr<EditorFixture> f;

private slots:
    // Runs once before all tests, so settings and data files land in a test location rather than
    // the user's.
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }
    void init() { f = std::make_unique<EditorFixture>(); }
    void cleanup() { f.reset(); }

    // --- Debounce ------------------------------------------------------

    void editsRenderAndSaveOnceAfterThePause()
    {
        const Note note = f->insertNote(QStringLiteral("# Old"));
        f->model.load(note);
        QSignalSpy bodies(&f->model, &EditorViewModel::htmlBodyChanged);
        // A short interval so the pause really ends through the timer, which updates.wait then
        // observes.
        f->model.setDebounceInterval(20);

        // Three edits inside one 20 ms pause: each restarts it, so only the last text is rendered
        // and saved, once.
        f->model.contentDidChange(QStringLiteral("# One"));
        f->model.contentDidChange(QStringLiteral("# One two"));
        f->model.contentDidChange(QStringLiteral("# One two three"));
        // Typing itself neither renders nor saves.
        QCOMPARE(bodies.count(), 0);
        QCOMPARE(f->updates.count(), 0);
        QVERIFY(f->model.hasPendingEdit());

        // Waits for the single save to be reported; one update, not three, shows the edits were
        // merged.
        QVERIFY(f->updates.wait(5000));
        QVERIFY(!f->model.hasPendingEdit());
        QCOMPARE(f->updates.count(), 1);
        // The render and the save run on threads of their own: either may
        // come back first.
        QTRY_COMPARE(bodies.count(), 1);
        // The heading "# One two three" renders with an id made from its words, lowercased and
        // joined by hyphens.
        QVERIFY(f->model.htmlBody().startsWith(QStringLiteral("<h1 id=\"one-two-three\">")));
        QCOMPARE(f->stored(note.id).content, QStringLiteral("# One two three"));
        // The title is the first line without its heading marks.
        QCOMPARE(f->stored(note.id).title, QStringLiteral("One two three"));
    }

    void eachEditRestartsThePause()
    {
        const Note note = f->insertNote(QStringLiteral("a"));
        f->model.load(note);
        // An hour-long pause that never ends during the test, so only saveTypingNow sends the edit
        // out.
        f->model.setDebounceInterval(60 * 60 * 1000);
        f->model.contentDidChange(QStringLiteral("ab"));
        f->model.contentDidChange(QStringLiteral("abc"));
        QVERIFY(f->model.hasPendingEdit());
        QCOMPARE(f->updates.count(), 0);
        saveTypingNow(f->model);
        QCOMPARE(f->updates.count(), 1);
        // A second flush with nothing pending must not post a second, identical update.
        saveTypingNow(f->model); // nothing pending any more
        QCOMPARE(f->updates.count(), 1);
        QCOMPARE(f->stored(note.id).content, QStringLiteral("abc"));
    }

    // A text view hands the model a reader of its document; the model reads
    // the text as it stands whenever it needs it (the selection alone for
    // the selected text), also after the view is gone, until a text from
    // elsewhere replaces it.
    void aTextViewsTextIsFollowed()
    {
        const Note note = f->insertNote(QStringLiteral("start"));
        f->model.load(note);
        f->model.setDebounceInterval(60 * 60 * 1000);
        QSignalSpy content(&f->model, &EditorViewModel::contentChanged);
        // The document starts one character ahead of the note's stored text, so handing its reader
        // over is itself a change.
        auto doc = std::make_unique<QTextDocument>(QStringLiteral("start!"));
        QTextCursor cursor(doc.get());
        auto viewText = std::make_shared<DocumentText>(*doc);
        // Each textViewDidChange call counts as an edit: together with the one after the cursor
        // edits, contentChanged fires twice.
        f->model.textViewDidChange(viewText);
        cursor.movePosition(QTextCursor::End);
        cursor.insertBlock();
        cursor.insertText(QStringLiteral("more"));
        f->model.textViewDidChange(viewText);
        QCOMPARE(content.count(), 2);
        QVERIFY(f->model.isModified());
        QVERIFY(f->model.hasPendingEdit());
        QVERIFY(f->model.contentFollows(*viewText));
        // The selection is a start and a length: from index 5 ('!') six characters across the
        // paragraph break gives "!\nmore".
        f->model.setSelection(5, 6);
        QCOMPARE(f->model.selectedText(), QStringLiteral("!\nmore"));
        // The note already holds 11 characters of one-byte text, so adding a full cap of further
        // bytes would pass the size limit and is refused.
        QVERIFY(!f->model.admitsInsertion(0, 0, QString(FileSizeLimits::maxTextFileBytes, u'a')));

        // content() reads the document as it stands, paragraph break included, while the reader is
        // still attached.
        QCOMPARE(f->model.content(), QStringLiteral("start!\nmore"));
        QVERIFY(f->model.contentFollows(*viewText));

        // The view goes, handing over its last text.
        cursor.insertText(QStringLiteral("?"));
        f->model.textViewDidChange(viewText);
        // The view lets go of its reader and its document is destroyed; the model still saves the
        // text it last read from it.
        viewText->release();
        viewText.reset();
        doc.reset();
        saveTypingNow(f->model);
        QCOMPARE(f->stored(note.id).content, QStringLiteral("start!\nmore?"));
        QCOMPARE(f->model.currentNote()->content, QStringLiteral("start!\nmore?"));

        // A new view attaches, then a text set from elsewhere detaches it: later edits to this
        // document no longer reach content().
        QTextDocument nextDoc(QStringLiteral("next"));
        auto nextText = std::make_shared<DocumentText>(nextDoc);
        f->model.textViewDidChange(nextText);
        f->model.contentDidChange(QStringLiteral("from elsewhere"));
        QVERIFY(!f->model.contentFollows(*nextText));
        QTextCursor(&nextDoc).insertText(QStringLiteral("!"));
        QCOMPARE(f->model.content(), QStringLiteral("from elsewhere"));
    }

    void loadingAnotherNoteSavesThePendingEditFirst()
    {
        const Note first = f->insertNote(QStringLiteral("first"));
        const Note second = f->insertNote(QStringLiteral("second"));
        f->model.load(first);
        f->model.contentDidChange(QStringLiteral("first, edited"));
        // Loading the second note flushes the first note's pending edit before switching, so
        // exactly one update goes out, for the first note.
        f->model.load(second);

        QCOMPARE(f->stored(first.id).content, QStringLiteral("first, edited"));
        QCOMPARE(f->updates.count(), 1);
        QCOMPARE(f->lastUpdate().id, first.id);
        // The second note is not saved with the first one's timer.
        QVERIFY(!f->model.hasPendingEdit());
        // An unchanged modifiedAt shows the second note was not written merely by being loaded.
        QCOMPARE(f->stored(second.id).modifiedAt, second.modifiedAt);
        QCOMPARE(f->model.content(), QStringLiteral("second"));
        QVERIFY(!f->model.isModified());
    }

    void clearingSavesThePendingEditFirst()
    {
        const Note note = f->insertNote(QStringLiteral("text"));
        f->model.load(note);
        f->model.contentDidChange(QStringLiteral("text and more"));
        // clear flushes the pending edit, then empties the text, both HTML outputs and the pending
        // state.
        f->model.clear();
        QCOMPARE(f->stored(note.id).content, QStringLiteral("text and more"));
        QVERIFY(!f->model.hasNote());
        QCOMPARE(f->model.content(), QString());
        QCOMPARE(f->model.htmlPreview(), QString());
        QCOMPARE(f->model.htmlBody(), QString());
        QVERIFY(!f->model.hasPendingEdit());
    }

    void withoutANoteNothingIsSavedOrPosted()
    {
        // No note is loaded, so the typed text has nowhere to go and the flush posts nothing.
        f->model.contentDidChange(QStringLiteral("typed into nothing"));
        saveTypingNow(f->model);
        QCOMPARE(f->updates.count(), 0);
        QVERIFY(!f->model.currentNote());
    }

    // --- Saving --------------------------------------------------------

    void savingDerivesTitleWordsTagsAndDate()
    {
        const Note note = f->insertNote(QStringLiteral("x"));
        f->model.load(note);
        // Advances the fixture's clock so the saved modifiedAt can be told apart from the insert
        // time.
        f->now = f->now.addSecs(90);
        // The leading blank lines are skipped for the title. The tag #a/b yields both a and a/b,
        // and the saved list is ordered a, a/b, c rather than in text order.
        f->model.contentDidChange(QStringLiteral("\n   \n#c notes about #a/b here"));
        saveTypingNow(f->model);

        const Note saved = f->lastUpdate();
        QCOMPARE(saved.title, QStringLiteral("#c notes about #a/b here"));
        QCOMPARE(saved.modifiedAt, f->now);
        QCOMPARE(saved.wordCount, 6);
        QCOMPARE(saved.tags.size(), 3);
        QCOMPARE(saved.tags.at(0).fullPath, QStringLiteral("a"));
        QCOMPARE(saved.tags.at(1).fullPath, QStringLiteral("a/b"));
        // A nested tag keeps its last segment as its name and the whole path as fullPath.
        QCOMPARE(saved.tags.at(1).name, QStringLiteral("b"));
        QCOMPARE(saved.tags.at(2).fullPath, QStringLiteral("c"));
        // The model's own note is replaced by exactly the note that was saved.
        QCOMPARE(*f->model.note(), saved);
        QCOMPARE(f->stored(note.id).modifiedAt, f->now);
        // The store links the same tags.
        QStringList storedPaths;
        for (const Tag &tag : f->stored(note.id).tags)
            storedPaths.append(tag.fullPath);
        storedPaths.sort();
        QCOMPARE(storedPaths, (QStringList{"a", "a/b", "c"}));

        // Every save gives its tags new identifiers.
        const QUuid firstID = saved.tags.at(0).id;
        // Re-sending the same text still counts as an edit, so a second save runs and builds its
        // tags anew.
        f->model.contentDidChange(f->model.content());
        saveTypingNow(f->model);
        QVERIFY(f->lastUpdate().tags.at(0).id != firstID);
    }

    // The reader and the e-mail take the title the note has once its text
    // is saved, without waiting for the save: the stored one (an imported
    // note may be titled by its file) until the text is edited.
    void theTitleFollowsTheTextOnceEdited()
    {
        const Note note =
            f->insertNote(QStringLiteral("\n# Heading\n"), QStringLiteral("From the file name"));
        f->model.load(note);
        // Until edited, the title comes from the stored note, not from the heading in its text.
        QCOMPARE(f->model.currentTitle(), QStringLiteral("From the file name"));
        f->model.contentDidChange(QStringLiteral("# New heading\n"));
        // The title follows the unsaved text at once, yet no save has been posted.
        QCOMPARE(f->model.currentTitle(), QStringLiteral("New heading"));
        QCOMPARE(f->updates.count(), 0);
    }

    void anEmptyTextIsUntitledAndStaysModified()
    {
        const Note note = f->insertNote(QStringLiteral("something"));
        f->model.load(note);
        QVERIFY(!f->model.isModified());
        // An empty text saves under the fallback title.
        f->model.contentDidChange(QString());
        saveTypingNow(f->model);
        QCOMPARE(f->lastUpdate().title, QStringLiteral("Untitled"));
        // The save does not clear the modified state here; only loading the note afresh resets it.
        QVERIFY(f->model.isModified());
        f->model.load(note);
        QVERIFY(!f->model.isModified());
    }

    // Texts the store never took by the end (another program keeps its
    // lock) are named in the log, each by its title and how much is lost.
    void textsTheStoreNeverTookAreNamedAtTheEnd()
    {
        // Twelve notes, each left with an edit the store cannot take while another writer holds
        // its lock.
        constexpr int notes = 12;
        QList<Note> written;
        for (int i = 0; i < notes; ++i)
            written.append(f->insertNote(QStringLiteral("before")));
        // Holds the store's lock from outside, so every write of the model's saver keeps waiting.
        OtherStoreWriter other(f->store.path());
        // Waits that never end by themselves: only the end stops them.
        NoteWriteQueueProbe::setWaits(NoteSaverProbe::writes(f->model.saver()), 10, 60 * 60 * 1000,
                                      60 * 60 * 1000);
        // Reports the list of note ids whose text the store has not taken; the test waits until
        // all twelve are named.
        QSignalSpy unsaved(&f->notifications, &AppNotifications::unsavedNotesChanged);
        for (int i = 0; i < notes; ++i) {
            f->model.load(written[i]);
            // Each text is a heading plus i+1 copies of 'ż', so every note has a distinct length;
            // QString counts each 'ż' as one character.
            f->model.contentDidChange(QStringLiteral("# Notatka %1\n").arg(i) +
                                      QString(i + 1, u'ż'));
            f->model.saveBeforeLeaving();
        }
        // The list grows as each save gives up waiting for the lock; a generous bound keeps a
        // broken build from hanging.
        QTRY_VERIFY_WITH_TIMEOUT(!unsaved.isEmpty() &&
                                     unsaved.last().at(0).value<QList<QUuid>>().size() == notes,
                                 60000);
        // Capture starts before the fixture's teardown, which is where the end-of-run log lines
        // are written.
        StdoutCapture out;
        f.reset();
        // The other writer still holding the lock proves none of the twelve texts could have been
        // stored.
        QVERIFY(other.holdsTheLock());
        const QStringList lines = out.text().split(u'\n', Qt::SkipEmptyParts);
        for (int i = 0; i < notes; ++i) {
            const QString title = QStringLiteral("\"Notatka %1\"").arg(i);
            // The lost count is the text's length in characters: for i = 0, "# Notatka 0\n" is 12
            // characters plus one 'ż', so 13; for i = 10, 13 plus 11 gives 24.
            const QString lost =
                QStringLiteral(" lost %1 characters of text").arg(QStringLiteral("# Notatka %1\n").arg(i).size() + i + 1);
            // Each note must be named exactly once, so neither a missing nor a repeated line
            // passes.
            QVERIFY2(std::count_if(lines.begin(), lines.end(),
                                   [&](const QString &line) {
                                       return line.startsWith(QStringLiteral("Error saving note: ")) &&
                                           line.contains(title) && line.endsWith(lost);
                                   }) == 1,
                     qPrintable(out.text()));
        }
    }

    void aFailedSaveKeepsTheTextAndSaysSo()
    {
        const Note note = f->insertNote(QStringLiteral("before"));
        f->model.load(note);
        const int tagsBefore = f->count(QStringLiteral("TagEntity"));
        // The trigger aborts every update of a note row, making the next save fail inside the
        // store.
        f->store.db().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON NoteEntity "
                                             "BEGIN SELECT RAISE(ABORT, 'disk is full'); END"));

        QSignalSpy unsaved(&f->notifications, &AppNotifications::unsavedNotesChanged);
        StdoutCapture out;
        // The edit also adds a new tag, whose row must not survive the failed transaction.
        f->model.contentDidChange(QStringLiteral("after #newtag"));
        saveTypingNow(f->model);

        QVERIFY(out.text().contains(QStringLiteral("Error saving note: ")));
        QCOMPARE(f->model.notice().kind, EditorNotice::Kind::saveFailed);
        // The store's own words go to the log; the notice names the cause.
        QVERIFY(out.text().contains(QStringLiteral("disk is full")));
        QVERIFY(!f->model.noticeText().contains(QStringLiteral("disk is full")));
        QVERIFY(f->model.noticeText().contains(
            StoreFailureReason::text(StoreFailureReason::Cause::other)));
        // A save failure stays on screen until the text is stored; the user cannot close it.
        QVERIFY(!f->model.notice().canBeDismissed());
        QCOMPARE(f->model.content(), QStringLiteral("after #newtag"));
        QCOMPARE(f->stored(note.id).content, QStringLiteral("before"));
        // The transaction left no tag behind, and nothing was told as saved.
        QCOMPARE(f->count(QStringLiteral("TagEntity")), tagsBefore);
        QCOMPARE(f->updates.count(), 0);
        // One change of the unsaved list, naming just this note.
        QCOMPARE(unsaved.count(), 1);
        QCOMPARE(unsaved.last().at(0).value<QList<QUuid>>(), QList<QUuid>{note.id});
        QCOMPARE(f->model.saver().notesNotStored(), QList<QUuid>{note.id});

        // Once the store takes writes again, the writer stores the text by
        // itself, and the notice and the list's mark go.
        f->store.db().execute(QStringLiteral("DROP TRIGGER refuse"));
        // No new edit is made: the writer retries on its own, and the notice clears once the retry
        // succeeds.
        QTRY_COMPARE_WITH_TIMEOUT(f->model.notice().kind, EditorNotice::Kind::none, 60000);
        QCOMPARE(f->stored(note.id).content, QStringLiteral("after #newtag"));
        // The retried save is reported to the list exactly once.
        QCOMPARE(f->updates.count(), 1);
        QCOMPARE(unsaved.last().at(0).value<QList<QUuid>>(), QList<QUuid>{});
        QVERIFY(!f->model.hasUnstoredText());
    }

    // After the pause the store's write runs on a thread of its own: the
    // window's event loop goes on while it is held, and the saved note
    // comes back to the model and the list only once it is stored.
    void aSaveIsStoredOffTheWindowThread()
    {
        const Note note = f->insertNote(QStringLiteral("before"));
        f->model.load(note);
        // Installed after load, so only writes caused by the edit below are held.
        HeldWrites held(NoteSaverProbe::writes(f->model.saver()));
        f->model.contentDidChange(QStringLiteral("# After\n\nfour words right here"));
        // The pause ends through the model's real timer, handing the write to the writer thread,
        // which then stops in the hook.
        QVERIFY(letThePauseEnd(f->model));
        QVERIFY(held.waitUntilEntered());

        // The write is held, yet this thread runs its events.
        bool turned = false;
        // A zero-delay timer fires only if this thread's event loop runs, showing the window is
        // not blocked by the held write.
        QTimer::singleShot(0, this, [&] { turned = true; });
        QVERIFY(QTest::qWaitFor([&] { return turned; }, 60000));
        QVERIFY(held.thread != QThread::currentThread());
        QVERIFY(f->model.hasUnstoredText());
        // The store still has the old text and nothing has been reported while the write is held.
        QCOMPARE(NoteRepository(f->store.db()).fetchByID(note.id)->content,
                 QStringLiteral("before"));
        QCOMPARE(f->updates.count(), 0);
        // The model's note keeps the title it had until the stored note comes back.
        QCOMPARE(f->model.note()->title, QStringLiteral("t"));

        // One permit lets the held job finish; its result then reaches the list and the model on
        // this thread.
        held.proceed.release();
        QVERIFY(QTest::qWaitFor([&] { return f->updates.count() == 1; }, 60000));
        QCOMPARE(f->lastUpdate().title, QStringLiteral("After"));
        // Five words: the heading mark is not counted, "After" and the four words of the body are.
        QCOMPARE(f->lastUpdate().wordCount, 5);
        QCOMPARE(f->model.note()->wordCount, 5);
        QCOMPARE(NoteRepository(f->store.db()).fetchByID(note.id)->content,
                 QStringLiteral("# After\n\nfour words right here"));
    }

    // Leaving a note while its save is still being written (another note
    // opened, the editor cleared) goes on at once: the window waits for no
    // write (the writer is held until the end here, so a wait would never
    // end). The note opened again meanwhile shows its newest text, the
    // edit made inside the last pause too, and the store has it at last.
    void leavingDuringASaveWaitsForNothing_data()
    {
        QTest::addColumn<bool>("clearing");
        QTest::newRow("another note opened") << false;
        QTest::newRow("editor cleared") << true;
    }
    void leavingDuringASaveWaitsForNothing()
    {
        QFETCH(bool, clearing);
        const Note note = f->insertNote(QStringLiteral("before"));
        const Note other = f->insertNote(QStringLiteral("other"));
        f->model.load(note);
        // Holds the first write, of "typed", on the writer thread.
        HeldWrites held(NoteSaverProbe::writes(f->model.saver()));
        f->model.contentDidChange(QStringLiteral("typed"));
        QVERIFY(letThePauseEnd(f->model));
        QVERIFY(held.waitUntilEntered());
        // The later edit stays inside a pause that would not end by itself, so only leaving the
        // note can send it.
        f->model.setDebounceInterval(60 * 60 * 1000);
        f->model.contentDidChange(QStringLiteral("typed, and typed on"));

        // Either way of leaving flushes the later edit as a second job, queued behind the held
        // one, and returns without waiting for either.
        if (clearing)
            f->model.clear();
        else
            f->model.load(other);
        QVERIFY(!f->model.hasPendingEdit());
        QCOMPARE(f->model.content(), clearing ? QString() : QStringLiteral("other"));
        // Reopening shows the newest text although the store still has "before", with no notice
        // raised.
        f->model.load(note);
        QCOMPARE(f->model.content(), QStringLiteral("typed, and typed on"));
        QCOMPARE(f->model.note()->title, QStringLiteral("typed, and typed on"));
        QCOMPARE(f->model.notice().kind, EditorNotice::Kind::none);
        QCOMPARE(NoteRepository(f->store.db()).fetchByID(note.id)->content,
                 QStringLiteral("before"));

        // Two permits: one for the held write of "typed", one for the queued write of the later
        // text.
        held.proceed.release(2);
        QCOMPARE(f->stored(note.id).content, QStringLiteral("typed, and typed on"));
        QVERIFY(!f->model.hasUnstoredText());
        QCOMPARE(f->lastUpdate().content, QStringLiteral("typed, and typed on"));
    }

    // The editor's end (the program's end) stores the edit still inside
    // its pause.
    void theEditorsEndStoresTheEditInsideItsPause()
    {
        const Note note = f->insertNote(QStringLiteral("before"));
        // A model of its own, outside the fixture, so its destruction can be checked here.
        auto model = std::make_unique<EditorViewModel>(f->themes, f->settings, f->notifications,
                                                       f->store.db());
        model->setDebounceInterval(60 * 60 * 1000);
        model->load(note);
        model->contentDidChange(QStringLiteral("typed just before the end"));
        // Destroying the model with an edit still inside its pause stores it before the destructor
        // returns, since the row is read directly afterwards.
        model.reset();
        QCOMPARE(NoteRepository(f->store.db()).fetchByID(note.id)->content,
                 QStringLiteral("typed just before the end"));
    }

    // Two saves in quick succession, the first still being stored when
    // the second is made: they land in order, the newest text stays, and
    // each reaches the list once. The list's change made meanwhile (a pin)
    // is kept, not undone by the save that was made before it.
    void quickSavesLandInOrderAndKeepTheListsChanges()
    {
        const Note note = f->insertNote(QStringLiteral("before"));
        f->model.load(note);
        HeldWrites held(NoteSaverProbe::writes(f->model.saver()));
        f->model.contentDidChange(QStringLiteral("first"));
        QVERIFY(letThePauseEnd(f->model));
        QVERIFY(held.waitUntilEntered());
        // The pin is set straight in the store while the first save is held.
        NoteRepository(f->store.db()).togglePin(note.id);
        // The second save is queued behind the held first one.
        f->model.contentDidChange(QStringLiteral("second #tag"));
        QVERIFY(letThePauseEnd(f->model));

        // Releases both queued jobs; finish then drains the queue, so the counts below are final.
        held.proceed.release(2);
        NoteWriteQueueProbe::finish(NoteSaverProbe::writes(f->model.saver()));
        // Each save reaches the list once, in the order made.
        QCOMPARE(f->updates.count(), 2);
        QCOMPARE(f->updates.at(0).at(0).value<Note>().content, QStringLiteral("first"));
        QCOMPARE(f->lastUpdate().content, QStringLiteral("second #tag"));
        QCOMPARE(f->model.note()->title, QStringLiteral("second #tag"));
        const Note stored = f->stored(note.id);
        QCOMPARE(stored.content, QStringLiteral("second #tag"));
        QCOMPARE(stored.tags.size(), 1);
        // The pin survives both saves, in the store and in the note sent to the list.
        QVERIFY(stored.isPinned);
        QVERIFY(f->lastUpdate().isPinned);
    }

    // A paste or drop may take a note up to the largest note (5 MB of
    // UTF-8) and no further, counted in bytes of UTF-8, less what it
    // replaces; a note already larger may still shrink.
    void pastesAreCappedAtTheNoteSize_data()
    {
        // Each row gives the note's size in UTF-8 bytes, the bytes replaced, the text inserted and
        // whether it fits; a row fits when size − replaced + inserted bytes ≤ cap.
        const qsizetype cap = FileSizeLimits::maxTextFileBytes;
        QTest::addColumn<qsizetype>("contentBytes");
        QTest::addColumn<qsizetype>("replaced");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<bool>("admitted");
        // The note's letter, one byte of UTF-8 unless a row says otherwise.
        QTest::addColumn<QChar>("letter");
        // cap − 10 + 10 = cap exactly, admitted; one more 'x' makes cap + 1, refused.
        QTest::newRow("up to the last byte")
            << cap - 10 << qsizetype(0) << QString(10, u'x') << true << QChar(u'a');
        QTest::newRow("one byte past")
            << cap - 10 << qsizetype(0) << QString(11, u'x') << false << QChar(u'a');
        // Six 'ż' are 12 bytes, two past the 10 left; five are 10 and fit.
        QTest::newRow("letters of two bytes")
            << cap - 10 << qsizetype(0) << QString(6, u'ż') << false << QChar(u'a');
        QTest::newRow("letters of two bytes that fit")
            << cap - 10 << qsizetype(0) << QString(5, u'ż') << true << QChar(u'a');
        QTest::newRow("an emoji is four bytes")
            << cap - 3 << qsizetype(0) << QStringLiteral("😀") << false << QChar(u'a');
        // A full note replacing 100 bytes with 100 stays at cap, admitted.
        QTest::newRow("a replaced selection makes room")
            << cap << qsizetype(100) << QString(100, u'x') << true << QChar(u'a');
        // cap + 100 − 200 + 50 = cap − 50, admitted although the note starts over the limit;
        // adding one byte with nothing replaced makes cap + 101, refused.
        QTest::newRow("a note over the size may shrink")
            << cap + 100 << qsizetype(200) << QString(50, u'x') << true << QChar(u'a');
        QTest::newRow("but not grow")
            << cap + 100 << qsizetype(0) << QStringLiteral("x") << false << QChar(u'a');
        // A note of three-byte letters has a third as many characters as
        // bytes: its characters alone do not tell whether a paste fits.
        const qsizetype euroBytes = (cap / 3 - 6) * 3;
        // The note holds cap/3 − 6 euro signs of three bytes each, so exactly cap − euroBytes
        // one-byte letters fit and one more is refused.
        QTest::newRow("three-byte letters up to the last byte")
            << euroBytes << qsizetype(0) << QString(cap - euroBytes, u'x') << true << QChar(u'€');
        QTest::newRow("three-byte letters, one byte past")
            << euroBytes << qsizetype(0) << QString(cap - euroBytes + 1, u'x') << false
            << QChar(u'€');
    }

    void pastesAreCappedAtTheNoteSize()
    {
        QFETCH(qsizetype, contentBytes);
        QFETCH(qsizetype, replaced);
        QFETCH(QString, inserted);
        QFETCH(bool, admitted);
        QFETCH(QChar, letter);
        // The note's length in characters: one per byte for 'a', one per three bytes for '€'.
        const qsizetype letters = letter == u'a' ? contentBytes : contentBytes / 3;
        f->model.load(f->insertNote(QStringLiteral("before")));
        f->model.contentDidChange(QString(letters, letter));
        // The text is stored before the check, so it runs against a saved, full-size note.
        saveTypingNow(f->model);

        // The check only answers and may raise a notice; it inserts nothing.
        QCOMPARE(f->model.admitsInsertion(contentBytes / 2, replaced, inserted), admitted);
        QCOMPARE(f->model.notice().kind,
                 admitted ? EditorNotice::Kind::none : EditorNotice::Kind::insertionTooLarge);
        // The note's text keeps its length whatever the answer.
        QCOMPARE(f->model.content().size(), letters);
        if (!admitted) {
            QVERIFY(f->model.noticeText().contains(QStringLiteral("5 MB")));
            QVERIFY(f->model.notice().canBeDismissed());
        }
    }

    // A refused paste does not hide a choice the user still has to make.
    void aRefusedPasteKeepsAWaitingChoice()
    {
        const QString path = f->dir.filePath(QStringLiteral("tracked.md"));
        writeFile(path, "# From disk\n");
        Note note = f->insertTrackedNote(path);
        f->model.load(note);
        f->model.contentDidChange(QStringLiteral("typed"));
        // The file changes under the editor before the flush, which raises the conflict notice.
        writeFile(path, "# Changed elsewhere\n");
        saveTypingNow(f->model);
        QCOMPARE(f->model.notice().kind, EditorNotice::Kind::fileChangedOnDisk);

        // A refused paste would normally raise insertionTooLarge, but the waiting conflict notice
        // is kept.
        QVERIFY(!f->model.admitsInsertion(0, 0, QString(FileSizeLimits::maxTextFileBytes, u'x')));
        QCOMPARE(f->model.notice().kind, EditorNotice::Kind::fileChangedOnDisk);
    }

    // --- Tracked files -------------------------------------------------

    void aTrackedNoteShowsItsFileAndIsStoredEmpty()
    {
        const QString path = f->dir.filePath(QStringLiteral("tracked.md"));
        writeFile(path, "# From disk\n");
        Note note = f->insertTrackedNote(path);

        f->model.load(note);
        QCOMPARE(f->model.content(), QStringLiteral("# From disk\n"));
        // The session holds the canonical path, which can differ from the path given when the
        // directory contains a symbolic link.
        QCOMPARE(f->model.fileSession().path(), QFileInfo(path).canonicalFilePath());
        QVERIFY(f->model.htmlBody().contains(QStringLiteral("From disk")));

        // Editing a tracked note writes the file, not the store's content.
        f->model.contentDidChange(QStringLiteral("# Edited\n"));
        saveTypingNow(f->model);
        QCOMPARE(readFile(path), QByteArray("# Edited\n"));
        // The stored row and the posted update keep an empty content while still taking the new
        // title; only the model's note holds the text.
        QCOMPARE(f->stored(note.id).content, QString());
        QCOMPARE(f->lastUpdate().content, QString());
        QCOMPARE(f->lastUpdate().title, QStringLiteral("Edited"));
        QCOMPARE(f->model.currentNote()->content, QStringLiteral("# Edited\n"));

        f->model.clear();
        // Clearing the editor ends the file session.
        QCOMPARE(f->model.fileSession().path(), QString());
    }

    void anUnreadableFileIsNeverWritten_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("deleteIt");
        // One file that does not decode as UTF-8, and one whose path no longer exists when the
        // note is loaded.
        QTest::newRow("invalid UTF-8") << QByteArray("caf\xe9 au lait") << false;
        QTest::newRow("deleted") << QByteArray("gone") << true;
    }

    void anUnreadableFileIsNeverWritten()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, deleteIt);
        const QString path = f->dir.filePath(QStringLiteral("broken.md"));
        writeFile(path, bytes);
        Note note = f->insertNote(QStringLiteral("stored copy"));
        note.sourceFilePath = path;
        // Turns the note into a tracked one pointing at the file, without going through
        // insertTrackedNote.
        note.bookmarkData = BookmarkManager::makeBookmarkData(path);
        if (deleteIt)
            QFile::remove(path);

        StdoutCapture out;
        // Loading falls back to the stored copy and raises fileNotLoaded, leaving no file session.
        f->model.load(note);
        QVERIFY(out.text().contains(QStringLiteral("Error loading local file: ")));
        QCOMPARE(f->model.content(), QStringLiteral("stored copy"));
        QCOMPARE(f->model.notice().kind, EditorNotice::Kind::fileNotLoaded);
        QCOMPARE(f->model.fileSession().path(), QString());

        f->model.contentDidChange(QStringLiteral("typed while the file is unreadable"));
        saveTypingNow(f->model);
        // With no session the save goes to the store, so the deleted file is not recreated and the
        // undecodable one keeps its bytes.
        if (deleteIt)
            QVERIFY(!QFile::exists(path));
        else
            QCOMPARE(readFile(path), bytes);
        // The typing is kept in the store instead of being dropped.
        QCOMPARE(f->stored(note.id).content, QStringLiteral("typed while the file is unreadable"));
    }

    void aStaleBookmarkIsRenewedAtLoad()
    {
        const QString path = f->dir.filePath(QStringLiteral("renamed.md"));
        writeFile(path, "old");
        Note note = f->insertTrackedNote(path);
        // Another program saves by writing a new file and renaming it over.
        const QString fresh = f->dir.filePath(QStringLiteral("fresh.md"));
        writeFile(fresh, "new text");
        // Renaming over the path gives it a new file, so the bookmark made for the old one is
        // stale.
        QVERIFY(::rename(QFile::encodeName(fresh).constData(),
                         QFile::encodeName(path).constData()) == 0);

        f->model.load(note);
        QCOMPARE(f->model.content(), QStringLiteral("new text"));
        // Loading resolves the path, reads the new file and renews the bookmark in the model and
        // in the store alike.
        QVERIFY(f->model.note()->bookmarkData != note.bookmarkData);
        QCOMPARE(f->stored(note.id).bookmarkData, f->model.note()->bookmarkData);
        QCOMPARE(*f->model.note()->sourceFilePath, QFileInfo(path).canonicalFilePath());
    }

    // --- Preview -------------------------------------------------------

    void loadingRendersAtOnce()
    {
        const Note note = f->insertNote(QString());
        f->model.load(note);
        // An empty note renders to an empty body, yet the page is still built with the current
        // theme's CSS.
        QCOMPARE(f->model.htmlBody(), QString());
        QCOMPARE(f->model.htmlPreview(),
                 PreviewPage::build(ThemeManager::css(f->themes.currentTheme()), QString()));

        const Note other = f->insertNote(QStringLiteral("*hi*"));
        f->model.load(other);
        // A non-empty note is rendered by load itself, with no pause to wait out.
        QCOMPARE(f->model.htmlBody(), QStringLiteral("<p><em>hi</em></p>\n"));
    }

    void aNewThemeReachesTheShownPageAtOnce()
    {
        // Nothing shown yet: no page appears.
        f->themes.setCurrentTheme(f->themes.darkTheme());
        // The theme change comes before any note is loaded and produces no page.
        QCOMPARE(f->model.htmlPreview(), QString());

        const Note note = f->insertNote(QStringLiteral("*hi*"));
        f->model.load(note);
        const QString body = f->model.htmlBody();
        QSignalSpy pages(&f->model, &EditorViewModel::htmlPreviewChanged);
        // Each switch rebuilds the page around the same body without rendering the text again; two
        // switches give two page signals.
        for (const Theme &theme : {f->themes.lightTheme(), Theme::sepia()}) {
            f->themes.setCurrentTheme(theme);
            QCOMPARE(f->model.htmlPreview(), PreviewPage::build(ThemeManager::css(theme), body));
            QVERIFY(f->model.htmlPreview().contains(theme.colors.background));
        }
        QCOMPARE(pages.count(), 2);
        QCOMPARE(f->model.htmlBody(), body);
    }

    void attachmentReferencesResolve()
    {
        const Note note = f->insertNote(QString());
        // With no note loaded there is no store to look up in, so the reference is returned
        // unchanged.
        QCOMPARE(f->model.preview().resolveAttachmentImages(QStringLiteral("attachment://x")),
                 QStringLiteral("attachment://x")); // no store yet
        f->model.load(note);
        const Attachment stored =
            AttachmentRepository(f->store.db())
                .insert(note.id, QStringLiteral("a.png"), QStringLiteral("image/png"), pngBytes());
        const QString upper = stored.id.toString(QUuid::WithoutBraces).toUpper();
        const QString lower = upper.toLower();
        const QString unknown = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // Thirty-six hyphens have the length of an id but are not one; like the unknown id, they
        // are left as written.
        const QString hyphens(36, u'-');
        const QString uri =
            QStringLiteral("data:image/png;base64,") + QString::fromLatin1(pngBytes().toBase64());

        f->model.contentDidChange(QStringLiteral("![a](attachment://%1) ![b](attachment://%2)\n\n"
                                                 "![c](attachment://%3) ![d](attachment://%4)")
                                      .arg(upper, lower, unknown, hyphens));
        saveTypingNow(f->model);
        const QString body = f->model.htmlBody();
        // The stored attachment's id in upper and in lower case both resolve to the same data URI,
        // hence two matches.
        QCOMPARE(body.count(uri), 2);
        QVERIFY(body.contains(QStringLiteral("attachment://") + unknown));
        QVERIFY(body.contains(QStringLiteral("attachment://") + hyphens));
        QVERIFY(f->model.htmlPreview().contains(body));
    }

    void aChangedLocalImageIsEncodedAgain()
    {
        const QString image = f->dir.filePath(QStringLiteral("pic.png"));
        // The image is written before the note is rendered, which embeds the file's bytes as
        // base64.
        writeFile(image, pngBytes(2, 2, Qt::red));
        const Note note = f->insertNote(QStringLiteral("![p](%1){width=50%}").arg(image));
        f->model.load(note);
        QVERIFY(
            f->model.htmlBody().contains(QString::fromLatin1(pngBytes(2, 2, Qt::red).toBase64())));
        // The width attribute after the image becomes an inline style.
        QVERIFY(f->model.htmlBody().contains(QStringLiteral("style=\"width:50%;\"")));

        // Same path, new content (and a new inode, as an editor's save gives).
        const QString fresh = f->dir.filePath(QStringLiteral("pic.tmp"));
        writeFile(fresh, pngBytes(3, 3, Qt::green));
        QVERIFY(::rename(QFile::encodeName(fresh).constData(),
                         QFile::encodeName(image).constData()) == 0);
        // Rendering again rereads the file at that path, so the green image's bytes replace the
        // red ones.
        f->model.renderPreview();
        QVERIFY(f->model.htmlBody().contains(
            QString::fromLatin1(pngBytes(3, 3, Qt::green).toBase64())));
    }

    // --- Images ----------------------------------------------------------

    void imageTypesComeFromTheBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("filename");
        // An empty MIME type marks a row the model must refuse.
        QTest::addColumn<QString>("mimeType"); // empty: refused

        QTest::newRow("JPEG named .png") << jpegBytes() << "photo.png"
                                         << "image/jpeg";
        QTest::newRow("PNG without extension") << pngBytes() << "clipboard"
                                               << "image/png";
        QTest::newRow("GIF") << QByteArray("GIF89a\x01\x00\x01\x00", 10) << "anim.JPG"
                             << "image/gif";
        QTest::newRow("WebP") << QByteArray("RIFF\x10\x00\x00\x00WEBPVP8 ", 16) << "x.webp"
                              << "image/webp";
        // These bytes are accepted by no detector the model uses, so the row expects a refusal
        // despite the file's extension.
        QTest::newRow("HEIC") << QByteArray("\x00\x00\x00\x18"
                                            "ftypheic",
                                            12)
                              << "scan.heic"
                              << "";
        QTest::newRow("text file") << QByteArray("just some notes\n") << "notes.png"
                                   << "";
        QTest::newRow("empty") << QByteArray() << "empty.png"
                               << "";
    }

    void imageTypesComeFromTheBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, filename);
        QFETCH(QString, mimeType);
        const Note note = f->insertNote(QString());
        f->model.load(note);

        // The type comes from the bytes, never from the file name: a JPEG named .png is stored as
        // image/jpeg.
        const std::optional<QString> markdown = f->model.saveImageAttachment(bytes, filename);
        if (mimeType.isEmpty()) {
            QVERIFY(!markdown);
            QCOMPARE(f->model.notice().kind, EditorNotice::Kind::imageNotSupported);
            QVERIFY(f->model.noticeText().contains(filename));
            QCOMPARE(f->count(QStringLiteral("AttachmentEntity")), 0);
            return;
        }
        QVERIFY(markdown);
        const QString id = markdown->mid(22, 36);
        QCOMPARE(*markdown, QStringLiteral("![image](attachment://%1)").arg(id));
        // The id is written in upper case.
        QCOMPARE(id, id.toUpper());
        const std::optional<Attachment> stored =
            AttachmentRepository(f->store.db()).fetch(QUuid::fromString(id));
        QVERIFY(stored);
        QCOMPARE(stored->mimeType, mimeType);
        QCOMPARE(stored->filename, filename);
        QCOMPARE(stored->data, bytes);
    }

    void twoSavesOfOneImageGiveTwoAttachments()
    {
        const Note note = f->insertNote(QString());
        // Before any note is loaded there is no note to attach to, so nothing is saved.
        QVERIFY(!f->model.saveImageAttachment(pngBytes(), QStringLiteral("a.png"))); // no note
        f->model.load(note);
        const auto first = f->model.saveImageAttachment(pngBytes(), QStringLiteral("a.png"));
        const auto second = f->model.saveImageAttachment(pngBytes(), QStringLiteral("a.png"));
        QVERIFY(first && second);
        // The same bytes saved twice give two rows with distinct ids, not one shared attachment.
        QVERIFY(*first != *second);
        QCOMPARE(f->count(QStringLiteral("AttachmentEntity")), 2);
        const auto stored =
            AttachmentRepository(f->store.db()).fetch(QUuid::fromString(first->mid(22, 36)));
        // A thumbnail is stored along with the image.
        QVERIFY(stored->thumbnailData);
    }

    void aFailedAttachmentSaveLeavesNothing()
    {
        const Note note = f->insertNote(QString());
        f->model.load(note);
        // The trigger aborts every attachment insert.
        f->store.db().execute(
            QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON AttachmentEntity "
                           "BEGIN SELECT RAISE(ABORT, 'no room'); END"));
        StdoutCapture out;
        QVERIFY(!f->model.saveImageAttachment(pngBytes(), QStringLiteral("a.png")));
        QVERIFY(out.text().contains(QStringLiteral("Error saving image attachment: ")));
        QCOMPARE(f->model.notice().kind, EditorNotice::Kind::imageSaveFailed);
        // The trigger goes again so the count below reads the table as it stands.
        f->store.db().execute(QStringLiteral("DROP TRIGGER refuse"));
        QCOMPARE(f->count(QStringLiteral("AttachmentEntity")), 0);
    }

    void insertImageAsksForAFile()
    {
        FakeChooser chooser;
        f->model.setImageFileChooser(&chooser);
        const Note note = f->insertNote(QStringLiteral("abc"));
        f->model.load(note);

        // With no answer the chooser reports a cancel, and the model changes nothing and stores
        // nothing.
        f->model.insertImage(); // cancelled
        QCOMPARE(chooser.askedTitle, QStringLiteral("Wybierz obraz do wstawienia"));
        QCOMPARE(f->model.content(), QStringLiteral("abc"));
        QCOMPARE(f->count(QStringLiteral("AttachmentEntity")), 0);

        const QString path = f->dir.filePath(QStringLiteral("photo.jpg"));
        writeFile(path, jpegBytes());
        // The chosen file is read and stored as an attachment; with no text view its Markdown is
        // appended on a new line and ends the line.
        chooser.answer = path;
        f->model.insertImage();
        QVERIFY(f->model.content().startsWith(QStringLiteral("abc\n![image](attachment://")));
        QVERIFY(f->model.content().endsWith(QStringLiteral(")\n")));
        QVERIFY(f->model.hasPendingEdit());

        FakeTextView view;
        // With a text view attached, the image goes to the view as one inserted block instead.
        f->model.setActiveTextView(&view);
        f->model.insertImage();
        QCOMPARE(view.calls.size(), 1);
        QVERIFY(view.calls.first().startsWith(QStringLiteral("block|![image](attachment://")));

        // A path that does not exist raises imageUnreadable.
        chooser.answer = f->dir.filePath(QStringLiteral("missing.png"));
        f->model.insertImage();
        QCOMPARE(f->model.notice().kind, EditorNotice::Kind::imageUnreadable);
    }

    // --- Formatting ------------------------------------------------------

    void appendFormattingWithoutATextView_data()
    {
        QTest::addColumn<FormattingAction>("action");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");

        using K = FormattingAction::Kind;
        // Without a text view the sample is appended to the note's text: block samples begin a new
        // line, inline ones follow the text directly.
        QTest::newRow("heading 2") << FormattingAction::heading(2) << "abc"
                                   << "abc\n## ";
        QTest::newRow("bold") << FormattingAction::of(K::bold) << "abc"
                              << "abc**bold text**";
        QTest::newRow("italic") << FormattingAction::of(K::italic) << ""
                                << "*italic text*";
        QTest::newRow("strike") << FormattingAction::of(K::strikethrough) << "a"
                                << "a~~strikethrough~~";
        QTest::newRow("code") << FormattingAction::of(K::inlineCode) << "a"
                              << "a`code`";
        QTest::newRow("link") << FormattingAction::of(K::link) << "a"
                              << "a[link text](url)";
        QTest::newRow("task") << FormattingAction::of(K::taskList) << "a"
                              << "a\n- [ ] ";
        QTest::newRow("bullet") << FormattingAction::of(K::bulletList) << "a"
                                << "a\n- ";
        QTest::newRow("numbered") << FormattingAction::of(K::numberedList) << "a"
                                  << "a\n1. ";
        QTest::newRow("quote") << FormattingAction::of(K::blockquote) << "a"
                               << "a\n> ";
        // A rule on an empty note needs no leading line break.
        QTest::newRow("rule on empty") << FormattingAction::of(K::horizontalRule) << ""
                                       << "---\n";
        QTest::newRow("rule after text") << FormattingAction::of(K::horizontalRule) << "abc"
                                         << "abc\n---\n";
        // Text already ending in a line break gets no second one.
        QTest::newRow("rule after line break") << FormattingAction::of(K::horizontalRule) << "abc\n"
                                               << "abc\n---\n";
        QTest::newRow("code block") << FormattingAction::of(K::codeBlock) << "x"
                                    << "x\n```\ncode\n```\n";
        QTest::newRow("table") << FormattingAction::of(K::table) << "x\n"
                               << "x\n| Column 1 | Column 2 | Column 3 |\n"
                                  "|----------|----------|----------|\n"
                                  "| Cell 1   | Cell 2   | Cell 3   |\n"
                                  "| Cell 4   | Cell 5   | Cell 6   |\n";
    }

    void appendFormattingWithoutATextView()
    {
        QFETCH(FormattingAction, action);
        QFETCH(QString, before);
        QFETCH(QString, after);
        const Note note = f->insertNote(before);
        f->model.load(note);
        // The appended sample goes through the same path as an edit and is stored by the flush.
        f->model.applyFormatting(action);
        QCOMPARE(f->model.content(), after);
        // An appended sample is an edit like typing: it is saved.
        QVERIFY(f->model.isModified());
        saveTypingNow(f->model);
        QCOMPARE(f->stored(note.id).content, after);
    }

    void applyFormattingGoesToTheTextView_data()
    {
        QTest::addColumn<FormattingAction>("action");
        QTest::addColumn<QString>("call");
        using K = FormattingAction::Kind;
        QTest::newRow("heading") << FormattingAction::heading(3) << "heading|3";
        QTest::newRow("bold") << FormattingAction::of(K::bold) << "wrap|**|**|bold text";
        QTest::newRow("italic") << FormattingAction::of(K::italic) << "wrap|*|*|italic text";
        QTest::newRow("strike") << FormattingAction::of(K::strikethrough)
                                << "wrap|~~|~~|strikethrough";
        QTest::newRow("code") << FormattingAction::of(K::inlineCode) << "wrap|`|`|code";
        QTest::newRow("code block") << FormattingAction::of(K::codeBlock) << "block|```\ncode\n```";
        QTest::newRow("link") << FormattingAction::of(K::link) << "link";
        QTest::newRow("task") << FormattingAction::of(K::taskList) << "prefix|- [ ] ";
        QTest::newRow("bullet") << FormattingAction::of(K::bulletList) << "prefix|- ";
        QTest::newRow("numbered") << FormattingAction::of(K::numberedList) << "prefix|1. ";
        QTest::newRow("quote") << FormattingAction::of(K::blockquote) << "prefix|> ";
        QTest::newRow("rule") << FormattingAction::of(K::horizontalRule) << "block|---";
        QTest::newRow("table") << FormattingAction::of(K::table)
                               << QStringLiteral("block|") +
                QString::fromLatin1(FormattingSamples::table);
    }

    void applyFormattingGoesToTheTextView()
    {
        QFETCH(FormattingAction, action);
        QFETCH(QString, call);
        const Note note = f->insertNote(QStringLiteral("abc"));
        f->model.load(note);
        FakeTextView view;
        f->model.setActiveTextView(&view);
        // With a view attached, the model focuses it first and then sends exactly one command.
        f->model.applyFormatting(action);
        QCOMPARE(view.calls, (QStringList{QStringLiteral("focus"), call}));
        // The fake view edits nothing, so the model's own text is unchanged.
        QCOMPARE(f->model.content(), QStringLiteral("abc"));
    }

    void aDestroyedTextViewIsForgotten()
    {
        const Note note = f->insertNote(QStringLiteral("abc"));
        f->model.load(note);
        QSignalSpy changes(&f->model, &EditorViewModel::activeTextViewChanged);
        {
            FakeTextView view;
            f->model.setActiveTextView(&view);
            QCOMPARE(f->model.activeTextView(), &view);
        }
        // Destroying the view clears it from the model: one change signal for setting it, one for
        // forgetting it.
        QCOMPARE(f->model.activeTextView(), nullptr);
        QCOMPARE(changes.count(), 2);
        // With no view left, formatting falls back to appending.
        f->model.applyFormatting(FormattingAction::of(FormattingAction::Kind::bold));
        QCOMPARE(f->model.content(), QStringLiteral("abc**bold text**"));
    }

    // --- Observers -------------------------------------------------------

    void observersHearOnlyRealChanges()
    {
        const Note note = f->insertNote(QStringLiteral("same"));
        QSignalSpy content(&f->model, &EditorViewModel::contentChanged);
        QSignalSpy scroll(&f->model, &EditorViewModel::scrollPercentChanged);
        QSignalSpy source(&f->model, &EditorViewModel::scrollSourceChanged);
        QSignalSpy selection(&f->model, &EditorViewModel::selectionChanged);
        f->model.load(note);
        // Loading and then reporting the same text give one contentChanged in all.
        f->model.contentDidChange(QStringLiteral("same"));
        QCOMPARE(content.count(), 1);
        f->model.reportEditorScroll(0.5);
        f->model.reportEditorScroll(0.5);
        // A repeated editor fraction is ignored, and the preview's 1.7 is clamped to 1.0, so two
        // scroll changes, each also changing the side.
        f->model.reportPreviewScroll(1.7);
        QCOMPARE(scroll.count(), 2);
        QCOMPARE(source.count(), 2);
        QCOMPARE(f->model.scrollPercent(), 1.0);
        QCOMPARE(f->model.scrollSource(), ScrollSource::preview);
        f->model.setSelection(1, 2);
        // Repeating the same selection emits nothing.
        f->model.setSelection(1, 2);
        QCOMPARE(selection.count(), 1);
        QCOMPARE(f->model.selectedText(), QStringLiteral("am"));
        // A range running past the end of "same" (3 + 5 > 4) selects nothing.
        f->model.setSelection(3, 5);
        QCOMPARE(f->model.selectedText(), QString());
        // Clearing resets the fraction but not the side.
        f->model.clear();
        QCOMPARE(f->model.scrollPercent(), 0.0);
        QCOMPARE(f->model.scrollSource(), ScrollSource::preview);
    }

    void theEditorThemeFollowsTheSettings_data()
    {
        QTest::addColumn<QString>("uiSize");
        QTest::addColumn<double>("fontSize");
        QTest::addColumn<double>("expected");
        // Large raises 24 to 27, small and normal keep the size as set, and an unknown size is
        // treated as normal.
        QTest::newRow("large 24") << "large" << 24.0 << 27.0;
        QTest::newRow("small 10") << "small" << 10.0 << 10.0;
        QTest::newRow("normal 15") << "normal" << 15.0 << 15.0;
        QTest::newRow("unknown 15") << "huge" << 15.0 << 15.0;
    }

    void theEditorThemeFollowsTheSettings()
    {
        QFETCH(QString, uiSize);
        QFETCH(double, fontSize);
        QFETCH(double, expected);
        QSignalSpy changes(&f->model, &EditorViewModel::editorThemeChanged);
        // Each of these settings may emit a theme change, hence at least one below rather than an
        // exact count.
        f->settings.setUiSize(uiSize);
        f->settings.setEditorFontSize(fontSize);
        f->settings.setEditorLineSpacing(1.9);
        const Theme theme = f->model.editorTheme();
        QCOMPARE(theme.typography.baseFontSize, expected);
        QCOMPARE(theme.typography.lineHeight, 1.9);
        QCOMPARE(theme.colors, f->themes.currentTheme().colors);
        QVERIFY(changes.count() >= 1);
        const int before = changes.count();
        // Switching the app's theme emits exactly one more change, since the editor theme takes
        // its colours from it.
        f->themes.setCurrentTheme(f->themes.darkTheme());
        QCOMPARE(changes.count(), before + 1);
    }
};

// Runs the tests under a QCoreApplication, with no GUI application.
QTEST_GUILESS_MAIN(EditorViewModelTest)
#include "tst_editorviewmodel.moc"
