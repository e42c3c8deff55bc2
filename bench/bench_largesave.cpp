// How long the window's thread is held by the save after a pause in typing,
// for the largest notes a user can make: about 4.9 MB of prose (a note may
// hold 5 MB), and a note of 100,000 tags. The window is wired as the
// program wires it (see AppWiring.h) over a store of 2,000 ordinary notes
// beside the large one; a 5 ms timer notes every gap between two of the
// window thread's turns, as a user's key or click would wait that long.
//
// Each round types one letter in the middle of the note (a key event to
// the editor's text view, handled before the measuring starts), then lets
// the pause end and everything the save started finish: the render, the
// save, the notes list and the sidebar taking the saved note. It reports
// the longest gap in wall time with the thread's CPU time inside it, and
// the longest CPU time between two ticks. The machine's load is printed
// beside them (on a loaded machine a gap's wall time also counts waiting
// for a core).
//
//   bench_largesave [rounds]     (default rounds: 4)
//
// Compare builds by running this program from each, alternating.
#include "AppWiring.h"

#include "Editor/Views/MarkdownTextView.h"
#include "Platform/Views/PageSchemeHandler.h"
#include "Preview/Views/WebEnginePreview.h"
#include "Store/Model/Entities/NoteEntity.h"
#include "Store/Model/Entities/TagEntity.h"
#include "Store/Sqlite/SqliteTransaction.h"

#include "GapProbe.h"
#include "MadeUpWords.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

QString sentence(const QStringList &words, QRandomGenerator &random, int count)
{
    QStringList picked;
    for (int w = 0; w < count; ++w) {
        const double u = random.generateDouble();
        picked.append(words[int(u * u * u * double(words.size()))]);
    }
    return picked.join(u' ');
}

// Prose as users write it (headings, paragraphs, lists, a few tags), up to
// the given size in UTF-8.
QString prose(qsizetype utf8Bytes)
{
    const QStringList words = madeUpWords();
    QRandomGenerator random(3);
    QString text = QStringLiteral("# Duża notatka\n\n");
    qsizetype bytes = text.size();
    for (int paragraph = 0; bytes < utf8Bytes; ++paragraph) {
        QString part;
        if (paragraph % 40 == 0)
            part += QStringLiteral("## Rozdział %1\n\n").arg(paragraph / 40);
        if (paragraph % 7 == 3)
            part += QStringLiteral("- punkt pierwszy\n- punkt drugi #projekt/alfa\n\n");
        part += sentence(words, random, 120) + QStringLiteral(".\n\n");
        bytes += part.toUtf8().size();
        text += part;
    }
    return text;
}

QString manyTags(int count)
{
    QString text = QStringLiteral("# Tagi\n\n");
    for (int t = 0; t < count; ++t)
        text += QStringLiteral("#t%1 ").arg(t);
    return text;
}

NoteEntity newNote(const QString &title, const QString &content, const QDateTime &at)
{
    NoteEntity note;
    note.id = QUuid::createUuid();
    note.title = title;
    note.content = content;
    note.createdAt = at;
    note.modifiedAt = at;
    note.wordCount = int(content.count(u' '));
    return note;
}

// 2,000 notes of a few hundred words with a couple of tags each, then the
// large notes, newest, so that the list shows them first.
QList<QUuid> fillStore(SqliteConnection &db, const QList<QPair<QString, QString>> &large)
{
    const QStringList words = madeUpWords();
    QRandomGenerator random(42);
    const QStringList tagPaths = {"projekt", "projekt/alfa", "dom", "praca", "książki"};
    const QDateTime start = QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
    SqliteTransaction transaction(db);
    QList<QUuid> tagIDs;
    for (const QString &path : tagPaths)
        tagIDs.append(TagEntity::findOrCreate(db, path).id);
    for (int i = 0; i < 2000; ++i) {
        const int tag = int(random.bounded(qsizetype(tagPaths.size())));
        const NoteEntity note = newNote(
            QStringLiteral("Notatka %1").arg(i),
            QStringLiteral("# Notatka %1\n\n%2\n\n#%3\n")
                .arg(i)
                .arg(sentence(words, random, 150 + int(random.bounded(300))), tagPaths[tag]),
            start.addSecs(i * 60));
        note.insert(db);
        NoteEntity::setTagIDs(db, note.id, {tagIDs[tag]});
    }
    QList<QUuid> ids;
    for (int i = 0; i < large.size(); ++i) {
        const NoteEntity note = newNote(large[i].first, large[i].second, start.addYears(1 + i));
        note.insert(db);
        ids.append(note.id);
    }
    transaction.commit();
    return ids;
}

