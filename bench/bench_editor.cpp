// The editor's render and save after a pause in typing, on a 1 MB note with
// ten stored images: parse and render the whole note, resolve the image
// references, build the preview page, re-derive title, word count and tags,
// and store the note. "Editor" is the editor model as the program runs it,
// keeping the encoded images from one render to the next; "Uncached" does
// the same work with the image passes in the same order, reading and
// encoding every image again at every render. Pairs run back to back on the
// same note. "Open" times what opening the note costs before its preview
// shows: the note read from the store and loaded into the editor model,
// whose first render finds no image encoded yet.
#include "Base/Settings.h"
#include "Editor/EditorViewModel.h"
#include "Preview/PreviewPage.h"
#include "Rendering/MarkdownParserService.h"
#include "Rendering/NoteHtmlBody.h"
#include "Rendering/ThemeManager.h"
#include "State/AppNotifications.h"
#include "Store/Model/Entities/NoteEntity.h"
#include "Store/Model/Repositories/AttachmentRepository.h"
#include "Store/Model/Repositories/NoteRepository.h"
#include "Store/Model/Schema/PersistenceController.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Text/NoteText.h"
#include "Store/Text/TagExtraction.h"
#include "Support/NoteSaverProbe.h"
#include "Support/NoteWriteQueueProbe.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

namespace {

struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<PersistenceController> controller;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<ThemeManager> themes;
    AppNotifications notifications;
    std::unique_ptr<EditorViewModel> model;
    Note note;
    QString text;
};

Fixture *fixture = nullptr;

// A photo-like image of about 120 kB as PNG: noise does not compress.
QByteArray photo(quint32 seed)
{
    QRandomGenerator random(seed);
    QImage image(180, 170, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random.generate() | 0xFF000000u);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// About 1 MB of the Markdown people write: headings, paragraphs with
// emphasis, links and tags, lists, task lists, quotes, code and tables,
// with the ten images spread through it.
QString note(const QStringList &imageIDs)
{
    const QString section =
        QStringLiteral("## Spotkanie %1 #projekt/alfa\n\n"
                       "Omówiliśmy **plan wydania** i *ryzyka* dla zespołu; szczegóły w "
                       "[dokumencie](https://example.org/doc/%1) i na tablicy. Następny krok: "
                       "przegląd kodu oraz testy na `main`. Żółta flaga: terminy.\n\n"
                       "- punkt pierwszy z ~~starym~~ nowym opisem\n"
                       "- punkt drugi #zadania\n"
                       "  - zagnieżdżony punkt\n"
                       "- [ ] zadanie otwarte\n"
                       "- [x] zadanie zamknięte\n\n"
                       "> Cytat z notatek: wszystko, co nie jest zapisane, zostanie zapomniane.\n\n"
                       "```cpp\nint answer(int x) { return x * 42; }\n```\n\n"
                       "| Kolumna | Wartość |\n|---|---|\n| a | %1 |\n| b | 2 |\n\n");
    QString text;
    text.reserve(1100000);
    text += QStringLiteral("# Dziennik projektu\n\n");
    int i = 0;
    while (text.size() < 1000000) {
        text += section.arg(i);
        if (i % 90 == 0 && i / 90 < imageIDs.size())
            text += QStringLiteral("![zdjęcie](attachment://%1){width=60%}\n\n")
                        .arg(imageIDs.at(i / 90));
        ++i;
    }
    return text;
}

void setUp()
{
    fixture = new Fixture;
    Fixture &f = *fixture;
    f.controller =
        std::make_unique<PersistenceController>(f.dir.filePath(QStringLiteral("qelFolian.sqlite")));
    f.settings = std::make_unique<Settings>(f.dir.filePath(QStringLiteral("settings.ini")));
    f.themes = std::make_unique<ThemeManager>(f.dir.filePath(QStringLiteral("Themes")), *f.settings,
                                              [] { return false; });
    SqliteConnection &db = f.controller->viewContext();

    NoteEntity entity;
    entity.id = QUuid::createUuid();
    entity.title = QStringLiteral("Dziennik");
    entity.createdAt = QDateTime::currentDateTimeUtc();
    entity.modifiedAt = entity.createdAt;
    entity.insert(db);

    AttachmentRepository attachments(db);
    QStringList ids;
    for (int i = 0; i < 10; ++i)
        ids << attachments
                   .insert(entity.id, QStringLiteral("photo%1.png").arg(i),
                           QStringLiteral("image/png"), photo(quint32(i + 1)))
                   .id.toString(QUuid::WithoutBraces)
                   .toUpper();
    f.text = note(ids);
    f.note = *NoteRepository(db).fetchByID(entity.id);
    f.note.content = f.text;
    NoteRepository(db).update(f.note);

    f.model = std::make_unique<EditorViewModel>(*f.themes, *f.settings, f.notifications, db);
    f.model->load(f.note);
}

// One pause in typing as the editor handles it: an edit, then the render
// and save the pause ends in.
void BM_Editor_RenderAndSave_1MB_TenImages(benchmark::State &state)
{
    Fixture &f = *fixture;
    int i = 0;
    for (auto _ : state) {
        f.model->contentDidChange(f.text + (++i % 2 ? QStringLiteral("x") : QString()));
        f.model->renderPreview();
        f.model->saveBeforeLeaving();
        NoteWriteQueueProbe::finish(NoteSaverProbe::writes(f.model->saver()));
    }
    state.counters["body_MB"] = double(f.model->htmlBody().size()) * 2 / 1e6;
}

// The same work with every image read from the store and encoded again.
void BM_Uncached_RenderAndSave_1MB_TenImages(benchmark::State &state)
{
    Fixture &f = *fixture;
    SqliteConnection &db = f.controller->viewContext();
    const MarkdownParserService parser;
    NoteRepository repository(db);
    int i = 0;
    for (auto _ : state) {
        const QString content = f.text + (++i % 2 ? QStringLiteral("x") : QString());
        const QString body = NoteHtmlBody::build(parser, content, NoteHtmlBody::readEachTime(&db));
        const QString page = PreviewPage::build(ThemeManager::css(f.themes->currentTheme()), body);
        benchmark::DoNotOptimize(page);

        Note copy = f.note;
        copy.title = NoteText::extractTitle(content);
        copy.modifiedAt = QDateTime::currentDateTimeUtc();
        copy.wordCount = NoteText::wordCount(content);
        copy.tags.clear();
        for (const QString &path : TagExtraction::extractTags(content))
            copy.tags.append(Tag(path.section(u'/', -1), path));
        copy.content = content;
        repository.update(copy);
        emit f.notifications.noteDidUpdate(copy);
    }
}

// Opening the note: read from the store, loaded, and rendered the first
// time, every image read and encoded.
void BM_Editor_Open_FirstRender_1MB_TenImages(benchmark::State &state)
{
    Fixture &f = *fixture;
    SqliteConnection &db = f.controller->viewContext();
    for (auto _ : state) {
        const std::optional<Note> note = NoteRepository(db).fetchByID(f.note.id);
        f.model->load(*note);
    }
    state.counters["body_MB"] = double(f.model->htmlBody().size()) * 2 / 1e6;
}

BENCHMARK(BM_Editor_Open_FirstRender_1MB_TenImages)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Editor_RenderAndSave_1MB_TenImages)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Uncached_RenderAndSave_1MB_TenImages)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    setUp();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete fixture;
    return 0;
}
