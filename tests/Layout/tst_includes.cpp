// Walks every source file under src/ and checks that its project includes
// follow the layers written at the top of src/CMakeLists.txt: a folder
// includes only itself and the folders below it, side-by-side subsystems
// never include each other, and only Views/ folders (and main.cpp) include
// widget code.

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Each folder with the folders it may include besides itself.
const QHash<QString, QStringList> &allowedBelow()
{
    // Built once by an immediately called lambda. Each layer's list is the one below plus that
    // layer, so "State" may include Platform, Base and Store.
    static const QHash<QString, QStringList> table = [] {
        const QStringList ground = {QStringLiteral("Platform")};
        const QStringList base = ground + QStringList{QStringLiteral("Base")};
        const QStringList store = base + QStringList{QStringLiteral("Store")};
        const QStringList state = store + QStringList{QStringLiteral("State")};
        const QStringList rendering = state + QStringList{QStringLiteral("Rendering")};
        const QStringList preview = rendering + QStringList{QStringLiteral("Preview")};
        // All four subsystems get the Preview list, which names none of them, so one subsystem
        // including another is refused. Only App adds them.
        const QStringList subsystems = {QStringLiteral("Editor"), QStringLiteral("Library"),
                                        QStringLiteral("Export"), QStringLiteral("Assistant")};
        QHash<QString, QStringList> t;
        // Platform may include nothing but itself.
        t.insert(QStringLiteral("Platform"), {});
        t.insert(QStringLiteral("Base"), ground);
        t.insert(QStringLiteral("Store"), base);
        t.insert(QStringLiteral("State"), store);
        t.insert(QStringLiteral("Rendering"), state);
        t.insert(QStringLiteral("Preview"), rendering);
        for (const QString &subsystem : subsystems)
            t.insert(subsystem, preview);
        t.insert(QStringLiteral("App"), preview + subsystems);
        return t;
    }();
    return table;
}

// One refused include, kept so that every violation can be reported at once.
struct Violation
{
    QString file;
    QString include;
    QString reason;
};

// The verdict on one include of a file under src/, or an empty reason.
QString judge(const QString &file, const QString &include)
{
    // The layer is the first path segment. For "main.cpp" that segment is "main.cpp" itself, which
    // is not in the table.
    const QString fromFolder = file.section(QLatin1Char('/'), 0, 0);
    const QString toFolder = include.section(QLatin1Char('/'), 0, 0);
    // A file in a Views folder at any depth counts as widget code, and so does main.cpp at the
    // root.
    const bool fromViews =
        file.contains(QLatin1String("/Views/")) || file == QLatin1String("main.cpp");
    const bool toViews = include.contains(QLatin1String("/Views/"));
    // This is checked before the folder rules. So "Preview/PreviewPage.cpp" including
    // "Preview/Views/PreviewView.h" is refused, even though both are in Preview.
    if (toViews && !fromViews)
        return QStringLiteral("logic code includes widget code");
    // Past the widget rule, main.cpp is exempt from the layers, since its folder is not in the
    // table.
    if (file == QLatin1String("main.cpp"))
        return {};
    if (!allowedBelow().contains(fromFolder))
        return QStringLiteral("file in a folder that is not a layer");
    if (!allowedBelow().contains(toFolder))
        return QStringLiteral("include of a folder that is not a layer");
    if (toFolder == fromFolder)
        return {};
    // Views files obey the layers too. "Base/Views/ScaledFont.cpp" passes the widget rule, but
    // Base's list lacks App, so it is refused.
    if (!allowedBelow().value(fromFolder).contains(toFolder))
        return QStringLiteral("include runs up or across the layers");
    return {};
}

} // namespace

class TestIncludes : public QObject
{
    Q_OBJECT

private slots:
    void judgement_data();
    void judgement();
    void sourceTreeFollowsTheLayers();
};

void TestIncludes::judgement_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("include");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("same folder") << "Store/Model/Note.cpp"
                                 << "Store/Text/NoteText.h" << true;
    QTest::newRow("down one layer") << "State/AppState.h"
                                    << "Store/Model/Note.h" << true;
    QTest::newRow("down to the ground") << "Rendering/Theme.cpp"
                                        << "Platform/StrictUtf8.h" << true;
    QTest::newRow("up a layer") << "Store/Model/Note.cpp"
                                << "State/AppState.h" << false;
    QTest::newRow("rendering up to preview") << "Rendering/Theme.cpp"
                                             << "Preview/PreviewPage.h" << false;
    QTest::newRow("across subsystems") << "Library/NoteList.cpp"
                                       << "Editor/EditorViewModel.h" << false;
    QTest::newRow("app takes any subsystem") << "App/AppCommands.cpp"
                                             << "Editor/EditorViewModel.h" << true;
    QTest::newRow("logic includes views") << "Preview/PreviewPage.cpp"
                                          << "Preview/Views/PreviewView.h" << false;
    QTest::newRow("views include lower views") << "App/Views/MainWindow.cpp"
                                               << "Preview/Views/PreviewView.h" << true;
    QTest::newRow("views include higher views") << "Base/Views/ScaledFont.cpp"
                                                << "App/Views/MainWindow.h" << false;
    QTest::newRow("main includes the shell's views") << "main.cpp"
                                                     << "App/Views/MainWindow.h" << true;
    // Misc is not a layer, so the file is refused before its include is looked at.
    QTest::newRow("unknown folder") << "Misc/Thing.cpp"
                                    << "Store/Model/Note.h" << false;
}

void TestIncludes::judgement()
{
    QFETCH(QString, file);
    QFETCH(QString, include);
    QFETCH(bool, allowed);
    // An empty reason means allowed.
    QCOMPARE(judge(file, include).isEmpty(), allowed);
}

void TestIncludes::sourceTreeFollowsTheLayers()
{
    // judge expects paths relative to this root, whose first segment is the layer folder.
    const QString root = QStringLiteral(QF_SOURCE_DIR);
    // Only quoted includes match, so angle-bracket includes of Qt or the standard library are
    // never judged. MultilineOption lets ^ match at each line start.
    const QRegularExpression includeLine(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""),
                                         QRegularExpression::MultilineOption);
    QList<Violation> violations;
    int files = 0;
    // Walks every .cpp and .h file below the root, in all subfolders.
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        QFile source(path);
        // A file that cannot be opened stops the test, with its path as the message.
        QVERIFY2(source.open(QIODevice::ReadOnly), qPrintable(path));
        ++files;
        auto matches = includeLine.globalMatch(QString::fromUtf8(source.readAll()));
        while (matches.hasNext()) {
            const QString include = matches.next().captured(1);
            // Generated files (".moc", "ui_*.h") sit beside the source.
            if (!include.contains(QLatin1Char('/')))
                continue;
            const QString reason = judge(relative, include);
            if (!reason.isEmpty())
                violations.append({relative, include, reason});
        }
    }
    // A wrong root would find no files and no violations and pass. Requiring more than 50 files
    // catches that.
    QVERIFY2(files > 50, "the source tree was not found");
    QStringList report;
    for (const Violation &v : violations)
        report << QStringLiteral("%1 includes %2: %3").arg(v.file, v.include, v.reason);
    // All violations are listed in one failure, one line each, instead of stopping at the first.
    QVERIFY2(violations.isEmpty(), qPrintable(report.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestIncludes)
#include "tst_includes.moc"
