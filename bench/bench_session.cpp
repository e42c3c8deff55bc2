// A long session, compressed: the whole window wired as the program wires
// it, driven through its controllers and its widgets' own keys, one kind of
// act at a time, many times over. After a warm-up of each act the main
// process's memory is read between rounds (resident and proportional set
// sizes from /proc, and the bytes malloc holds for the program), with the
// number of objects and widgets alive, so whatever grows with the number of
// acts shows as growth per round instead of a level. A last phase mixes
// every act, as a user's hour does.
//
//   bench_session [rounds] [cycles per round]      (defaults: 4, 24)
//   QF_SESSION_ONLY=typing,pdf   runs only the named phases
//   (bareweb, the baseline of a web view made and deleted, and bareload, of
//   one kept web view loading a page per act, run only when named)
//   QF_SESSION_EXIT_AT_END=1     ends without freeing anything (for heaptrack)
//   QF_SESSION_KEEP_PIXMAPS=1    leaves the style's pixmap cache as a user's is
//   QF_SESSION_STORE=<file>      starts from a copy of this store (e.g. the
//                                50,000 notes bench_notelist keeps) instead
//                                of an empty one
//   QF_SESSION_MINUTES=<n>       runs each phase's measured rounds for n
//                                minutes instead of a number of rounds and
//                                prints its growth per hour (a user's hour:
//                                QF_SESSION_ONLY=mixed QF_SESSION_MINUTES=20)
//   QF_SESSION_PAUSE_MS=<n>      lets the event loop run n ms after every
//                                measured act, as a user looks at what an
//                                act did before the next; without it the
//                                acts follow each other at once, many times
//                                a person's pace
//
// Runs offscreen unless QT_QPA_PLATFORM says otherwise; as root the web
// engine needs QTWEBENGINE_DISABLE_SANDBOX=1.
#include "AppWiring.h"

#include "Editor/Views/MarkdownTextView.h"
#include "Editor/Views/ReaderWindow.h"
#include "Platform/Views/PageSchemeHandler.h"
#include "Support/NoteSaverProbe.h"
#include "Support/NoteWriteQueueProbe.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmapCache>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>

#include <cstdio>
#include <functional>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

struct Memory
{
    double rssMB = 0;
    // The resident set split: private memory (heap, stacks, anonymous maps)
    // and pages of mapped files (the store's map among them), which are the
    // kernel's file cache and given back under memory pressure.
    double anonMB = 0;
    double fileMB = 0;
    double pssMB = 0;
    // The private memory of the web engine's own processes (the pages'
    // renderers), which run beside this one.
    double webMB = 0;
    double heapMB = 0;
    // Bytes malloc counts as free inside its arenas after a trim: the
    // heap's holes (fragmentation), as opposed to bytes in use.
    double heapFreeMB = 0;
    // The part of the heap SQLite holds, all connections together (their
    // page caches are bounded, so this part levels off).
    double sqliteMB = 0;
    int objects = 0;
    int widgets = 0;
};

