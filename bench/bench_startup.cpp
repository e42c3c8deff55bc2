// Cold start to a painted notes list: the time from starting the program's
// process to the end of the list's first paint, the process's own CPU time
// and its resident size at that moment. The whole window is wired as the
// program wires it (see AppWiring.h) over the given store, in a process of
// its own each run, so loading the libraries and the store's first reads
// count as they do for a user.
//
//   bench_startup <store.sqlite> [pairs]        (default pairs: 8)
//   QF_NOTELIST_STORE=<store.sqlite> bench_startup
//
// Each pair starts the program over the store and over an empty store (the
// baseline), back to back, the order alternating. The first pair is
// reported apart (it may find the store outside the OS cache); the warm
// runs are summarised by their median and range. The resident size counts
// the store's pages the process maps, which the OS cache shares; the
// anonymous part is the process's own memory. Run it
// under a real display (Xvfb) for figures that include the first frame;
// QT_QPA_PLATFORM=offscreen works too. QF_STARTUP_MARKS=1 prints where each
// run's time went (since the process was started, and its CPU time). A 50,000-note store is made by
// bench_notelist with QF_NOTELIST_STORE=<file>.
#include "AppWiring.h"

#include "Platform/Views/PageSchemeHandler.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double monotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Milliseconds since the parent started this process.
double sinceSpawnMs()
{
    return monotonicMs() - qEnvironmentVariable("QF_STARTUP_T0").toDouble();
}

// Where the child's time goes, printed to standard error.
void mark(const char *what)
{
    std::fprintf(stderr, "  %-22s %7.1f ms since spawn, cpu %7.1f ms\n", what, sinceSpawnMs(),
                 processCpuMs());
}

double statusMB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix(field);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

QString statusLines()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return {};
    QStringList kept;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("RssAnon:") || line.startsWith("RssFile:") || line.startsWith("RssShmem:"))
            kept << QString::fromLatin1(line.simplified());
    }
    return kept.join(QStringLiteral(", "));
}

// Sees every event after it was handled: the end of the list's first paint
// is the moment the user sees the notes.
class ProbedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    QWidget *listViewport = nullptr;
    bool painted = false;

    bool notify(QObject *receiver, QEvent *event) override
    {
        const bool isListPaint = !painted && listViewport && receiver == listViewport &&
            event->type() == QEvent::Paint;
        const bool handled = QApplication::notify(receiver, event);
        if (isListPaint) {
            painted = true;
            mark("list painted");
            std::printf("painted cpu_ms=%.1f rss_mb=%.1f anon_mb=%.1f\n", processCpuMs(),
                        statusMB("VmRSS:"), statusMB("RssAnon:"));
            std::fprintf(stderr, "  %s\n", qPrintable(statusLines()));
            std::fflush(stdout);
            QTimer::singleShot(0, this, [] { QCoreApplication::exit(0); });
        }
        return handled;
    }
};

int child(int argc, char **argv, const QString &storePath)
{
    mark("main");
    PageSchemeHandler::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    ProbedApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    mark("application");
    QTemporaryDir dir;
    bench::AppPaths paths{storePath.isEmpty() ? dir.filePath(QStringLiteral("qelFolian.sqlite"))
                                              : storePath,
                          dir.filePath(QStringLiteral("settings.ini")),
                          dir.filePath(QStringLiteral("Themes")),
                          dir.filePath(QStringLiteral("export.pdf"))};
    bench::AppWiring wiring(paths);
    mark("window wired");
    app.listViewport = wiring.noteListView->listView()->viewport();
    wiring.window.show();
    mark("window shown");
    wiring.sidebar.initialLoad(wiring.store->viewContext());
    mark("sidebar loaded");
    wiring.noteList.initialLoad(wiring.store->viewContext());
    mark("list loaded");
    return app.exec();
}

struct Run
{
    double wallMs = 0;
    double cpuMs = 0;
    double rssMB = 0;
    double anonMB = 0;
};

bool runOnce(const QString &program, const QString &store, Run &run)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    if (qEnvironmentVariableIsSet("QF_STARTUP_MARKS"))
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QF_STARTUP_T0"), QString::number(monotonicMs(), 'f', 3));
    process.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {QStringLiteral("--child"), store});
    if (!process.waitForStarted(30000))
        return false;
    QByteArray out;
    while (!out.contains('\n')) {
        if (!process.waitForReadyRead(60000))
            return false;
        out += process.readAllStandardOutput();
    }
    run.wallMs = double(clock.nsecsElapsed()) / 1e6;
    process.waitForFinished(30000);
    const QByteArray line = out.left(out.indexOf('\n'));
    for (const QByteArray &field : line.split(' ')) {
        const int eq = int(field.indexOf('='));
        if (eq < 0)
            continue;
        const double value = field.mid(eq + 1).toDouble();
        if (field.startsWith("cpu_ms"))
            run.cpuMs = value;
        else if (field.startsWith("rss_mb"))
            run.rssMB = value;
        else if (field.startsWith("anon_mb"))
            run.anonMB = value;
    }
    return line.startsWith("painted");
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 2 && QByteArray(argv[1]) == "--child")
        return child(argc, argv, argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
    QCoreApplication app(argc, argv);
    // Arguments meant for the other benchmarks (scripts/bench.sh passes its
    // own to every program) are no store.
    const bool named = argc > 1 && argv[1][0] != '-';
    const QString store =
        named ? QString::fromLocal8Bit(argv[1]) : qEnvironmentVariable("QF_NOTELIST_STORE");
    if (store.isEmpty() || !QFile::exists(store)) {
        std::printf("bench_startup: skipped, no store given (bench_startup <store.sqlite> "
                    "[pairs], or QF_NOTELIST_STORE)\n");
        return 0;
    }
    const int pairs = named && argc > 2 ? std::max(2, std::atoi(argv[2])) : 8;
    const QString program = QCoreApplication::applicationFilePath();
    // The baseline: the same start over an empty store (made by its first,
    // cold run).
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.sqlite"));

    struct Series
    {
        const char *name;
        QString path;
        std::vector<double> wall, cpu, rss, anon;
    };
    Series series[2] = {{"store", store, {}, {}, {}, {}}, {"empty", empty, {}, {}, {}, {}}};
    for (int pair = 0; pair < pairs; ++pair) {
        // Back to back, the order alternating; the first pair is the cold one.
        for (int k = 0; k < 2; ++k) {
            Series &s = series[(pair + k) % 2];
            Run run;
            if (!runOnce(program, s.path, run)) {
                std::fprintf(stderr, "%s: the list was never painted\n", s.name);
                return 1;
            }
            std::printf("%s %-5s: wall %6.1f ms, cpu %6.1f ms, rss %6.1f MB (anonymous %5.1f MB)\n",
                        pair == 0 ? "cold" : "warm", s.name, run.wallMs, run.cpuMs, run.rssMB,
                        run.anonMB);
            if (pair == 0)
                continue;
            s.wall.push_back(run.wallMs);
            s.cpu.push_back(run.cpuMs);
            s.rss.push_back(run.rssMB);
            s.anon.push_back(run.anonMB);
        }
    }
    for (const Series &s : series) {
        std::printf("warm median of %d, %-5s: wall %6.1f ms (%.1f-%.1f), cpu %6.1f ms, "
                    "rss %6.1f MB (anonymous %5.1f MB)\n",
                    int(s.wall.size()), s.name, median(s.wall),
                    *std::min_element(s.wall.begin(), s.wall.end()),
                    *std::max_element(s.wall.begin(), s.wall.end()), median(s.cpu),
                    median(s.rss), median(s.anon));
    }
    return 0;
}
