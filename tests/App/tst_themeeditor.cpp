// qf-test-labels: gui webengine
#include "App/ThemeEditorViewModel.h"
#include "App/Views/ThemeEditorView.h"
#include "Base/Settings.h"
#include "Base/Views/Stepper.h"
#include "Platform/Views/AppearancePalette.h"
#include "Platform/Views/PageSchemeHandler.h"
#include "Preview/Views/PreviewView.h"
#include "Preview/Views/WebEnginePreview.h"
#include "Rendering/ThemeManager.h"
#include "Support/TemporaryThemes.h"
#include "Support/TestEnvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QtTest>

#include <memory>

namespace {

// Gives back a default Theme when the file cannot be opened, so a missing file makes the field
// comparisons that follow fail instead of crashing.
Theme readTheme(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return Theme::fromFileData(file.readAll());
}

// Only the id is replaced by a random one; every other field, the built-in flag among them, stays
// as Theme::light() has it.
Theme freshCopyOfLight()
{
    Theme theme = Theme::light();
    theme.id = QUuid::createUuid();
    return theme;
}

// Selecting and deleting first makes the typed text replace the old value instead of adding to it;
// keyClicks sends each character as a key event, so the field reacts as it would to typing.
void retype(QLineEdit *field, const QString &text)
{
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

} // namespace

// Each test gets a new temporary themes folder and a manager made from it in init; cleanup drops
// the manager, and the next init replaces the folder.
class TestThemeEditor : public QObject
{
    Q_OBJECT

private:
    // Temporary themes folder and settings, made fresh for each test.
    std::unique_ptr<TemporaryThemes> m_user;
    std::unique_ptr<ThemeManager> m_manager;

    QString themesDir() const { return m_user->themesDirectory(); }

    // The editor as the picker opens it, shown.
    std::unique_ptr<ThemeEditorView> openEditor(const Theme &theme = freshCopyOfLight())
    {
        // The editor shares m_manager, so what Apply saves shows up in the manager's theme list
        // and current theme.
        auto editor = std::make_unique<ThemeEditorView>(*m_manager, theme, true);
        editor->show();
        return editor;
    }

    // Looks a child up by object name; qFatal stops the whole run when the name is missing, so a
    // renamed control fails loudly instead of through a null pointer.
    template <typename T>
    static T *control(const ThemeEditorView &editor, const char *name)
    {
        T *found = editor.findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }

private slots:
    void initTestCase()
    {
        TestEnvironment::isolateStandardPaths();
        // The look the application sets up at start.
        AppearancePalette::apply(false);
    }

    // isValid is checked before the manager is made, so a folder that could not be created stops
    // the test early.
    void init()
    {
        m_user = std::make_unique<TemporaryThemes>();
        QVERIFY(m_user->isValid());
        m_manager = m_user->makeManager();
    }

    void cleanup() { m_manager.reset(); }

    void applyWritesSelectsAndCloses()
    {
        const Theme start = freshCopyOfLight();
        auto editor = openEditor(start);
        // The editor opens at a fixed 750 by 600.
        QCOMPARE(editor->size(), QSize(750, 600));
        QCOMPARE(control<QLineEdit>(*editor, "nameField")->text(), QStringLiteral("Folian Light"));

        retype(control<QLineEdit>(*editor, "nameField"), QStringLiteral("My Dark Theme"));
        auto *appearance = control<QComboBox>(*editor, "appearancePicker");
        appearance->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which Qt sends only for user choices, so it is
        // emitted by hand; index 1 is Dark, as the saved appearance shows.
        emit appearance->activated(1);
        retype(control<QLineEdit>(*editor, "colorField2"), QStringLiteral("#007AFF80"));
        QCOMPARE(editor->viewModel().theme().colors.accent, QStringLiteral("#007AFF80"));
        // The field reads #RRGGBBAA: 0x00, 0x7A, 0xFF and an alpha of 0x80, which is 128.
        QCOMPARE(editor->viewModel().wellColor(2), QColor(0x00, 0x7A, 0xFF, 0x80));

        QSignalSpy finished(editor.get(), &QDialog::finished);
        QTest::mouseClick(control<QPushButton>(*editor, "applyButton"), Qt::LeftButton);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
        QVERIFY(!editor->isVisible());

        // The file name comes from the edited name, so "My Dark Theme" is saved as
        // my-dark-theme.qeltheme.
        const Theme saved = readTheme(QDir(themesDir()).filePath("my-dark-theme.qeltheme"));
        QCOMPARE(saved.id, start.id);
        QCOMPARE(saved.name, QStringLiteral("My Dark Theme"));
        QCOMPARE(saved.appearance, Theme::Appearance::Dark);
        QCOMPARE(saved.colors.accent, QStringLiteral("#007AFF80"));
        // Colours that were not edited keep the light theme's values.
        QCOMPARE(saved.colors.background, Theme::light().colors.background);
        QVERIFY(!saved.isBuiltIn);
        QCOMPARE(m_manager->currentTheme(), saved);
        // The new theme is added at the end of the list and also becomes current.
        QCOMPARE(m_manager->availableThemes().last(), saved);
        QCOMPARE(m_user->settings().selectedThemeID(), start.idString());
    }