double kilobytesField(const char *file, const char *field)
{
    QFile in(QString::fromLatin1(file));
    if (!in.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix(field);
    for (const QByteArray &line : in.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toDouble();
    }
    return 0;
}

// The processes started by this one and by those, read from /proc.
QList<QByteArray> descendantProcesses()
{
    QHash<QByteArray, QList<QByteArray>> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool number = false;
        entry.toInt(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // The parent's id is the second field after the name in brackets.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            children[fields.at(1)].append(entry.toLatin1());
    }
    QList<QByteArray> found;
    QList<QByteArray> parents{QByteArray::number(qint64(::getpid()))};
    while (!parents.isEmpty()) {
        const QList<QByteArray> next = children.value(parents.takeLast());
        found += next;
        parents += next;
    }
    return found;
}

int objectsBelow(const QObject *object)
{
    int count = 1;
    for (const QObject *child : object->children())
        count += objectsBelow(child);
    return count;
}

Memory measure()
{
    // Memory given back by deleted objects counts as free only once the
    // deletions queued for later have run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The style's pixmaps fill a cache of bounded size (Qt's, 10 MB by
    // default); emptied here it hides no growth of our own.
    if (!qEnvironmentVariableIsSet("QF_SESSION_KEEP_PIXMAPS"))
        QPixmapCache::clear();
    malloc_trim(0);
    Memory memory;
    memory.rssMB = kilobytesField("/proc/self/status", "VmRSS:") / 1024.0;
    memory.anonMB = kilobytesField("/proc/self/status", "RssAnon:") / 1024.0;
    memory.fileMB = (kilobytesField("/proc/self/status", "RssFile:") +
                     kilobytesField("/proc/self/status", "RssShmem:")) /
        1024.0;
    memory.pssMB = kilobytesField("/proc/self/smaps_rollup", "Pss:") / 1024.0;
    for (const QByteArray &process : descendantProcesses())
        memory.webMB += kilobytesField(("/proc/" + process + "/status").constData(), "RssAnon:") / 1024.0;
    const struct mallinfo2 info = mallinfo2();
    memory.heapMB = double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
    memory.heapFreeMB = double(info.fordblks) / (1024.0 * 1024.0);
    sqlite3_int64 sqliteBytes = 0;
    sqlite3_int64 sqlitePeak = 0;
    sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &sqliteBytes, &sqlitePeak, 0);
    memory.sqliteMB = double(sqliteBytes) / (1024.0 * 1024.0);
    memory.widgets = int(QApplication::allWidgets().size());
    int objects = objectsBelow(qApp);
    for (const QWidget *top : QApplication::topLevelWidgets())
        objects += top->parent() ? 0 : objectsBelow(top);
    memory.objects = objects;
    return memory;
}

// Runs the event loop for a while, deleting what was left for later.
void pump(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } while (clock.elapsed() < milliseconds);
}

// Waits as a user does, the event loop idle between events instead of polled.
void idle(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

void typeText(QWidget *target, const QString &text)
{
    for (const QChar c : text) {
        int key = c.toUpper().unicode();
        if (c == QLatin1Char('\n'))
            key = Qt::Key_Return;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, c == QLatin1Char('\n') ? QString() : QString(c));
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(target, &release);
    }
}

template <typename T> T *topLevel()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<T *>(top); found && found->isVisible())
            return found;
    }
    return nullptr;
}

class Session
{
public:
    Session(bench::AppWiring &app, int rounds, int cycles)
        : m_app(app)
        , m_rounds(rounds)
        , m_cycles(cycles)
    {
    }

    void run()
    {
        m_app.start();
        m_app.window.resize(1200, 800);
        pump(500);
        // Notes to switch between, written through the list and the editor.
        for (int i = 0; i < 30; ++i)
            writeNote(i);
        std::printf("%-10s %6s %9s %9s %9s %9s %9s %9s %9s %9s %9s %8s\n", "phase", "acts",
                    "rss MB", "anon MB", "file MB", "pss MB", "heap MB", "free MB", "sqlite MB",
                    "web MB", "objects", "widgets");
        phase("switch", [this](int i) { switchNote(i); });
        phase("newnote", [this](int i) { writeNote(i); });
        phase("typing", [this](int i) { typeInNote(i); });
        phase("modes", [this](int i) { toggleMode(i); });
        phase("search", [this](int i) { searchAsYouType(i); });
        phase("theme", [this](int i) { changeTheme(i); });
        phase("assistant", [this](int i) { toggleAssistant(i); });
        phase("reader", [this](int i) { openAndCloseReader(i); });
        phase("guide", [this](int i) { openAndCloseGuide(i); });
        phase("exportdlg", [this](int i) { openAndCancelExport(i); });
        phase("pdf", [this](int i) { exportPdf(i); });
        phase("settings", [this](int i) { openAndCloseSettings(i); });
        phase("mixed", [this](int i) { mixed(i); });
        // The baseline for the web views the modes make: a bare web view
        // made, given a small page and deleted, with nothing of ours.
        phase("bareweb", [this](int i) { bareWebView(i); });
        // The same page loads into one web view kept for the whole phase:
        // what a load costs where no web view is made (the reader window,
        // kept between openings, loads a page at each).
        phase("bareload", [this](int i) { bareLoad(i); });
    }

private:
    static bool wanted(const char *name)
    {
        const QString only = qEnvironmentVariable("QF_SESSION_ONLY");
        if (only.isEmpty())
            return QLatin1String(name) != QLatin1String("bareweb") &&
                QLatin1String(name) != QLatin1String("bareload");
        return only.split(QLatin1Char(',')).contains(QLatin1String(name));
    }

