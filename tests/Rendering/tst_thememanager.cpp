/*
 * Tests ThemeManager against a fresh TemporaryThemes user for each test. That user supplies the
 * themes folder, the settings, the desktop's dark preference and a makeManager factory. Files are
 * put into the folder before a manager is made, and the new manager lists them after the three
 * built-ins. The current theme comes from the stored selected id when that id names a listed
 * theme; otherwise it is chosen by the dark preference without storing anything. The tests cover
 * restoring a choice, which files are loaded, deleting, importing, and writes that must not damage
 * an existing file. They also check the generated CSS line by line: its line count stays fixed at
 * 84, and bad colours or fonts are replaced by built-in values.
 */
#include "Base/Settings.h"
#include "Rendering/ThemeManager.h"
#include "Support/TemporaryThemes.h"
#include "Support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

namespace {

// Keeps list order, so comparisons also check that built-ins come first as light, dark, sepia.
QStringList namesOf(const QList<Theme> &themes)
{
    QStringList names;
    for (const Theme &t : themes)
        names << t.name;
    return names;
}

// A sepia copy with a fresh id, the built-in flag cleared and its own accent, so it never equals
// sepia itself.
Theme userTheme(const QString &name)
{
    Theme theme = Theme::sepia();
    theme.id = QUuid::createUuid();
    theme.name = name;
    theme.isBuiltIn = false;
    theme.colors.accent = QStringLiteral("#123456");
    return theme;
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Checks that the whole buffer was written, not only a part of it.
    QCOMPARE(file.write(data), data.size());
}

QStringList cssLines(const Theme &theme)
{
    // Tests index fixed lines of this list, so they rely on each CSS declaration keeping its line.
    return ThemeManager::css(theme).split(QLatin1Char('\n'));
}

} // namespace

