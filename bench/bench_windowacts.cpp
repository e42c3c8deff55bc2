// How long the whole window's thread is held by Ctrl+N and by the first
// note opened after start, over a large store. The window is wired as the
// program wires it (see AppWiring.h); a 5 ms timer notes every gap between
// two of its turns, as a user's key or click would wait that long. Each act
// reports its longest gap in wall time and the thread's CPU time spent in
// that gap (on a loaded machine the wall time also counts waiting for a core).
//
//   bench_windowacts <store.sqlite> [newNotes]     (default newNotes: 6)
//   QF_NOTELIST_STORE=<store.sqlite> bench_windowacts
//
// The store is copied first and the copy used, so the given file is never
// written. One process measures one session: the web engine's start and
// the note's views made ahead (the program does both a moment after
// start-up), the first open (the session's
// first), then Ctrl+N that many times (the first reported
// apart as well). Run the program a few times, alternating with the build
// it is compared with; a 50,000-note store is made by bench_notelist with
// QF_NOTELIST_STORE=<file>.
#include "AppWiring.h"

#include "Platform/Views/PageSchemeHandler.h"
#include "Preview/Views/WebEnginePreview.h"

#include "GapProbe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

// The act run from the event loop (as input is), then the loop left to run
// until everything the act started has had time to finish.
void measure(GapProbe &probe, const char *name, const std::function<void()> &act)
{
    QTimer::singleShot(0, [&] {
        probe.reset();
        act();
    });
    settle(1500);
    std::printf("%-14s longest gap: wall %6.1f ms (thread cpu in it %6.1f ms), "
                "longest thread cpu between ticks %6.1f ms\n",
                name, probe.worstWall(), probe.cpuOfWorstWall(), probe.worstCpu());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    PageSchemeHandler::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const bool named = argc > 1 && argv[1][0] != '-';
    const QString given =
        named ? QString::fromLocal8Bit(argv[1]) : qEnvironmentVariable("QF_NOTELIST_STORE");
    if (given.isEmpty() || !QFile::exists(given)) {
        std::printf("bench_windowacts: skipped, no store given (bench_windowacts <store.sqlite> "
                    "[newNotes], or QF_NOTELIST_STORE)\n");
        return 0;
    }
    const int newNotes = named && argc > 2 ? std::max(1, std::atoi(argv[2])) : 6;
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("qelFolian.sqlite"));
    if (!QFile::copy(given, store)) {
        std::fprintf(stderr, "bench_windowacts: cannot copy the store\n");
        return 1;
    }
    bench::AppPaths paths{store, dir.filePath(QStringLiteral("settings.ini")),
                          dir.filePath(QStringLiteral("Themes")),
                          dir.filePath(QStringLiteral("export.pdf"))};
    bench::AppWiring wiring(paths);
    wiring.window.resize(1200, 800);
    wiring.start();
    GapProbe probe;
    settle(3000);

    const QList<QUuid> ids = wiring.noteList.model().noteIDs();
    if (ids.isEmpty()) {
        std::fprintf(stderr, "bench_windowacts: the store has no notes\n");
        return 1;
    }
    // As the entry does a moment after start-up, while the window waits.
    measure(probe, "engine start", &WebEnginePreview::startEngine);
    measure(probe, "note views made ahead", [&] { wiring.editorView->prepareNoteViews(); });
    measure(probe, "first open", [&] { wiring.appState.setSelectedNoteID(ids.at(1)); });
    measure(probe, "second open", [&] { wiring.appState.setSelectedNoteID(ids.at(2)); });
    for (int i = 0; i < newNotes; ++i)
        measure(probe, i == 0 ? "first Ctrl+N" : "Ctrl+N",
                [&] { emit wiring.notifications.createNewNote(); });
    return 0;
}