void typeLetter(QWidget *view)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(view, &press);
    QApplication::sendEvent(view, &release);
}

} // namespace

int main(int argc, char **argv)
{
    PageSchemeHandler::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 4;

    QTemporaryDir dir;
    const QList<QPair<QString, QString>> large = {
        {QStringLiteral("prose 4.9 MB"), prose(4'900'000)},
        {QStringLiteral("100,000 tags"), manyTags(100'000)},
    };
    bench::AppPaths paths{dir.filePath(QStringLiteral("qelFolian.sqlite")),
                          dir.filePath(QStringLiteral("settings.ini")),
                          dir.filePath(QStringLiteral("Themes")),
                          dir.filePath(QStringLiteral("export.pdf"))};
    QList<QUuid> ids;
    {
        PersistenceController filling(paths.store);
        ids = fillStore(filling.viewContext(), large);
    }
    bench::AppWiring wiring(paths);
    wiring.window.resize(1200, 800);
    wiring.start();
    GapProbe probe;
    settle(2000);
    for (int n = 0; n < ids.size(); ++n) {
        wiring.appState.setSelectedNoteID(ids[n]);
        settle(4000);
        // The editor's text view exists once a note is open.
        MarkdownTextView *view = nullptr;
        for (MarkdownTextView *shown : wiring.editorView->findChildren<MarkdownTextView *>())
            if (shown->isVisible())
                view = shown;
        if (!view) {
            std::fprintf(stderr, "bench_largesave: no text view shown\n");
            return 1;
        }
        view->setFocus();
        QTextCursor cursor = view->textCursor();
        cursor.setPosition(int(large[n].second.size() / 2));
        view->setTextCursor(cursor);
        settle(500);
        // The preview should take each body in place: a whole-page load or a
        // body left unread would mean the figures measure another route.
        WebEnginePreview *preview = nullptr;
        for (WebEnginePreview *shown : wiring.editorView->findChildren<WebEnginePreview *>())
            if (shown->isVisible())
                preview = shown;
        int wholeLoads = 0;
        if (preview)
            QObject::connect(preview->page(), &QWebEnginePage::loadStarted,
                             [&wholeLoads] { ++wholeLoads; });
        double worstWall = 0;
        double cpuOfWorst = 0;
        double worstCpu = 0;
        for (int round = 0; round < rounds; ++round) {
            typeLetter(view);
            probe.reset();
            settle(3000);
            std::printf("%-14s save %d: longest gap wall %7.1f ms (thread cpu in it %7.1f ms), "
                        "longest thread cpu between ticks %7.1f ms, load %s\n",
                        qPrintable(large[n].first), round + 1, probe.worstWall(),
                        probe.cpuOfWorstWall(), probe.worstCpu(), loadAverage().c_str());
            std::fflush(stdout);
            if (probe.worstWall() > worstWall) {
                worstWall = probe.worstWall();
                cpuOfWorst = probe.cpuOfWorstWall();
            }
            worstCpu = std::max(worstCpu, probe.worstCpu());
        }
        std::printf("%-14s worst of %d saves: wall %7.1f ms (thread cpu in it %7.1f ms), "
                    "thread cpu %7.1f ms\n",
                    qPrintable(large[n].first), rounds, worstWall, cpuOfWorst, worstCpu);
        if (preview) {
            const bool unread = PageSchemeHandler::forProfile(preview->page()->profile())
                                    ->holdsBody(preview->bodyUrl());
            std::printf("%-14s preview: %d whole-page loads while typing, last body %s\n",
                        qPrintable(large[n].first), wholeLoads, unread ? "unread" : "read");
        }
        std::fflush(stdout);
    }
    return 0;
}
