// qf-test-labels: gui webengine
#include "App/ThemeEditorViewModel.h"
#include "App/Views/ThemeCard.h"
#include "App/Views/ThemeEditorView.h"
#include "App/Views/ThemePickerView.h"
#include "Base/Settings.h"
#include "Platform/Views/PageSchemeHandler.h"
#include "Rendering/ThemeManager.h"
#include "Support/TemporaryThemes.h"
#include "Support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

QStringList cardNames(const ThemePickerView &picker)
{
    QStringList names;
    for (const ThemeCard *card : picker.cards())
        names << card->theme().name;
    return names;
}

// Returns a default-constructed Theme when the file cannot be opened, so a missing file fails the
// later comparison instead of crashing. Otherwise it parses the whole file content with
// Theme::fromFileData.
Theme readTheme(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return Theme::fromFileData(file.readAll());
}

// What a label, a message box or a tool tip shows of its text.
QString shownText(const QString &text, Qt::TextFormat format = Qt::AutoText)
{
    // Plain text, and auto text that Qt::mightBeRichText does not take for markup, is shown
    // unchanged. Anything else is rendered as HTML and only its plain text is returned, so a name
    // like "<b>x</b>" displayed as rich text would come back as "x" and fail a comparison with the
    // typed name.
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text)))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

} // namespace

// Each test function gets a fresh temporary themes folder from init, builds the manager and the
// picker over it through start, and cleanup destroys them again.
class TestThemePicker : public QObject
{
    Q_OBJECT

private:
    // Owns the temporary themes folder and settings for one test. It is replaced by the next init,
    // so it outlives the manager and picker built from it.
    std::unique_ptr<TemporaryThemes> m_user;
    std::unique_ptr<ThemeManager> m_manager;
    std::unique_ptr<ThemePickerView> m_picker;

    QString themesDir() const { return m_user->themesDirectory(); }
    Settings &settings() { return m_user->settings(); }

    // User themes are written into the folder before the manager is made, so the manager finds
    // them when it is built. Call this once per test, after init.
    void start(const QList<Theme> &userThemes = {})
    {
        QDir().mkpath(themesDir());
        for (const Theme &theme : userThemes)
            m_user->putTheme(theme);
        m_manager = m_user->makeManager();
        m_picker = std::make_unique<ThemePickerView>(*m_manager);
        m_picker->resize(480, 400);
        m_picker->show();
    }

    // Linear search by display name. If two cards share a name, the first one wins; if none
    // matches, it returns nullptr.
    ThemeCard *cardNamed(const QString &name) const
    {
        for (ThemeCard *card : m_picker->cards()) {
            if (card->theme().name == name)
                return card;
        }
        return nullptr;
    }

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void init()
    {
        m_user = std::make_unique<TemporaryThemes>();
        QVERIFY(m_user->isValid());
    }

    // The picker was constructed from the manager, so the picker is reset first. m_user stays
    // until the next init replaces it.
    void cleanup()
    {
        m_picker.reset();
        m_manager.reset();
    }

    // With no user themes, only the three built-in cards appear, in this fixed order. None of them
    // is deletable, and on fresh settings the light theme is the selected one.
    void builtInCards()
    {
        start();
        QCOMPARE(cardNames(*m_picker),
                 (QStringList{"Folian Light", "Folian Dark", "Folian Sepia"}));
        for (const ThemeCard *card : m_picker->cards()) {
            QVERIFY(!card->isDeletable());
            QVERIFY(!card->deleteAction());
            // For every card, isSelected must equal this comparison, so the light card is selected
            // and every other card is not.
            QCOMPARE(card->isSelected(), card->theme() == Theme::light());
        }
    }

    void clickingACardChoosesIt()
    {
        start();
        // One click must change three things: the manager's current theme, the identifier stored
        // in settings, and which card shows as selected.
        QTest::mouseClick(cardNamed("Folian Dark"), Qt::LeftButton);
        QCOMPARE(m_manager->currentTheme(), Theme::dark());
        QCOMPARE(settings().selectedThemeID(), Theme::dark().idString());
        QVERIFY(cardNamed("Folian Dark")->isSelected());
        QVERIFY(!cardNamed("Folian Light")->isSelected());

        // Clicking the current card stores the choice again.
        settings().remove(Settings::selectedThemeIDKey);
        // With the stored key removed, a click on the card that is already current must write the
        // key back. The choice is therefore not skipped just because the theme did not change.
        QTest::mouseClick(cardNamed("Folian Dark"), Qt::LeftButton);
        QCOMPARE(settings().selectedThemeID(), Theme::dark().idString());
    }