    void print(const char *name, int acts, const Memory &m)
    {
        std::printf("%-10s %6d %9.1f %9.1f %9.1f %9.1f %9.2f %9.2f %9.2f %9.1f %9d %8d\n", name,
                    acts, m.rssMB, m.anonMB, m.fileMB, m.pssMB, m.heapMB, m.heapFreeMB, m.sqliteMB,
                    m.webMB, m.objects, m.widgets);
        std::fflush(stdout);
    }

    // A warm-up round, then the measured rounds; the growth per 100 acts is
    // taken from the first measured round to the last. With a time given,
    // rounds go on until it has passed, and the growth per hour is printed
    // over the whole measured time and over its second half, which shows
    // whether the growth is settling or steady.
    void phase(const char *name, const std::function<void(int)> &act)
    {
        if (!wanted(name))
            return;
        const double minutes = qEnvironmentVariable("QF_SESSION_MINUTES").toDouble();
        for (int i = 0; i < m_cycles; ++i)
            act(m_counter++);
        pump(200);
        QElapsedTimer clock;
        clock.start();
        const Memory first = measure();
        print(name, 0, first);
        Memory last = first;
        Memory half = first;
        double halfSeconds = 0;
        int rounds = 0;
        const int pauseMs = qEnvironmentVariableIntValue("QF_SESSION_PAUSE_MS");
        while (minutes > 0 ? double(clock.elapsed()) < minutes * 60000.0 : rounds < m_rounds) {
            for (int i = 0; i < m_cycles; ++i) {
                act(m_counter++);
                if (pauseMs > 0)
                    idle(pauseMs);
            }
            pump(200);
            ++rounds;
            last = measure();
            print(name, rounds * m_cycles, last);
            const double seconds = double(clock.elapsed()) / 1000.0;
            if (minutes > 0 && halfSeconds == 0 && seconds >= minutes * 30.0) {
                half = last;
                halfSeconds = seconds;
            }
        }
        const double per100 = 100.0 / double(rounds * m_cycles);
        std::printf("%-10s growth per 100 acts: rss %+.2f MB (anon %+.2f, file %+.2f), heap %+.3f "
                    "MB, web engine's processes %+.2f MB, objects %+.1f, widgets %+.1f\n",
                    name, (last.rssMB - first.rssMB) * per100, (last.anonMB - first.anonMB) * per100,
                    (last.fileMB - first.fileMB) * per100, (last.heapMB - first.heapMB) * per100,
                    (last.webMB - first.webMB) * per100, (last.objects - first.objects) * per100,
                    (last.widgets - first.widgets) * per100);
        if (minutes > 0) {
            const double seconds = double(clock.elapsed()) / 1000.0;
            const auto perHour = [](const Memory &from, const Memory &to, double span) {
                const double scale = span > 0 ? 3600.0 / span : 0;
                // Private memory is the heap (what malloc holds: ours, Qt's
                // and the web engine's code in this process) and the rest
                // (thread stacks, the engine's own mapped pools, heap pages
                // freed but not yet given back). Free in the heap is what
                // malloc counts as free in its arenas, resident or not (a
                // trim gives whole free pages back but keeps them counted):
                // growing while the heap stays flat, it is fragmentation.
                std::printf("rss %+.1f MB/h (private %+.1f: heap %+.1f, free in the heap %+.1f, "
                            "the rest %+.1f; file-backed %+.1f), heap's SQLite %+.1f, web "
                            "engine's processes %+.1f MB/h\n",
                            (to.rssMB - from.rssMB) * scale, (to.anonMB - from.anonMB) * scale,
                            (to.heapMB - from.heapMB) * scale,
                            (to.heapFreeMB - from.heapFreeMB) * scale,
                            (to.anonMB - to.heapMB - from.anonMB + from.heapMB) * scale,
                            (to.fileMB - from.fileMB) * scale, (to.sqliteMB - from.sqliteMB) * scale,
                            (to.webMB - from.webMB) * scale);
            };
            std::printf("%-10s %d acts in %.0f s, growth ", name, rounds * m_cycles, seconds);
            perHour(first, last, seconds);
            std::printf("%-10s second half (%.0f s), growth ", name, seconds - halfSeconds);
            perHour(half, last, seconds - halfSeconds);
        }
        std::fflush(stdout);
    }

