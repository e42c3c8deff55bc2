// Importing a folder of 2,000 Markdown notes of 2 to 20 KB each, one in
// ten showing a PNG from a folder beside it, as the import runs it (a few
// files per turn of the event loop, each note with its tags and images in
// one transaction). Beside it (bare_ms) the same files read and stored as
// bare rows, one transaction each, without titles, tags or images.
#include "Library/MarkdownImporter.h"
#include "Library/NoteListViewModel.h"
#include "Store/Model/NoteEntity.h"
#include "Store/Model/PersistenceController.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteTransaction.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

constexpr int fileCount = 2000;

QTemporaryDir *folder = nullptr;

void writeFolder()
{
    folder = new QTemporaryDir;
    QDir(folder->path()).mkpath(QStringLiteral("notes/pics"));
    QRandomGenerator random(5);
    const QStringList words = {"projekt", "spotkanie", "zadanie", "notatka", "żółw",   "dom",
                               "praca",   "lista",     "pomysł",  "termin",  "raport", "plan"};
    for (int p = 0; p < 20; ++p) {
        QImage image(320, 200, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(p * 17, 180, 200));
        image.save(folder->filePath(QStringLiteral("notes/pics/p%1.png").arg(p)), "PNG");
    }
    for (int i = 0; i < fileCount; ++i) {
        const int size = 2048 + int(random.bounded(18 * 1024));
        QString text = QStringLiteral("# Notatka %1\n\n").arg(i);
        if (i % 10 == 0)
            text += QStringLiteral("![wykres](pics/p%1.png)\n\n").arg(i % 20);
        while (text.size() < size) {
            for (int w = 0; w < 12; ++w)
                text += words[int(random.bounded(qsizetype(words.size())))] + QLatin1Char(' ');
            text += random.bounded(8) == 0 ? QStringLiteral("#praca/projekt\n\n")
                                           : QStringLiteral("\n");
        }
        QFile file(folder->filePath(QStringLiteral("notes/n%1.md").arg(i)));
        if (file.open(QIODevice::WriteOnly))
            file.write(text.toUtf8());
    }
}

double bareImport()
{
    QTemporaryDir dir;
    PersistenceController controller(dir.filePath(QStringLiteral("qelFolian.sqlite")));
    SqliteConnection &db = controller.viewContext();
    const auto begin = std::chrono::steady_clock::now();
    QDirIterator walk(folder->filePath(QStringLiteral("notes")), {QStringLiteral("*.md")},
                      QDir::Files);
    while (walk.hasNext()) {
        QFile file(walk.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        NoteEntity note;
        note.id = QUuid::createUuid();
        note.content = QString::fromUtf8(file.readAll());
        note.createdAt = QDateTime::currentDateTimeUtc();
        note.modifiedAt = note.createdAt;
        SqliteTransaction transaction(db);
        note.insert(db);
        transaction.commit();
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
        .count();
}

void BM_ImportFolder(benchmark::State &state)
{
    const double bare = bareImport();
    double total = 0;
    MarkdownImporter::Result result;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto controller = std::make_unique<PersistenceController>(
            dir.filePath(QStringLiteral("qelFolian.sqlite")));
        NoteListViewModel model;
        model.configure(controller->viewContext());
        MarkdownImporter importer(model);
        QEventLoop loop;
        QObject::connect(&importer, &MarkdownImporter::finished, &loop,
                         [&](const MarkdownImporter::Result &done) {
                             result = done;
                             loop.quit();
                         });
        state.ResumeTiming();
        const auto begin = std::chrono::steady_clock::now();
        importer.start({folder->filePath(QStringLiteral("notes"))}, std::nullopt);
        loop.exec();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                     .count();
    }
    const double ours = total / double(state.iterations());
    state.counters["files"] = result.importedFiles;
    state.counters["images"] = result.importedImages;
    state.counters["ours_ms"] = ours;
    state.counters["bare_ms"] = bare;
    state.counters["ratio"] = ours / bare;
}

} // namespace

BENCHMARK(BM_ImportFolder)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    writeFolder();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete folder;
    return 0;
}