    // Each row names a fixture under themes/. An empty importedName means the import must fail
    // with an error containing errorPart. Otherwise the import must succeed under that name, even
    // for a file flagged built-in or one using a built-in theme's identifier.
    void importing_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("importedName");
        QTest::addColumn<QString>("errorPart");
        QTest::newRow("built-in flag cleared") << "nocny-flagged.qeltheme"
                                               << "Nocny Motyw"
                                               << "";
        QTest::newRow("taken identifier") << "builtin-id.json"
                                          << "Dark Copy"
                                          << "";
        QTest::newRow("missing colour") << "missing-cursor.qeltheme"
                                        << ""
                                        << "colors.cursor";
        QTest::newRow("capital appearance") << "capital-appearance.json"
                                            << ""
                                            << "appearance";
        QTest::newRow("no such file") << "absent.qeltheme"
                                      << ""
                                      << "absent.qeltheme";
    }

    void importing()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, importedName);
        QFETCH(QString, errorPart);
        start();
        const Theme before = m_manager->currentTheme();
        m_picker->importThemeFile(TestEnvironment::fixturePath("themes/" + fixture));

        // On failure the picker keeps exactly the three built-in cards and nothing is written to
        // the themes folder.
        if (importedName.isEmpty()) {
            QVERIFY2(m_picker->importError().contains(errorPart),
                     qPrintable(m_picker->importError()));
            QCOMPARE(m_picker->cards().size(), 3);
            QVERIFY(QDir(themesDir()).entryList(QDir::Files).isEmpty());
            return;
        }
        QCOMPARE(m_picker->importError(), QString());
        ThemeCard *card = cardNamed(importedName);
        QVERIFY(card);
        QVERIFY(card->isDeletable());
        QVERIFY(!card->isSelected());
        QCOMPARE(m_manager->currentTheme(), before);
        // The file at the path the manager gives for the card is read back. It must equal the
        // card's theme, with the built-in flag cleared even when the imported file had it set.
        const Theme written = readTheme(m_manager->filePathFor(card->theme()));
        QCOMPARE(written, card->theme());
        QVERIFY(!written.isBuiltIn);
        // Every card must carry a distinct id. This covers the row whose file reuses a built-in
        // theme's identifier.
        QSet<QUuid> ids;
        for (const ThemeCard *c : m_picker->cards())
            ids.insert(c->theme().id);
        QCOMPARE(ids.size(), m_picker->cards().size());
    }

    // A user theme that is current is deleted through its card's action. The confirmation callback
    // lets the test answer without a dialog.
    void deletingAsksFirst()
    {
        Theme mine = Theme::sepia();
        mine.id = QUuid::createUuid();
        mine.name = QStringLiteral("Mój Motyw");
        mine.isBuiltIn = false;
        start({mine});
        m_manager->selectTheme(mine);
        // The file name comes from the theme name, lowercased and with spaces turned to hyphens:
        // "Mój Motyw" becomes "mój-motyw.qeltheme".
        const QString file = QDir(themesDir()).filePath(QStringLiteral("mój-motyw.qeltheme"));
        QVERIFY(QFile::exists(file));

        QStringList asked;
        bool answer = false;
        m_picker->setDeleteConfirmation([&](const Theme &theme) {
            asked << theme.name;
            return answer;
        });
        // A "no" answer must leave both the file and the fourth card in place.
        cardNamed("Mój Motyw")->deleteAction()->trigger();
        QCOMPARE(asked, QStringList{"Mój Motyw"});
        QVERIFY(QFile::exists(file));
        QCOMPARE(m_picker->cards().size(), 4);

        answer = true;
        // A "yes" answer removes the file and the card. Because the deleted theme was current, the
        // light theme becomes current and selected.
        cardNamed("Mój Motyw")->deleteAction()->trigger();
        QVERIFY(!QFile::exists(file));
        QCOMPARE(cardNames(*m_picker),
                 (QStringList{"Folian Light", "Folian Dark", "Folian Sepia"}));
        QCOMPARE(m_manager->currentTheme(), Theme::light());
        QVERIFY(cardNamed("Folian Light")->isSelected());
    }

    // Names and paths come from the user and from files: markup in them is
    // shown as typed, never rendered.
    void userTextIsShownAsTyped()
    {
        Theme mine = Theme::sepia();
        mine.id = QUuid::createUuid();
        mine.name = QStringLiteral("<img src=\"x\"><b>Mój</b> & co");
        mine.isBuiltIn = false;
        start({mine});
        ThemeCard *card = cardNamed(mine.name);
        QVERIFY(card);
        QCOMPARE(shownText(card->toolTip()), mine.name);

        QString question;
        // The default confirmation is a modal message box, so trigger() only returns once the box
        // closes. The zero-delay timer runs inside the box's own event loop, reads its text as it
        // is shown, and presses Cancel.
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            question = shownText(box->text(), box->textFormat());
            box->button(QMessageBox::Cancel)->click();
        });
        card->deleteAction()->trigger();
        QVERIFY2(question.contains(mine.name), qPrintable(question));
        // Cancel keeps the card, so there are still four.
        QCOMPARE(m_picker->cards().size(), 4);

        // This path contains markup and does not exist. The error label must show the path
        // literally, whatever text format the label uses.
        const QString path =
            QDir(m_user->folder()).filePath(QStringLiteral("<b>absent</b>.qeltheme"));
        m_picker->importThemeFile(path);
        const auto *error = m_picker->findChild<QLabel *>(QStringLiteral("importError"));
        QVERIFY(error);
        QVERIFY2(shownText(error->text(), error->textFormat()).contains(path),
                 qPrintable(error->text()));
    }

    // Texts start in the default language. Setting the app language in settings must retranslate
    // the buttons and the existing delete actions. QTRY_COMPARE gives that change time to arrive
    // through the event loop.
    void textsFollowTheLanguage()
    {
        Theme mine = Theme::dark();
        mine.id = QUuid::createUuid();
        mine.name = QStringLiteral("Nocny");
        mine.isBuiltIn = false;
        start({mine});
        auto *importButton = m_picker->findChild<QPushButton *>("importThemeButton");
        auto *newButton = m_picker->findChild<QPushButton *>("newThemeButton");
        QCOMPARE(importButton->text(), QStringLiteral("Importuj motyw..."));
        QCOMPARE(newButton->text(), QStringLiteral("Nowy motyw"));
        QCOMPARE(cardNamed("Nocny")->deleteAction()->text(), QStringLiteral("Usuń"));

        settings().setAppLanguage(QStringLiteral("en"));
        QTRY_COMPARE(importButton->text(), QStringLiteral("Import Theme..."));
        QCOMPARE(newButton->text(), QStringLiteral("New Theme"));
        QCOMPARE(cardNamed("Nocny")->deleteAction()->text(), QStringLiteral("Delete"));
        // Built-in cards still get no delete action after the language changes.
        QVERIFY(!cardNamed("Folian Dark")->deleteAction());
    }

    // A new theme starts as a copy of the current light theme under a fresh id. Applying it
    // unchanged closes the editor and writes a file named after the theme. That theme becomes
    // current and the only selected card, while the built-in light card stays first.
    void newThemeSavedUnchanged()
    {
        start();
        QTest::mouseClick(m_picker->findChild<QPushButton *>("newThemeButton"), Qt::LeftButton);
        auto *editor = m_picker->findChild<ThemeEditorView *>();
        QVERIFY(editor);
        QVERIFY(editor->isVisible());
        const Theme started = editor->viewModel().theme();
        QVERIFY(editor->viewModel().isNew());
        QCOMPARE(started.name, QStringLiteral("Folian Light"));
        QVERIFY(started.id != Theme::light().id);

        // QPointer turns null once the editor object is deleted, so QTRY_VERIFY waits for deferred
        // deletion as well as closing.
        QPointer<ThemeEditorView> guard(editor);
        QTest::mouseClick(editor->findChild<QPushButton *>("applyButton"), Qt::LeftButton);
        QTRY_VERIFY(guard.isNull()); // closed and gone

        const Theme saved = readTheme(QDir(themesDir()).filePath("folian-light.qeltheme"));
        QCOMPARE(saved.id, started.id);
        QVERIFY(!saved.isBuiltIn);
        QCOMPARE(saved.colors, Theme::light().colors);
        QCOMPARE(m_picker->cards().size(), 4);
        QCOMPARE(m_manager->currentTheme(), saved);
        int selected = 0;
        for (const ThemeCard *card : m_picker->cards()) {
            if (card->isSelected()) {
                ++selected;
                QCOMPARE(card->theme().id, started.id);
            }
        }
        QCOMPARE(selected, 1);
        QCOMPARE(m_picker->cards().first()->theme(), Theme::light());
    }
};

int main(int argc, char *argv[])
{
    // Both calls come before QApplication is constructed. The OpenGL context-sharing attribute,
    // which Qt WebEngine needs, only takes effect if it is set before the application object
    // exists.
    PageSchemeHandler::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestThemePicker test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_themepicker.moc"