    MarkdownTextView *textView() const
    {
        for (MarkdownTextView *view : m_app.editorView->findChildren<MarkdownTextView *>()) {
            if (view->isVisible())
                return view;
        }
        return nullptr;
    }

    void select(int index)
    {
        const QList<QUuid> &ids = m_app.noteList.model().noteIDs();
        if (ids.isEmpty())
            return;
        const QUuid id = ids.at(index % ids.size());
        m_app.appState.setSelectedNoteID(id);
        waitUntil([&] {
            const auto note = m_app.editor.currentNote();
            return note && note->id == id;
        });
        pump(1);
    }

    void writeNote(int i)
    {
        m_app.appState.setEditorMode(EditorMode::editor);
        m_app.noteList.createNewNote();
        pump(20);
        if (MarkdownTextView *view = textView()) {
            typeText(view, QStringLiteral("Notatka %1 o zakupach\n\nMleko, chleb i *masło*. "
                                          "#dom/zakupy\n\n- pierwsza\n- druga\n")
                               .arg(i));
        }
        m_app.editor.saveBeforeLeaving();
        NoteWriteQueueProbe::finish(NoteSaverProbe::writes(m_app.editor.saver()));
        pump(10);
    }

    void switchNote(int i) { select(i); }

    void typeInNote(int i)
    {
        if (m_app.appState.editorMode() != EditorMode::split)
            m_app.appState.setEditorMode(EditorMode::split);
        select(i);
        MarkdownTextView *view = textView();
        if (!view)
            return;
        QTextCursor end = view->textCursor();
        end.movePosition(QTextCursor::End);
        view->setTextCursor(end);
        typeText(view, QStringLiteral("\nDopisane %1: **ważne**, `kod`, [link](https://a.b).").arg(i));
        // The pause after typing renders the preview and saves.
        pump(400);
    }

    void toggleMode(int i)
    {
        static const EditorMode modes[] = {EditorMode::editor, EditorMode::split,
                                           EditorMode::preview};
        m_app.appState.setEditorMode(modes[i % 3]);
        // A user looks at a mode before the next: a web view deleted while
        // its first page still loads keeps the engine's side of it (about
        // 45 KB each, toggling every 30 ms), which no user does.
        pump(300);
    }

    void searchAsYouType(int i)
    {
        QLineEdit *field = m_app.noteListView->searchField();
        field->clear();
        typeText(field, i % 2 ? QStringLiteral("zakup") : QStringLiteral("notatka %1").arg(i % 30));
        pump(400);
        field->clear();
        pump(50);
    }

    void changeTheme(int i)
    {
        const QList<Theme> &themes = m_app.themes.availableThemes();
        m_app.themes.setCurrentTheme(themes.at(i % themes.size()));
        pump(40);
    }

    void toggleAssistant(int i)
    {
        (void)i;
        m_app.appState.setAIAssistantVisible(true);
        pump(30);
        m_app.appState.setAIAssistantVisible(false);
        pump(30);
    }

    void openAndCloseReader(int i)
    {
        select(i);
        m_app.editorView->openReaderMode();
        waitUntil([] { return topLevel<ReaderWindow>() != nullptr; });
        pump(150);
        if (ReaderWindow *reader = topLevel<ReaderWindow>())
            reader->close();
        pump(30);
    }

    void openAndCloseGuide(int i)
    {
        (void)i;
        m_app.window.openMarkdownGuide();
        pump(150);
        if (QWidget *guide = m_app.window.markdownGuideWindow())
            guide->close();
        pump(30);
    }

    void openAndCloseSettings(int i)
    {
        (void)i;
        m_app.window.openSettingsWindow();
        pump(60);
        if (QWidget *settings = m_app.window.settingsWindow())
            settings->close();
        pump(30);
    }

