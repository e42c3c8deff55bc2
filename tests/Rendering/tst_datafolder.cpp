/*
 * Checks the permissions of the data folder after its first use. When the theme manager, the
 * persistence controller or the store lock creates the folder, it must end up at 0700. A folder
 * that already exists at 0755 must keep 0755. Each data row carries that first use as a callable,
 * and the test function clears the folder, may recreate it with a given mode, runs the callable
 * and reads the mode back with stat.
 */
#include "Base/DataFolder.h"
#include "Rendering/ThemeManager.h"
#include "Store/Model/Schema/PersistenceController.h"
#include "Store/Model/Schema/StoreLock.h"
#include "Support/TemporarySettings.h"
#include "Support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <functional>

// QTest::addColumn and QFETCH can only hold types known to the meta-type system, so the callable
// column needs this declaration.
Q_DECLARE_METATYPE(std::function<void()>)

namespace {

// Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
// bits, so a private folder reads as exactly 0700. A folder that stat cannot find yields 0, which
// never equals an expected mode here.
mode_t folderMode(const QString &path)
{
    struct stat folder;
    return ::stat(QFile::encodeName(path).constData(), &folder) == 0 ? folder.st_mode & 07777
                                                                     : mode_t(0);
}

} // namespace

// The data folder holds the notes: whichever part of the program makes it
// first makes it readable by its owner only, and a folder the user already
// has keeps the permissions it has.
class DataFolderTest : public QObject
{
    Q_OBJECT

    // A home of its own: other tests use the shared test home's data
    // folder meanwhile, and this one removes it.
    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("HOME", QFile::encodeName(m_home.path()));
        TestEnvironment::isolateStandardPaths();
        // Confirms the data folder now resolves inside the temporary home, so the recursive
        // removals below never reach the shared test home.
        QVERIFY(DataFolder::path().startsWith(m_home.path()));
    }

    void theFirstPartToNeedItMakesItPrivate_data()
    {
        QTest::addColumn<std::function<void()>>("firstUse");
        QTest::addColumn<mode_t>("existingMode");
        QTest::addColumn<mode_t>("expectedMode");
        const std::function<void()> themes = [] {
            TemporarySettings settings;
            ThemeManager manager(ThemeManager::defaultThemesDirectory(), settings.settings(),
                                 [] { return false; });
            QVERIFY(QDir(DataFolder::path() + QStringLiteral("/Themes")).exists());
        };
        const std::function<void()> store = [] {
            PersistenceController controller(PersistenceController::defaultStorePath());
        };
        const std::function<void()> lock = [] {
            StoreLock storeLock(PersistenceController::defaultStorePath());
            QCOMPARE(storeLock.tryLock(), StoreLock::State::held);
        };
        // Zero means no folder exists before the first use.
        const mode_t none = 0;
        QTest::newRow("the themes") << themes << none << mode_t(0700);
        QTest::newRow("the store") << store << none << mode_t(0700);
        QTest::newRow("the lock") << lock << none << mode_t(0700);
        QTest::newRow("an existing open folder, then the themes")
            << themes << mode_t(0755) << mode_t(0755);
        QTest::newRow("an existing open folder, then the store")
            << store << mode_t(0755) << mode_t(0755);
    }

    void theFirstPartToNeedItMakesItPrivate()
    {
        QFETCH(std::function<void()>, firstUse);
        QFETCH(mode_t, existingMode);
        QFETCH(mode_t, expectedMode);
        const QString folder = DataFolder::path();
        QVERIFY(!folder.isEmpty());
        QDir(folder).removeRecursively();
        if (existingMode != 0) {
            QVERIFY(QDir().mkpath(folder));
            // mkpath's permissions depend on the process umask, so the mode is set explicitly to
            // give the row a known starting point.
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), existingMode), 0);
        }
        firstUse();
        QCOMPARE(folderMode(folder), expectedMode);
        // Removed again so the next row, and any later test, starts without the folder.
        QDir(folder).removeRecursively();
    }
};

QTEST_GUILESS_MAIN(DataFolderTest)
#include "tst_datafolder.moc"