// Each test gets a fresh folder and settings file, like a fresh user.
class TestThemeManager : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TemporaryThemes> m_user;
    // Not owned: it points into m_user and becomes stale once init replaces m_user.
    Settings *m_settings = nullptr;

    QString themesDir() const { return m_user->themesDirectory(); }
    std::unique_ptr<ThemeManager> makeManager() { return m_user->makeManager(); }

    void putTheme(const Theme &theme, const QString &fileName)
    {
        // The folder may not exist yet, because until a manager has been made nothing has created
        // it.
        QDir().mkpath(themesDir());
        writeFile(QDir(themesDir()).filePath(fileName), theme.toFileData());
    }

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void init()
    {
        m_user = std::make_unique<TemporaryThemes>();
        QVERIFY(m_user->isValid());
        m_settings = &m_user->settings();
    }

    void firstLaunchFollowsTheAppearance_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark desktop") << true;
        QTest::newRow("light desktop") << false;
    }

    void firstLaunchFollowsTheAppearance()
    {
        QFETCH(bool, dark);
        m_user->setPrefersDark(dark);
        const auto manager = makeManager();
        // Making the manager creates the themes folder.
        QVERIFY(QFileInfo(themesDir()).isDir());
        QCOMPARE(manager->currentTheme(), dark ? Theme::dark() : Theme::light());
        QCOMPARE(namesOf(manager->availableThemes()),
                 (QStringList{"Folian Light", "Folian Dark", "Folian Sepia"}));
        // An automatic pick is not a choice: the next start asks the desktop again.
        QVERIFY(!m_settings->contains(Settings::selectedThemeIDKey));
        m_user->setPrefersDark(!dark);
        QCOMPARE(makeManager()->currentTheme(), dark ? Theme::light() : Theme::dark());
    }

    void chosenThemesAreRestored_data()
    {
        QTest::addColumn<bool>("builtIn");
        QTest::newRow("user theme") << false;
        QTest::newRow("built-in theme") << true;
    }

    // The first manager is destroyed at the end of its block. The dark preference is then set so
    // that a restored choice, even light sepia, must win over the desktop's preference.
    void chosenThemesAreRestored()
    {
        QFETCH(bool, builtIn);
        const Theme mine = userTheme(QStringLiteral("Mine"));
        putTheme(mine, QStringLiteral("mine.qeltheme"));
        const Theme chosen = builtIn ? Theme::sepia() : mine;
        {
            const auto manager = makeManager();
            manager->selectTheme(chosen);
            QCOMPARE(m_settings->selectedThemeID(), chosen.idString());
        }
        m_user->setPrefersDark(true);
        QCOMPARE(makeManager()->currentTheme(), chosen);
    }

    void unknownStoredChoiceFallsBack_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("not a UUID") << "sepia";
        QTest::newRow("unknown theme") << QUuid::createUuid().toString(QUuid::WithoutBraces);
    }

    // A stored value that is not a UUID, or that names no theme, is ignored, and the dark
    // preference picks the dark built-in.
    void unknownStoredChoiceFallsBack()
    {
        QFETCH(QString, stored);
        m_settings->setSelectedThemeID(stored);
        m_user->setPrefersDark(true);
        QCOMPARE(makeManager()->currentTheme(), Theme::dark());
    }

    // Only .qeltheme and lower-case .json files are loaded; ".JSON" and ".txt" are skipped. A
    // truncated file, a file missing "colors.cursor" and a folder with a theme suffix are skipped
    // silently, and making the manager does not throw.
    void loadsOnlyReadableThemeFiles()
    {
        putTheme(userTheme("From qeltheme"), "b.qeltheme");
        putTheme(userTheme("From json"), "a.json");
        putTheme(userTheme("Upper case suffix"), "Solarized.JSON");
        putTheme(userTheme("Other suffix"), "c.txt");
        writeFile(QDir(themesDir()).filePath("broken.qeltheme"), "{\"name\": \"half");
        QJsonObject noCursor =
            QJsonDocument::fromJson(userTheme("No cursor").toFileData()).object();
        QJsonObject colors = noCursor.value("colors").toObject();
        colors.remove("cursor");
        noCursor.insert("colors", colors);
        writeFile(QDir(themesDir()).filePath("d.qeltheme"), QJsonDocument(noCursor).toJson());
        QDir().mkpath(QDir(themesDir()).filePath("folder.qeltheme"));

        const auto manager = makeManager();
        QCOMPARE(namesOf(manager->availableThemes()),
                 (QStringList{"Folian Light", "Folian Dark", "Folian Sepia", "From json",
                              "From qeltheme"}));
    }

    // Files that are not small regular files are neither loaded nor
    // imported, and reading them never blocks: a FIFO with no writer, a
    // device that never ends, links to either, a file far too large.
    void onlySmallRegularFilesAreRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to a FIFO") << "link to fifo";
        QTest::newRow("link to an endless device") << "link to device";
        QTest::newRow("theme past the size bound") << "large";
    }

    // The FIFO is made in the user's folder outside the themes folder and is then moved or linked
    // in. The large file is a valid theme padded with 1 MiB of spaces, so only its size keeps it
    // out. Importing each kind must throw and leave four themes.
    void onlySmallRegularFilesAreRead()
    {
        QFETCH(QString, kind);
        putTheme(userTheme("Good"), "good.qeltheme");
        const QString path = QDir(themesDir()).filePath("hostile.qeltheme");
        const QString fifo = QDir(m_user->folder()).filePath("fifo");
        if (kind.endsWith("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        if (kind == "fifo")
            QVERIFY(QFile::rename(fifo, path));
        else if (kind == "link to fifo")
            QVERIFY(QFile::link(fifo, path));
        else if (kind == "link to device")
            QVERIFY(QFile::link("/dev/zero", path));
        else
            writeFile(path, userTheme("Large").toFileData() + QByteArray(1024 * 1024, ' '));

        const auto manager = makeManager();
        QCOMPARE(namesOf(manager->availableThemes()),
                 (QStringList{"Folian Light", "Folian Dark", "Folian Sepia", "Good"}));
        QVERIFY_THROWS_EXCEPTION(ThemeFileError, manager->importTheme(path));
        QCOMPARE(manager->availableThemes().size(), 4);
    }

    void unlistableFolderLeavesBuiltIns()
    {
        // The folder's place is taken by a file: it can be neither made nor listed.
        QDir().mkpath(m_user->folder());
        // The parent is made first so that a plain file can take the themes folder's path. Only
        // the three built-ins are listed, and light is current.
        writeFile(themesDir(), "not a folder");
        const auto manager = makeManager();
        QCOMPARE(manager->availableThemes().size(), 3);
        QCOMPARE(manager->currentTheme(), Theme::light());
    }

    // Setting an equal theme emits nothing; an edited one emits once. Reloading an unchanged
    // folder emits no availableThemesChanged.
    void currentThemeSignalsOnlyRealChanges()
    {
        const auto manager = makeManager();
        QSignalSpy spy(manager.get(), &ThemeManager::currentThemeChanged);
        manager->setCurrentTheme(Theme::light());
        QCOMPARE(spy.count(), 0);
        Theme edited = Theme::light();
        edited.colors.link = QStringLiteral("#007aff");
        manager->setCurrentTheme(edited);
        QCOMPARE(spy.count(), 1);

        QSignalSpy listSpy(manager.get(), &ThemeManager::availableThemesChanged);
        manager->loadThemes();
        QCOMPARE(listSpy.count(), 0);
    }

    void deletingTheCurrentTheme()
    {
        const Theme mine = userTheme("My Theme");
        putTheme(mine, "my-theme.qeltheme");
        const auto manager = makeManager();
        manager->selectTheme(mine);
        m_user->setPrefersDark(true);

        // Deleting the current theme removes its file and the stored choice, and light becomes
        // current even though dark is now preferred.
        manager->deleteTheme(mine);
        QVERIFY(!QFile::exists(QDir(themesDir()).filePath("my-theme.qeltheme")));
        QCOMPARE(manager->availableThemes().size(), 3);
        QCOMPARE(manager->currentTheme(), Theme::light());
        QVERIFY(!m_settings->contains(Settings::selectedThemeIDKey));
    }

    // The file is found from where the theme was loaded, "hand-made.json", not from the file name
    // its shown name would give. The other theme's file and the current selection are left alone.
    void deletingRemovesTheFileTheThemeCameFrom()
    {
        const Theme renamed = userTheme("Shown Name");
        putTheme(renamed, "hand-made.json");
        const Theme other = userTheme("Other");
        putTheme(other, "other.qeltheme");
        const auto manager = makeManager();
        manager->selectTheme(other);

        manager->deleteTheme(renamed);
        QVERIFY(!QFile::exists(QDir(themesDir()).filePath("hand-made.json")));
        QVERIFY(QFile::exists(QDir(themesDir()).filePath("other.qeltheme")));
        QCOMPARE(namesOf(manager->availableThemes()).last(), QStringLiteral("Other"));
        QCOMPARE(manager->currentTheme(), other);
    }

    // Deleting does nothing for a built-in, nor for a folder theme whose file sets isBuiltIn; its
    // file stays, and dark stays current.
    void builtInsAreNotDeleted()
    {
        Theme flagged = userTheme("Flagged");
        flagged.isBuiltIn = true; // placed in the folder by hand
        putTheme(flagged, "flagged.qeltheme");
        const auto manager = makeManager();
        manager->selectTheme(Theme::dark());
        manager->deleteTheme(Theme::dark());
        manager->deleteTheme(flagged);
        QCOMPARE(manager->availableThemes().size(), 4);
        QVERIFY(QFile::exists(QDir(themesDir()).filePath("flagged.qeltheme")));
        QCOMPARE(manager->currentTheme(), Theme::dark());
    }

    void importingTheme()
    {
        const auto manager = makeManager();
        Theme shared = userTheme("Nocny Motyw");
        shared.isBuiltIn = true;
        const QString source = QDir(m_user->folder()).filePath("shared.qeltheme");
        writeFile(source, shared.toFileData());

        // Importing clears the built-in flag, keeps the id and writes the theme to fileName(name)
        // in the themes folder. It is appended last and the current theme is left as it was.
        const Theme imported = manager->importTheme(source);
        QVERIFY(!imported.isBuiltIn);
        QCOMPARE(imported.id, shared.id);
        const QString target = QDir(themesDir()).filePath("nocny-motyw.qeltheme");
        QFile written(target);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(Theme::fromFileData(written.readAll()), imported);
        QCOMPARE(manager->availableThemes().last(), imported);
        QCOMPARE(manager->currentTheme(), Theme::light());

        // The same file again replaces the theme rather than doubling it.
        QCOMPARE(manager->importTheme(source).id, shared.id);
        QCOMPARE(manager->availableThemes().size(), 4);
    }

    // An id already used by a user theme or by a built-in is replaced with a fresh one on import,
    // so every listed id stays unique.
    void importingATakenIdentifierGivesAFreshOne()
    {
        const Theme existing = userTheme("Existing");
        putTheme(existing, "existing.qeltheme");
        const auto manager = makeManager();

        Theme copy = existing;
        copy.name = QStringLiteral("Copy Of Existing");
        const QString source = QDir(m_user->folder()).filePath("copy.json");
        writeFile(source, copy.toFileData());
        const Theme imported = manager->importTheme(source);
        QVERIFY(imported.id != existing.id);

        Theme builtInCopy = Theme::dark();
        builtInCopy.name = QStringLiteral("Dark Copy");
        writeFile(source, builtInCopy.toFileData());
        QVERIFY(manager->importTheme(source).id != Theme::dark().id);

        QSet<QUuid> ids;
        for (const Theme &t : manager->availableThemes())
            ids.insert(t.id);
        QCOMPARE(ids.size(), manager->availableThemes().size());
    }

    void failedImportChangesNothing()
    {
        const auto manager = makeManager();
        QJsonObject root = QJsonDocument::fromJson(userTheme("Broken").toFileData()).object();
        // "Dark" is refused because appearance words must be lower case. A path that does not
        // exist also throws ThemeFileError. Neither failure emits a signal or leaves a file in the
        // folder.
        root.insert("appearance", "Dark");
        const QString source = QDir(m_user->folder()).filePath("broken.qeltheme");
        writeFile(source, QJsonDocument(root).toJson());

        QSignalSpy spy(manager.get(), &ThemeManager::availableThemesChanged);
        QVERIFY_THROWS_EXCEPTION(ThemeFileError, manager->importTheme(source));
        QVERIFY_THROWS_EXCEPTION(ThemeFileError,
                                 manager->importTheme(QDir(m_user->folder()).filePath("missing")));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(QDir(themesDir()).entryList(QDir::Files).size(), 0);
    }

    // A write that fails, whether from a non-finite number or from a directory that does not
    // exist, throws and leaves the earlier file byte for byte as it was.
    void failedWriteKeepsTheOldFile()
    {
        const auto manager = makeManager();
        const Theme theme = userTheme("Keep");
        manager->writeTheme(theme);
        const QString path = manager->filePathFor(theme);
        QFile before(path);
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray original = before.readAll();

        Theme broken = theme;
        broken.typography.baseFontSize = qInf();
        QVERIFY_THROWS_EXCEPTION(ThemeFileError, manager->writeTheme(broken));
        QVERIFY_THROWS_EXCEPTION(
            ThemeFileError,
            ThemeManager::writeThemeFile(theme, QDir(m_user->folder()).filePath("no/such/dir/x")));
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), original);
    }

    void cssOfTheLightTheme()
    {
        QFile golden(TestEnvironment::fixturePath(QStringLiteral("themes/light.css")));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        QCOMPARE(ThemeManager::css(Theme::light()), QString::fromUtf8(golden.readAll()));
    }

    void cssNumbers_data()
    {
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("lineHeight");
        QTest::addColumn<QString>("sizeLine");
        QTest::addColumn<QString>("lineHeightLine");
        QTest::newRow("built-in") << 15.0 << 1.6 << "    font-size: 15px;"
                                  << "    line-height: 1.6;";
        QTest::newRow("fractions") << 15.9 << 15.9 << "    font-size: 15px;"
                                   << "    line-height: 15.9;";
        QTest::newRow("negative") << -2.5 << -2.5 << "    font-size: -2px;"
                                  << "    line-height: -2.5;";
        QTest::newRow("whole") << 24.0 << 2.0 << "    font-size: 24px;"
                               << "    line-height: 2.0;";
        QTest::newRow("long fraction") << 10.0 << 1.7000000000000002 << "    font-size: 10px;"
                                       << "    line-height: 1.7000000000000002;";
        QTest::newRow("too large") << 1e300 << 1e25 << "    font-size: 15px;"
                                   << "    line-height: 10000000000000000000000000.0;";
    }

    void cssNumbers()
    {
        QFETCH(double, size);
        QFETCH(double, lineHeight);
        Theme theme = Theme::light();
        theme.typography.baseFontSize = size;
        theme.typography.lineHeight = lineHeight;
        const QStringList lines = cssLines(theme);
        QCOMPARE(lines.size(), 84);
        QTEST(lines.at(14), "sizeLine");
        QTEST(lines.at(15), "lineHeightLine");
    }

    // Colours that are not six- or eight-digit hex take the built-in value for the theme's
    // appearance, so "white" in dark gives #FFFFFF and "#FFF" gives the light link colour. Eight
    // digits are kept as written. Font names containing an apostrophe, "<" or a line break take
    // the built-in family; other non-ASCII names are kept.
    void cssKeepsMarkupOut_data()
    {
        QTest::addColumn<Theme>("theme");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("expected");

        Theme closesStyle = Theme::light();
        closesStyle.colors.background = QStringLiteral("red;}</style><script>alert(1)</script>");
        QTest::newRow("colour closing the style") << closesStyle << 1 << "    --bg: #FFFFFF;";

        Theme named = Theme::dark();
        named.colors.heading = QStringLiteral("white");
        QTest::newRow("colour name, dark fallback") << named << 23 << "    color: #FFFFFF;";

        Theme shortHex = Theme::light();
        shortHex.colors.link = QStringLiteral("#FFF");
        QTest::newRow("three digits")
            << shortHex << 32 << "a { color: #007AFF; text-decoration: none; }";

        Theme alpha = Theme::light();
        alpha.colors.selection = QStringLiteral("#abcdef80");
        QTest::newRow("eight digits kept") << alpha << 82 << "    background-color: #abcdef80;";

        Theme apostrophe = Theme::light();
        apostrophe.typography.fontFamily = QStringLiteral("Comic'; } body { display:none");
        QTest::newRow("apostrophe in font")
            << apostrophe << 13
            << "    font-family: 'SF Pro Text', -apple-system, BlinkMacSystemFont, sans-serif;";

        Theme tag = Theme::light();
        tag.typography.monoFontFamily = QStringLiteral("Mono</style>");
        QTest::newRow("tag in mono font")
            << tag << 35 << "    font-family: 'SF Mono', 'SF Mono', Menlo, monospace;";

        Theme newline = Theme::light();
        newline.typography.fontFamily = QStringLiteral("Two\nLines");
        QTest::newRow("line break in font")
            << newline << 13
            << "    font-family: 'SF Pro Text', -apple-system, BlinkMacSystemFont, sans-serif;";

        Theme polish = Theme::light();
        polish.typography.fontFamily = QStringLiteral("Łódź Sans");
        QTest::newRow("ordinary font kept")
            << polish << 13
            << "    font-family: 'Łódź Sans', -apple-system, BlinkMacSystemFont, sans-serif;";
    }

    void cssKeepsMarkupOut()
    {
        QFETCH(Theme, theme);
        QFETCH(int, line);
        const QStringList lines = cssLines(theme);
        QCOMPARE(lines.size(), 84);
        QTEST(lines.at(line), "expected");
        // Whatever the row, no "<" may reach the generated CSS.
        QVERIFY(!ThemeManager::css(theme).contains(QLatin1Char('<')));
    }
};

QTEST_GUILESS_MAIN(TestThemeManager)
#include "tst_thememanager.moc"