    void failedSaveKeepsTheEditorOpen()
    {
        // The Themes folder's place is taken by a file, so nothing can be
        // written there (a read-only folder does not stop root).
        QFile blocker(themesDir());
        // rmdir only succeeds on an empty folder, and the new temporary folder has no themes in it
        // yet.
        QVERIFY(QDir().rmdir(themesDir()));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        auto editor = openEditor();
        QSignalSpy finished(editor.get(), &QDialog::finished);
        QTest::mouseClick(control<QPushButton>(*editor, "applyButton"), Qt::LeftButton);
        auto *error = control<QLabel>(*editor, "errorMessage");
        QVERIFY(error->isVisible());
        QVERIFY(!error->text().isEmpty());
        QCOMPARE(error->text(), editor->viewModel().errorMessage());
        QCOMPARE(finished.count(), 0);
        QVERIFY(editor->isVisible());
        // After the failed save, the current theme and the settings are as they were before.
        QCOMPARE(m_manager->currentTheme(), Theme::light());
        QVERIFY(!m_user->settings().contains(Settings::selectedThemeIDKey));

        // A later export that works leaves the message where it is; the
        // exported file keeps the built-in flag as edited.
        QString proposed;
        const QString target = QDir(m_user->folder()).filePath(QStringLiteral("exported.qeltheme"));
        // The chooser stands in for the save dialog: it receives the proposed file name and
        // returns the path to write to.
        editor->setExportPathChooser([&](const QString &name) {
            proposed = name;
            return target;
        });
        QTest::mouseClick(control<QPushButton>(*editor, "exportButton"), Qt::LeftButton);
        // The proposed name is the theme's name plus the .qeltheme extension, spaces kept.
        QCOMPARE(proposed, QStringLiteral("Folian Light.qeltheme"));
        const Theme exported = readTheme(target);
        QCOMPARE(exported, editor->viewModel().theme());
        // The export keeps the built-in flag, while Apply writes the theme with the flag cleared.
        QVERIFY(exported.isBuiltIn);
        QVERIFY(error->isVisible());
        QVERIFY(editor->isVisible());
    }

    void failedExportIsShown()
    {
        auto editor = openEditor();
        editor->setExportPathChooser([&](const QString &) {
            // The parent folders do not exist, so the write fails and the error label is shown.
            return QDir(m_user->folder()).filePath(QStringLiteral("missing/folder/x.qeltheme"));
        });
        editor->exportTheme();
        QVERIFY(control<QLabel>(*editor, "errorMessage")->isVisible());
        QVERIFY(editor->isVisible());

        // A cancelled save dialog does nothing.
        auto quiet = openEditor();
        // An empty path is treated as a cancelled dialog, so no error message is set.
        quiet->setExportPathChooser([](const QString &) { return QString(); });
        quiet->exportTheme();
        QCOMPARE(quiet->viewModel().errorMessage(), QString());
    }