    void openAndCancelExport(int i)
    {
        select(i);
        m_app.appState.setExportSheetPresented(true);
        waitUntil([this] { return m_app.window.exportSheet() != nullptr; });
        pump(30);
        if (QDialog *sheet = m_app.window.exportSheet())
            sheet->reject();
        waitUntil([this] { return m_app.window.exportSheet() == nullptr; });
    }

    void exportPdf(int i)
    {
        select(i);
        m_app.appState.setExportSheetPresented(true);
        waitUntil([this] { return m_app.window.exportSheet() != nullptr; });
        auto *sheet = qobject_cast<ExportSheetView *>(m_app.window.exportSheet());
        if (!sheet)
            return;
        sheet->viewModel()->setFormat(ExportFormat::pdf);
        sheet->viewModel()->performExport();
        if (!waitUntil([this] { return m_app.window.exportSheet() == nullptr; }, 60000)) {
            std::printf("pdf export did not finish: %s\n",
                        qPrintable(sheet->viewModel()->errorMessage()));
            sheet->reject();
        }
    }

    void bareWebView(int i)
    {
        auto *view = new QWebEngineView(m_app.editorView);
        bool loaded = false;
        QObject::connect(view, &QWebEngineView::loadFinished, view, [&loaded] { loaded = true; });
        view->setHtml(QStringLiteral("<html><body><h1>%1</h1><p>Tekst.</p></body></html>").arg(i));
        view->show();
        waitUntil([&] { return loaded; });
        pump(20);
        delete view;
        pump(10);
    }

    void bareLoad(int i)
    {
        if (!m_keptView) {
            m_keptView = new QWebEngineView(m_app.editorView);
            m_keptView->show();
        }
        bool loaded = false;
        const QMetaObject::Connection done = QObject::connect(
            m_keptView, &QWebEngineView::loadFinished, m_keptView, [&loaded] { loaded = true; });
        m_keptView->setHtml(
            QStringLiteral("<html><body><h1>%1</h1><p>Tekst.</p></body></html>").arg(i));
        waitUntil([&] { return loaded; });
        QObject::disconnect(done);
        pump(30);
    }

    void mixed(int i)
    {
        switch (i % 9) {
        case 0: switchNote(i); break;
        case 1: typeInNote(i); break;
        case 2: toggleMode(i); break;
        case 3: searchAsYouType(i); break;
        case 4: openAndCloseReader(i); break;
        case 5: openAndCloseGuide(i); break;
        case 6: i % 27 == 6 ? exportPdf(i) : toggleAssistant(i); break;
        case 7: writeNote(i); break;
        default: changeTheme(i); break;
        }
    }

    bench::AppWiring &m_app;
    int m_rounds;
    int m_cycles;
    int m_counter = 0;
    QWebEngineView *m_keptView = nullptr;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    PageSchemeHandler::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // Arguments meant for the other benchmarks (scripts/bench.sh passes its
    // own to every program) leave the defaults.
    const bool counted = argc > 1 && argv[1][0] != '-';
    const int rounds = counted ? std::max(1, std::atoi(argv[1])) : 4;
    const int cycles = counted && argc > 2 ? std::max(1, std::atoi(argv[2])) : 24;

    QTemporaryDir dir;
    bench::AppPaths paths{dir.filePath(QStringLiteral("qelFolian.sqlite")),
                          dir.filePath(QStringLiteral("settings.ini")),
                          dir.filePath(QStringLiteral("Themes")),
                          dir.filePath(QStringLiteral("export.pdf"))};
    const QString startStore = qEnvironmentVariable("QF_SESSION_STORE");
    if (!startStore.isEmpty() && !QFile::copy(startStore, paths.store)) {
        std::printf("cannot copy the store %s\n", qPrintable(startStore));
        return 1;
    }
    int status = 0;
    QTimer::singleShot(0, &app, [&] {
        {
            bench::AppWiring wiring(paths);
            Session(wiring, rounds, cycles).run();
            // Leaves with everything still alive, so a heap profiler lists
            // what the session holds at its end as never freed.
            if (qEnvironmentVariableIsSet("QF_SESSION_EXIT_AT_END")) {
                std::fflush(stdout);
                ::_exit(0);
            }
        }
        QCoreApplication::exit(status);
    });
    return app.exec();
}