    void cancelWritesNothing()
    {
        auto editor = openEditor();
        retype(control<QLineEdit>(*editor, "nameField"), QStringLiteral("Scratch"));
        retype(control<QLineEdit>(*editor, "colorField0"), QStringLiteral("#000000"));
        control<Stepper>(*editor, "fontSizeStepper")->stepUp();
        QSignalSpy finished(editor.get(), &QDialog::finished);
        QTest::mouseClick(control<QPushButton>(*editor, "cancelButton"), Qt::LeftButton);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
        QVERIFY(QDir(themesDir()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        // Cancel leaves the three themes the manager started with.
        QCOMPARE(m_manager->availableThemes().size(), 3);
        QCOMPARE(m_manager->currentTheme(), Theme::light());
        QVERIFY(!m_user->settings().contains(Settings::selectedThemeIDKey));
    }

    // Font size begins at 15 and moves by one within 10 to 24. Line height stays within 1.0 and
    // 2.5. The stepper's text shows one decimal, but the CSS prints the full double, so
    // floating-point steps show up there as 1.7000000000000002.
    void steppers_data()
    {
        QTest::addColumn<QString>("stepper");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cssLine");
        QTest::newRow("size as given") << "fontSizeStepper" << 0 << "15px"
                                       << "    font-size: 15px;";
        QTest::newRow("size up") << "fontSizeStepper" << 1 << "16px"
                                 << "    font-size: 16px;";
        QTest::newRow("size stops at 24") << "fontSizeStepper" << 20 << "24px"
                                          << "    font-size: 24px;";
        QTest::newRow("size stops at 10") << "fontSizeStepper" << -20 << "10px"
                                          << "    font-size: 10px;";
        QTest::newRow("height up") << "lineHeightStepper" << 1 << "1.7"
                                   << "    line-height: 1.7000000000000002;";
        QTest::newRow("height stops at 2.5") << "lineHeightStepper" << 20 << "2.5"
                                             << "    line-height: 2.5;";
        QTest::newRow("height stops at 1.0") << "lineHeightStepper" << -20 << "1.0"
                                             << "    line-height: 1.0;";
    }

    // QTEST checks the stepper's text against the row's "text" column.
    void steppers()
    {
        QFETCH(QString, stepper);
        QFETCH(int, steps);
        auto editor = openEditor();
        auto *control = this->control<Stepper>(*editor, stepper.toLatin1().constData());
        for (int i = 0; i < std::abs(steps); ++i)
            steps > 0 ? control->stepUp() : control->stepDown();
        QTEST(control->text(), "text");
        QFETCH(QString, cssLine);
        // The trailing newline makes the match cover the end of the whole CSS line, not only a
        // prefix of a longer value.
        QVERIFY2(editor->previewHTML().contains(cssLine + QLatin1Char('\n')), qPrintable(cssLine));
    }

    void pickedColoursDropOpacity()
    {
        auto editor = openEditor();
        ThemeEditorViewModel &model = editor->viewModel();
        // Row 7 is the heading colour; the alpha 0x80 is dropped, giving #123456.
        model.setPickedColor(7, QColor(0x12, 0x34, 0x56, 0x80));
        QCOMPARE(model.theme().colors.heading, QStringLiteral("#123456"));
        QCOMPARE(control<QLineEdit>(*editor, "colorField7")->text(), QStringLiteral("#123456"));
        // An invalid colour changes nothing.
        model.setPickedColor(7, QColor());
        QCOMPARE(model.theme().colors.heading, QStringLiteral("#123456"));
        // Selection and cursor have no row and keep their values.
        QCOMPARE(model.theme().colors.selection, Theme::light().colors.selection);
    }

    void layoutLinesUpAndKeepsButtonsApart()
    {
        auto editor = openEditor();
        // Positions are read only once the window is exposed, when the layout has its final
        // geometry.
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        auto left = [&editor](QWidget *widget) {
            // Maps the widget's origin into the editor, giving its left edge in editor
            // coordinates.
            return widget->mapTo(editor.get(), QPoint()).x();
        };
        // Every field of the form starts on one line, whatever its section.
        const int column = left(control<QLineEdit>(*editor, "nameField"));
        for (const char *name : {"colorWell0", "colorWell3", "fontFamilyField",
                                 "monoFontFamilyField", "fontSizeStepper"})
            QCOMPARE(left(control<QWidget>(*editor, name)), column);
        // The footer's buttons stand apart, and no text touches its button's edges.
        auto *exportButton = control<QPushButton>(*editor, "exportButton");
        auto *apply = control<QPushButton>(*editor, "applyButton");
        // There must be at least 6 pixels between the right edge of the export button and the left
        // edge of the Apply button.
        QVERIFY(left(apply) - (left(exportButton) + exportButton->width()) >= 6);
        for (QPushButton *button :
             {exportButton, apply, control<QPushButton>(*editor, "cancelButton")}) {
            const int text = button->fontMetrics().horizontalAdvance(button->text());
            // Each button must be at least 24 pixels wider than its text's advance.
            QVERIFY2(button->width() - text >= 24, qPrintable(button->text()));
        }
    }

    void previewShowsTheEditedTheme()
    {
        auto editor = openEditor();
        auto *preview = editor->findChild<PreviewView *>();
        QVERIFY(preview);
        auto backgroundOfPage = [&] {
            QString result;
            bool done = false;
            // runJavaScript answers asynchronously; the callback sets done, and qWaitFor processes
            // events for up to 10 seconds while waiting for it.
            preview->webView()->page()->runJavaScript(
                QStringLiteral("document.getElementById('content') ? "
                               "getComputedStyle(document.body).backgroundColor + '|' + "
                               "document.querySelector('h1').textContent : ''"),
                [&](const QVariant &value) {
                    result = value.toString();
                    done = true;
                });
            // The script returns an empty string until the page has #content, so QTRY keeps asking
            // until the page is loaded.
            if (!QTest::qWaitFor([&] { return done; }, 10000))
                return QStringLiteral("<no answer>");
            return result;
        };
        QTRY_COMPARE_WITH_TIMEOUT(backgroundOfPage(),
                                  QStringLiteral("rgb(255, 255, 255)|Sample Heading"), 30000);
        // #102030 is rgb(16, 32, 48), and the preview must repaint with the new background.
        retype(control<QLineEdit>(*editor, "colorField0"), QStringLiteral("#102030"));
        QTRY_COMPARE_WITH_TIMEOUT(backgroundOfPage(),
                                  QStringLiteral("rgb(16, 32, 48)|Sample Heading"), 30000);
    }
};

int main(int argc, char *argv[])
{
    // Qt WebEngine needs custom URL schemes registered before the application object is created.
    PageSchemeHandler::registerScheme();
    // Qt WebEngine needs shared OpenGL contexts, which must be set before QApplication exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestThemeEditor test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_themeeditor.moc"
