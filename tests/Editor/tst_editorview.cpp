// qf-test-labels: gui webengine
#include "Base/AppLanguage.h"
#include "Editor/EditorScreenRules.h"
#include "Editor/EditorViewModel.h"
#include "Editor/Views/EditorView.h"
#include "Editor/Views/MarkdownTextView.h"
#include "Editor/Views/OverflowRow.h"
#include "Editor/Views/ReaderWindow.h"
#include "Editor/Views/ReaderWindowController.h"
#include "Editor/Views/SplitEditorView.h"
#include "EditorFixture.h"
#include "Platform/Views/AppearancePalette.h"
#include "Platform/Views/BundledIconLabel.h"
#include "Platform/Views/PageSchemeHandler.h"
#include "Preview/PreviewViewCoordinator.h"
#include "Preview/Views/PreviewView.h"
#include "Preview/Views/WebEnginePreview.h"
#include "Rendering/HexColor.h"
#include "State/AppState.h"
#include "Support/AlertCloser.h"
#include "Support/Ink.h"
#include "Support/PreviewViewCoordinatorProbe.h"
#include "Support/TestEnvironment.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

namespace {

struct ScreenFixture
{
    EditorFixture f;
    AppState state;
    ReaderWindowController reader{f.themes};
    QList<QPair<QString, QString>> mails;
    // What the mail program's launcher answers: empty when it took the
    // message, else what the user is told.
    QString mailFailure;
    // Set to hold the answer back until the test gives it.
    bool mailAnswersLater = false;
    std::function<void(const QString &)> heldAnswer;
    int mailsAnswered = 0;
    EditorView view{f.model, state, f.notifications, f.themes, reader};

    ScreenFixture()
    {
        EditorScreenRules::followSelection(f.model, state);
        view.setMailProgram(
            [this](const QString &subject, const QString &html,
                   std::function<void(const QString &)> done) {
                mails.append({subject, html});
                if (mailAnswersLater) {
                    heldAnswer = done;
                    return;
                }
                // As the mail program's launcher does: the answer comes later.
                QTimer::singleShot(0, &view, [this, done, failure = mailFailure] {
                    done(failure);
                    ++mailsAnswered;
                });
            });
        view.resize(1000, 700);
        view.show();
    }

    Note select(const QString &content)
    {
        const Note note = f.insertNote(content);
        state.setSelectedNoteID(note.id);
        state.setSelectedNote(note);
        return note;
    }

    MarkdownTextView *textView() const { return view.findChild<MarkdownTextView *>(); }

    // Selects a note that writes through to a file of the given name, and
    // returns the file's path.
    QString selectFileNote(const QString &name)
    {
        const QString path = f.dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("old\n") != 4)
            qFatal("cannot write %s", qPrintable(path));
        file.close();
        Note note = f.insertTrackedNote(path);
        state.setSelectedNoteID(note.id);
        state.setSelectedNote(note);
        return path;
    }
};

QString evaluate(WebEnginePreview *web, const QString &script)
{
    QString result = QStringLiteral("<no answer>");
    bool done = false;
    web->page()->runJavaScript(script, [&](const QVariant &value) {
        result = value.toString();
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        return QStringLiteral("<no answer>");
    return result;
}

QString cssColour(const QString &hex)
{
    const QColor colour = HexColor::fromHex(hex);
    return QStringLiteral("rgb(%1, %2, %3)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue());
}

} // namespace

class TestEditorView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestEnvironment::isolateStandardPaths();
        AppLanguage::setCurrent(AppLanguage::Polish);
    }

    // The model is the program's, made beside the window, not the screen's:
    // the screen may go first (the window closes), and what was typed in it
    // is still stored, while the model asks nothing more of the screen.
    void theModelOutlivesTheScreen()
    {
        EditorFixture f;
        AppState state;
        ReaderWindowController reader{f.themes};
        EditorScreenRules::followSelection(f.model, state);
        f.model.setDebounceInterval(60 * 60 * 1000);
        state.setEditorMode(EditorMode::editor);
        auto view = std::make_unique<EditorView>(f.model, state, f.notifications, f.themes, reader);
        view->resize(800, 600);
        view->show();
        const Note note = f.insertNote(QStringLiteral("first"));
        state.setSelectedNote(note);
        MarkdownTextView *text = nullptr;
        QTRY_VERIFY((text = view->findChild<MarkdownTextView *>()) != nullptr);
        text->setSelectedRange({5, 0});
        QTest::keyClicks(text, QStringLiteral(" typed"));
        view.reset();

        // The screen's file dialog went with it: nothing is asked.
        f.model.insertImage();
        QVERIFY(f.model.hasPendingEdit());
        f.model.saveBeforeLeaving();
        QCOMPARE(f.stored(note.id).content, QStringLiteral("first typed"));
    }

    void emptyStateUntilANoteIsOpen()
    {
        ScreenFixture s;
        auto *title = s.view.findChild<QLabel *>(QStringLiteral("emptyStateTitle"));
        QVERIFY(title && title->isVisible());
        QCOMPARE(title->text(), QStringLiteral("Wybierz lub utwórz notatkę"));
        auto *hint = s.view.findChild<QLabel *>(QStringLiteral("emptyStateHint"));
        QVERIFY(hint);
        QCOMPARE(hint->text(), QStringLiteral("Naciśnij Ctrl+N, aby utworzyć nową notatkę"));
        AppLanguage::setCurrent(AppLanguage::English);
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&s.view, &change);
        QCOMPARE(hint->text(), QStringLiteral("Press Ctrl+N to create a new note"));
        AppLanguage::setCurrent(AppLanguage::Polish);
        s.select(QStringLiteral("# Hello"));
        QTRY_VERIFY(!title->isVisible());
        QVERIFY(s.textView());
        QVERIFY(s.view.findChild<SplitEditorView *>());
        s.state.setSelectedNote(std::nullopt);
        QTRY_VERIFY(title->isVisible());
    }

    // A failed write of the note's file is told above the text, with a
    // button that tries again; the strip goes once the file took the text.
    void aNoticeShowsWithItsActions()
    {
        ScreenFixture s;
        const QString path = s.selectFileNote(QStringLiteral("notice.md"));
        QTRY_VERIFY(s.textView());
        auto *bar = s.view.findChild<QWidget *>(QStringLiteral("editorNotice"));
        QVERIFY(bar && !bar->isVisible());

        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
        s.f.model.contentDidChange(QStringLiteral("typed\n"));
        saveTypingNow(s.f.model);
        QTRY_VERIFY(bar->isVisible());
        auto *text = bar->findChild<QLabel *>(QStringLiteral("editorNoticeText"));
        QVERIFY(text->text().startsWith(QStringLiteral("Nie udało się zapisać pliku")));
        const QList<QPushButton *> buttons =
            bar->findChildren<QPushButton *>(QStringLiteral("editorNoticeAction"));
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.first()->text(), QStringLiteral("Spróbuj ponownie"));

        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        buttons.first()->click();
        QTRY_VERIFY(!bar->isVisible());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("typed\n"));
    }

    // After any of the strip's buttons the keys are in the note's text
    // again, the caret where it was, whether the button was clicked or
    // reached with Tab and pressed; a button that goes with its notice
    // would otherwise leave the keys to the next field or to nobody.
    void noticeButtonsHandTheKeysBackToTheText_data()
    {
        QTest::addColumn<bool>("fromKeyboard");
        QTest::newRow("clicked") << false;
        QTest::newRow("pressed from the keyboard") << true;
    }
    void noticeButtonsHandTheKeysBackToTheText()
    {
        QFETCH(bool, fromKeyboard);
        ScreenFixture s;
        s.state.setEditorMode(EditorMode::editor);
        const QString path = s.selectFileNote(QStringLiteral("focus.md"));
        QTRY_VERIFY(s.textView());
        auto *bar = s.view.findChild<QWidget *>(QStringLiteral("editorNotice"));
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
        s.f.model.contentDidChange(QStringLiteral("typed text\n"));
        saveTypingNow(s.f.model);
        QTRY_VERIFY(bar->isVisible());
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));

        QApplication::setActiveWindow(&s.view);
        QVERIFY(QTest::qWaitForWindowActive(&s.view));
        MarkdownTextView *text = s.textView();
        text->setFocus(Qt::MouseFocusReason);
        text->setSelectedRange({6, 0});
        auto *button = bar->findChild<QPushButton *>(QStringLiteral("editorNoticeAction"));
        QVERIFY(button);
        if (fromKeyboard) {
            button->setFocus(Qt::TabFocusReason);
            QCOMPARE(QApplication::focusWidget(), button);
            QTest::keyClick(button, Qt::Key_Space);
        } else {
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QTRY_VERIFY(!bar->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(text));
        QCOMPARE(text->selectedRange(), (TextRange{6, 0}));
    }

    // The strip is drawn in the theme's tint of the editor's page, with the
    // theme's text colour: it reads as part of the page in every theme.
    void noticeStripFollowsTheTheme_data()
    {
        QTest::addColumn<Theme>("theme");
        QTest::newRow("light") << Theme::light();
        QTest::newRow("dark") << Theme::dark();
        QTest::newRow("sepia") << Theme::sepia();
    }
    void noticeStripFollowsTheTheme()
    {
        QFETCH(Theme, theme);
        ScreenFixture s;
        s.f.themes.selectTheme(theme);
        auto *bar = s.view.findChild<QWidget *>(QStringLiteral("editorNotice"));
        QVERIFY(bar);
        bar->resize(300, 40);
        const QImage picture = bar->grab().toImage();
        QCOMPARE(picture.pixelColor(2, 2), HexColor::fromHex(theme.colors.codeBackground));
        QCOMPARE(bar->palette().color(QPalette::WindowText),
                 HexColor::fromHex(theme.colors.editorText));
    }

    void modesReplaceTheContent()
    {
        ScreenFixture s;
        s.select(QStringLiteral("text"));
        s.state.setEditorMode(EditorMode::preview);
        QTRY_VERIFY(!s.textView());
        s.state.setEditorMode(EditorMode::editor);
        QTRY_VERIFY(s.textView());
        QVERIFY(!s.view.findChild<SplitEditorView *>());
    }

    // The Format menu's bold reaches the text view once: "word" becomes
    // "**word**", not "****word****".
    void menuBoldWrapsTheSelectionOnce()
    {
        ScreenFixture s;
        s.state.setEditorMode(EditorMode::editor);
        s.select(QStringLiteral("a word"));
        QTRY_VERIFY(s.textView());
        s.textView()->setSelectedRange({2, 4});
        emit s.f.notifications.formatBold();
        QTRY_COMPARE(s.f.model.content(), QStringLiteral("a **word**"));
        s.textView()->undo();
        QTRY_COMPARE(s.f.model.content(), QStringLiteral("a word"));
    }

    void emailGoesToTheMailProgramOrTellsWhy()
    {
        ScreenFixture s;
        s.select(QStringLiteral("# Title\n\nBody"));
        QTRY_VERIFY(s.f.model.hasNote());
        AlertCloser alerts;
        emit s.f.notifications.sendAsEmail();
        QCOMPARE(s.mails.size(), 1);
        QVERIFY(s.mails.at(0).second.contains(QStringLiteral("Body")));
        QTRY_COMPARE(s.mailsAnswered, 1);
        QVERIFY(alerts.texts().isEmpty());
        // The launcher fails after it started: the alert says why.
        s.mailFailure = QStringLiteral("No mail program could be opened.");
        emit s.f.notifications.sendAsEmail();
        QCOMPARE(s.mails.size(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(alerts.texts().size(), 1, 10000);
        QCOMPARE(alerts.texts().at(0), QStringLiteral("No mail program could be opened."));
    }

    // While the mail program is being opened the window shows it is busy
    // from the first moment (the cursor, the command waiting) and goes on
    // turning its event loop; a second request is not started; the answer
    // ends the wait and its message comes at once, and a launcher that
    // never answers ends the wait after a while.
    void emailShowsItIsUnderWay()
    {
        ScreenFixture s;
        s.select(QStringLiteral("Body"));
        QTRY_VERIFY(s.f.model.hasNote());
        const auto emailButton = [&s] {
            QToolButton *found = nullptr;
            for (auto *button : s.view.findChildren<QToolButton *>(QStringLiteral("emailButton")))
                found = button->isVisible() ? button : found;
            return found;
        };
        QTRY_VERIFY(emailButton());
        QVERIFY(emailButton()->isEnabled());
        s.mailAnswersLater = true;
        emit s.f.notifications.sendAsEmail();
        QCOMPARE(s.mails.size(), 1);
        QVERIFY(s.state.isComposingEmail());
        QVERIFY(!emailButton()->isEnabled());
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
        emit s.f.notifications.sendAsEmail();
        QCOMPARE(s.mails.size(), 1);

        // The window's event loop runs on while the launcher has not
        // answered, and the wait holds.
        int turns = 0;
        QTimer ticking;
        connect(&ticking, &QTimer::timeout, this, [&turns] { ++turns; });
        ticking.start(1);
        QTRY_VERIFY(turns >= 5);
        QVERIFY(s.state.isComposingEmail());
        QVERIFY(!emailButton()->isEnabled());

        // It answers that it found no mail program: the message comes at
        // once, and the command is back.
        AlertCloser alerts(5);
        s.heldAnswer(QStringLiteral("No mail program could be opened."));
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(!s.state.isComposingEmail());
        QTRY_COMPARE(alerts.texts(),
                     QStringList{QStringLiteral("No mail program could be opened.")});
        QTRY_VERIFY(emailButton() && emailButton()->isEnabled());
        alerts.stop();

        emit s.f.notifications.sendAsEmail();
        QCOMPARE(s.mails.size(), 2);
        QVERIFY(QGuiApplication::overrideCursor());
        auto *limit = s.view.findChild<QTimer *>(QStringLiteral("emailBusyLimit"));
        QVERIFY(limit && limit->isActive());
        QCOMPARE(limit->interval(), EditorView::emailBusyMilliseconds);
        limit->start(1);
        QTRY_VERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(!s.state.isComposingEmail());
        // A late answer after the wait ended changes nothing more.
        s.heldAnswer(QString());
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // A new note takes the keys: the source text, with the caret after the
    // heading mark (above the tag line of a note made under a tag), shown
    // in place of the preview alone; a field elsewhere in the window keeps
    // none of them.
    void focusGoesToTheNoteText_data()
    {
        QTest::addColumn<int>("modeValue");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("typed");
        QTest::newRow("editor") << int(EditorMode::editor) << u"MarkdownTextView"_qs << u"# \n"_qs
                                << u"# Title\n"_qs;
        QTest::newRow("editor, made under a tag")
            << int(EditorMode::editor) << u"MarkdownTextView"_qs << u"# \n#projekt\n"_qs
            << u"# Title\n#projekt\n"_qs;
        QTest::newRow("split: the source pane")
            << int(EditorMode::split) << u"MarkdownTextView"_qs << u"# \n"_qs << u"# Title\n"_qs;
        QTest::newRow("split, made under a tag")
            << int(EditorMode::split) << u"MarkdownTextView"_qs << u"# \n#praca/projekt\n"_qs
            << u"# Title\n#praca/projekt\n"_qs;
        QTest::newRow("preview only: the source editor comes back")
            << int(EditorMode::preview) << u"MarkdownTextView"_qs << u"# \n"_qs << u"# Title\n"_qs;
    }
    void focusGoesToTheNoteText()
    {
        QFETCH(int, modeValue);
        const auto mode = EditorMode(modeValue);
        QFETCH(QString, focused);
        QFETCH(QString, start);
        QFETCH(QString, typed);
        QWidget window;
        auto *elsewhere = new QLineEdit(&window);
        ScreenFixture s;
        s.state.setEditorMode(mode);
        auto *layout = new QHBoxLayout(&window);
        layout->addWidget(elsewhere);
        layout->addWidget(&s.view);
        window.resize(1100, 700);
        window.show();
        s.view.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        elsewhere->setFocus();
        QTRY_VERIFY(elsewhere->hasFocus());

        s.view.focusNoteText(); // no note: nothing to give the keys to
        QVERIFY(elsewhere->hasFocus());
        s.select(start); // as a new note starts
        QTRY_VERIFY(s.f.model.hasNote());
        s.view.focusNoteText();
        QTRY_VERIFY(!elsewhere->hasFocus());
        QWidget *target = QApplication::focusWidget();
        while (target && !target->inherits(qPrintable(focused)))
            target = target->parentWidget();
        QVERIFY2(target, qPrintable(QApplication::focusWidget()->metaObject()->className()));
        if (mode == EditorMode::split)
            QCOMPARE(target, s.view.findChild<SplitEditorView *>()->textView());
        QTest::keyClicks(QApplication::focusWidget(), u"Title"_qs);
        QTRY_COMPARE(s.f.model.content(), typed);
    }

    void emptyStateIconFollowsTheLook()
    {
        ScreenFixture s;
        auto *icon = s.view.findChild<BundledIconLabel *>(QStringLiteral("emptyStateIcon"));
        QVERIFY(icon && icon->isVisible());
        for (const bool dark : {true, false}) {
            AppearancePalette::apply(dark);
            QCoreApplication::processEvents();
            const QImage image = icon->grab().toImage();
            const QColor background = image.pixelColor(0, 0);
            const QColor caption = QApplication::palette().color(QPalette::PlaceholderText);
            QVERIFY2(Ink::near(Ink::strongest(image), Ink::over(caption, background), 40),
                     qPrintable(Ink::strongest(image).name()));
        }
    }

    // The open preview (alone or in the split) takes a new theme at once,
    // in the page it shows, without a reload.
    void previewFollowsTheTheme_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("preview") << int(EditorMode::preview);
        QTest::newRow("split") << int(EditorMode::split);
    }
    void previewFollowsTheTheme()
    {
        QFETCH(int, mode);
        ScreenFixture s;
        s.state.setEditorMode(EditorMode(mode));
        s.select(QStringLiteral("# Title\n\nBody"));
        PreviewView *preview = nullptr;
        QTRY_VERIFY((preview = s.view.findChild<PreviewView *>()) != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(
            PreviewViewCoordinatorProbe::initialLoadDone(*preview->coordinator()), 30000);
        const QString background =
            QStringLiteral("getComputedStyle(document.body).backgroundColor");
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(preview->webView(), background),
                                  cssColour(s.f.themes.currentTheme().colors.background), 10000);
        evaluate(preview->webView(), QStringLiteral("window.samePage = 'yes';"));

        // The page's scroll bar is drawn for a dark page in a dark theme.
        const QString scheme =
            QStringLiteral("getComputedStyle(document.documentElement).colorScheme");
        QVERIFY(evaluate(preview->webView(), scheme) != QStringLiteral("dark"));
        for (const Theme &theme : {s.f.themes.darkTheme(), Theme::sepia()}) {
            s.f.themes.setCurrentTheme(theme);
            QTRY_COMPARE_WITH_TIMEOUT(evaluate(preview->webView(), background),
                                      cssColour(theme.colors.background), 10000);
            const bool dark = theme.appearance == Theme::Appearance::Dark;
            QTRY_COMPARE(evaluate(preview->webView(), scheme) == QStringLiteral("dark"), dark);
        }
        QCOMPARE(evaluate(preview->webView(), QStringLiteral("window.samePage")),
                 QStringLiteral("yes"));
        QCOMPARE(s.view.findChild<PreviewView *>(), preview);
    }

    // Back in split mode after the preview was shown alone, the panes
    // follow each other both ways again; shown alone, the preview's own
    // scrolling moves nothing.
    void scrollSyncAfterThePreviewWasShownAlone()
    {
        ScreenFixture s;
        QString text = QStringLiteral("# Long\n\n");
        for (int i = 0; i < 300; ++i)
            text += QStringLiteral("Line %1\n\n").arg(i);
        s.state.setEditorMode(EditorMode::split);
        s.select(text);
        QTRY_VERIFY(s.view.findChild<SplitEditorView *>());
        const QString toBottom =
            QStringLiteral("window.scrollTo(0, document.documentElement.scrollHeight); true;");
        const auto shownPage = [&s] {
            PreviewView *preview = nullptr;
            if (!QTest::qWaitFor([&] {
                    preview = s.view.findChild<PreviewView *>();
                    return preview && preview->isVisible() &&
                        PreviewViewCoordinatorProbe::initialLoadDone(*preview->coordinator());
                }, 30000))
                return static_cast<WebEnginePreview *>(nullptr);
            return preview->webView();
        };
        QVERIFY(shownPage());

        s.state.setEditorMode(EditorMode::preview);
        WebEnginePreview *web = shownPage();
        QVERIFY(web);
        const ScrollSource before = s.f.model.scrollSource();
        // Registered after the page's own listener, this one hears a scroll
        // once the page has reported it, if it does.
        QCOMPARE(evaluate(web, QStringLiteral("window.scrollsSeen = 0; "
                                              "window.addEventListener('scroll', function () { "
                                              "++window.scrollsSeen; }); true;")),
                 QStringLiteral("true"));
        QCOMPARE(evaluate(web, toBottom), QStringLiteral("true"));
        QTRY_VERIFY(evaluate(web, QStringLiteral("window.scrollsSeen > 0")) ==
                    QStringLiteral("true"));
        // The page's messages reach the window in the order they were
        // posted: once a link to the top, posted after the scroll, has moved
        // the page, the scroll's report would have been handled as well.
        QCOMPARE(evaluate(web, QStringLiteral("window.webkit.messageHandlers.qfSameDocumentLink"
                                              ".postMessage(location.href.split('#')[0] + "
                                              "'#content'); true;")),
                 QStringLiteral("true"));
        QTRY_COMPARE(evaluate(web, QStringLiteral("window.scrollY == 0 || Math.abs(document."
                                                  "getElementById('content')"
                                                  ".getBoundingClientRect().top) < 2")),
                     QStringLiteral("true"));
        QCOMPARE(s.f.model.scrollSource(), before);

        s.state.setEditorMode(EditorMode::split);
        SplitEditorView *split = nullptr;
        QTRY_VERIFY((split = s.view.findChild<SplitEditorView *>()) != nullptr);
        web = shownPage();
        QVERIFY(web);
        QTRY_VERIFY(split->textView()->isVisible());
        QScrollBar *bar = split->textView()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        // The editor leads: the page follows.
        bar->setValue(bar->maximum() / 2);
        QCOMPARE(s.f.model.scrollSource(), ScrollSource::editor);
        QTRY_VERIFY_WITH_TIMEOUT(
            evaluate(web, QStringLiteral("window.scrollY > 0")) == QStringLiteral("true"), 10000);
        // The page leads: the editor follows.
        QCOMPARE(evaluate(web, toBottom), QStringLiteral("true"));
        QTRY_COMPARE_WITH_TIMEOUT(s.f.model.scrollSource(), ScrollSource::preview, 10000);
        QTRY_COMPARE(bar->value(), bar->maximum());
    }

    // A closed note leaves nothing behind: no page of it is served, and the
    // next note's preview shows that note and no other.
    void aClosedNotesPageGoesWithIt()
    {
        ScreenFixture s;
        s.state.setEditorMode(EditorMode::preview);
        s.select(QStringLiteral("# Alpha"));
        PreviewView *preview = nullptr;
        QTRY_VERIFY((preview = s.view.findChild<PreviewView *>()) != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(
            PreviewViewCoordinatorProbe::initialLoadDone(*preview->coordinator()), 30000);
        auto *pages = PageSchemeHandler::forProfile(preview->webView()->page()->profile());
        const QUrl alphaPage = preview->webView()->pageUrl();
        QVERIFY(pages->holdsPage(alphaPage));

        s.state.setSelectedNote(std::nullopt);
        QTRY_VERIFY(s.view.findChild<QLabel *>(QStringLiteral("emptyStateTitle"))->isVisible());
        QVERIFY(!pages->holdsPage(alphaPage));
        QVERIFY(s.view.findChildren<PreviewView *>().isEmpty());

        s.select(QStringLiteral("# Beta"));
        QTRY_VERIFY((preview = s.view.findChild<PreviewView *>()) != nullptr);
        QTRY_VERIFY(preview->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(
            PreviewViewCoordinatorProbe::initialLoadDone(*preview->coordinator()), 30000);
        QCOMPARE(evaluate(preview->webView(), QStringLiteral("document.body.innerText")),
                 QStringLiteral("Beta"));
    }

    // The views made ahead, while no note is open, wait behind the empty
    // state and are the very ones the first note then shows, with its text
    // and its page; nothing more is made once a note is open.
    void viewsMadeAheadShowTheFirstNote_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("hasText");
        QTest::addColumn<bool>("hasPreview");
        QTest::newRow("split") << int(EditorMode::split) << true << true;
        QTest::newRow("preview") << int(EditorMode::preview) << false << true;
        QTest::newRow("editor") << int(EditorMode::editor) << true << false;
    }
    void viewsMadeAheadShowTheFirstNote()
    {
        QFETCH(int, mode);
        QFETCH(bool, hasText);
        QFETCH(bool, hasPreview);
        ScreenFixture s;
        s.state.setEditorMode(EditorMode(mode));
        s.view.prepareNoteViews();
        MarkdownTextView *text = s.textView();
        PreviewView *preview = s.view.findChild<PreviewView *>();
        QCOMPARE(text != nullptr, hasText);
        QCOMPARE(preview != nullptr, hasPreview);
        QWidget *shown = text ? static_cast<QWidget *>(text) : preview;
        QVERIFY(!shown->isVisible());
        QVERIFY(s.view.findChild<QLabel *>(QStringLiteral("emptyStateTitle"))->isVisible());

        s.select(QStringLiteral("# Title\n\nFirst body"));
        QTRY_VERIFY(shown->isVisible());
        QCOMPARE(s.textView(), text);
        QCOMPARE(s.view.findChild<PreviewView *>(), preview);
        if (text)
            QCOMPARE(text->text(), QStringLiteral("# Title\n\nFirst body"));
        if (preview) {
            QTRY_VERIFY_WITH_TIMEOUT(
                PreviewViewCoordinatorProbe::initialLoadDone(*preview->coordinator()), 30000);
            QTRY_COMPARE_WITH_TIMEOUT(
                evaluate(preview->webView(), QStringLiteral("document.body.innerText")),
                QStringLiteral("Title\n\nFirst body"), 10000);
        }
        s.view.prepareNoteViews();
        QCOMPARE(s.view.findChildren<MarkdownTextView *>().size(), hasText ? 1 : 0);
        QCOMPARE(s.view.findChildren<PreviewView *>().size(), hasPreview ? 1 : 0);
    }

    // A preview opened under a dark theme draws its page's controls dark
    // from the first page on.
    void previewOpenedInADarkThemeHasDarkControls()
    {
        ScreenFixture s;
        s.f.themes.setCurrentTheme(s.f.themes.darkTheme());
        s.state.setEditorMode(EditorMode::preview);
        s.select(QStringLiteral("# Title\n\nBody"));
        PreviewView *preview = nullptr;
        QTRY_VERIFY((preview = s.view.findChild<PreviewView *>()) != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(
            PreviewViewCoordinatorProbe::initialLoadDone(*preview->coordinator()), 30000);
        QTRY_COMPARE(
            evaluate(preview->webView(),
                     QStringLiteral("getComputedStyle(document.documentElement).colorScheme")),
            QStringLiteral("dark"));
    }

    void headerButtonsFollowTheNote()
    {
        ScreenFixture s;
        Note note = s.select(QStringLiteral("x"));
        auto pin = [&s] { return s.view.findChild<QToolButton *>(QStringLiteral("pinButton")); };
        QTRY_VERIFY(pin());
        QCOMPARE(pin()->toolTip(), QStringLiteral("Przypnij"));
        note.isPinned = true;
        s.state.setSelectedNote(note);
        QTRY_COMPARE(pin()->toolTip(), QStringLiteral("Odepnij"));
    }

    // In a narrow column every header control is in sight or in the
    // overflow menu at the row's end, in the row's order, and an entry does
    // what its button does; the wheel scrolls the row sideways.
    void headerControlsStayReachableWhenNarrow()
    {
        ScreenFixture s;
        s.state.setEditorMode(EditorMode::editor);
        s.select(QStringLiteral("one two three"));
        auto *row = s.view.findChild<OverflowRow *>(QStringLiteral("editorHeaderRow"));
        QVERIFY(row);
        QTRY_VERIFY(s.view.findChild<QToolButton *>(QStringLiteral("pinButton")));
        QVERIFY(!row->overflowButton()->isVisible());

        s.view.resize(460, 700);
        QTRY_VERIFY(row->overflowButton()->isVisible());
        QWidget *viewport = row->scrollArea()->viewport();
        const auto inSight = [viewport](QWidget *widget) {
            return viewport->rect().contains(
                QRect(widget->mapTo(viewport, QPoint(0, 0)), widget->size()));
        };
        QMenu menu;
        row->fillMenu(&menu);
        QStringList entries;
        for (QAction *entry : menu.actions())
            entries << entry->text();
        QWidget *header = row->scrollArea()->widget();
        const QList<QToolButton *> buttons = header->findChildren<QToolButton *>();
        QVERIFY(buttons.size() > 20);
        for (QToolButton *button : buttons) {
            const QString name =
                button->accessibleName().isEmpty() ? button->toolTip() : button->accessibleName();
            QVERIFY2(inSight(button) || entries.contains(name), qPrintable(name));
        }
        // The far end is in the menu, in the row's order; so is the word count.
        const QStringList tail = entries.mid(entries.size() - 4);
        QCOMPARE(tail.first(), QStringLiteral("Asystent AI (Ctrl+Shift+J)"));
        auto *words = header->findChild<QLabel *>(QStringLiteral("wordCount"));
        QVERIFY(words && !inSight(words));
        QVERIFY2(entries.contains(words->text()), qPrintable(entries.join(u'|')));

        const auto entry = [&menu](const QString &start) -> QAction * {
            for (QAction *action : menu.actions()) {
                if (action->text().startsWith(start))
                    return action;
            }
            return nullptr;
        };
        QVERIFY(entry(QStringLiteral("Eksport")));
        entry(QStringLiteral("Eksport"))->trigger();
        QVERIFY(s.state.isExportSheetPresented());
        QSignalSpy actions(&s.f.notifications, &AppNotifications::noteAction);
        QVERIFY(entry(QStringLiteral("Przypnij")));
        entry(QStringLiteral("Przypnij"))->trigger();
        QCOMPARE(actions.count(), 1);

        // The wheel, as most mice have it, scrolls the row.
        QScrollBar *bar = row->scrollArea()->horizontalScrollBar();
        QVERIFY(bar->maximum() > 0);
        const int before = bar->value();
        const QPoint at = viewport->rect().center();
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        QVERIFY(bar->value() > before);

        // Wide again: nothing left over.
        s.view.resize(2400, 700);
        QTRY_VERIFY(!row->overflowButton()->isVisible());
        QMenu none;
        row->fillMenu(&none);
        QVERIFY(none.actions().isEmpty());
        // And narrow once more, after the row was rebuilt meanwhile.
        s.state.setAIAssistantVisible(true);
        s.state.setAIAssistantVisible(false);
        s.view.resize(600, 700);
        QTRY_VERIFY(row->overflowButton()->isVisible());
    }

    // Whatever the column's width and however far the row is scrolled, a
    // control is shown whole or not at all (a status cut to "Tylko loka"
    // reads as another word, half a pin as no button); what is not shown
    // is in the overflow menu.
    void headerShowsNoControlCut_data()
    {
        QTest::addColumn<int>("width");
        for (int width : {460, 560, 680, 760, 900})
            QTest::addRow("%d px", width) << width;
    }
    void headerShowsNoControlCut()
    {
        QFETCH(int, width);
        ScreenFixture s;
        s.state.setEditorMode(EditorMode::split);
        s.select(QStringLiteral("one two three"));
        auto *row = s.view.findChild<OverflowRow *>(QStringLiteral("editorHeaderRow"));
        QTRY_VERIFY(s.view.findChild<QToolButton *>(QStringLiteral("pinButton")));
        s.view.resize(width, 700);
        QTRY_VERIFY(row->overflowButton()->isVisible());
        QWidget *viewport = row->scrollArea()->viewport();
        QWidget *header = row->scrollArea()->widget();
        QScrollBar *bar = row->scrollArea()->horizontalScrollBar();
        for (int scrolled : {0, 37, 111}) {
            bar->setValue(scrolled);
            QCoreApplication::processEvents();
            const QRect shown = row->shownPart();
            QVERIFY(!shown.isEmpty());
            QCOMPARE(viewport->mask().isEmpty() ? QRegion(viewport->rect()) : viewport->mask(),
                     QRegion(shown));
            QMenu menu;
            row->fillMenu(&menu);
            QStringList entries;
            for (QAction *entry : menu.actions())
                entries << entry->text();
            for (QWidget *control : header->findChildren<QWidget *>()) {
                if (!control->isVisibleTo(header))
                    continue;
                const QRect place(control->mapTo(viewport, QPoint(0, 0)), control->size());
                const QString name = control->objectName() + u' ' + control->toolTip();
                QVERIFY2(shown.contains(place) || !shown.intersects(place), qPrintable(name));
                auto *button = qobject_cast<QToolButton *>(control);
                if (button && !shown.contains(place))
                    QVERIFY2(entries.contains(button->accessibleName()), qPrintable(name));
            }
        }
    }

    // The overflow button's "»" is drawn in the palette's text colour of the
    // moment, also after a switch from the light look to the dark one.
    void overflowButtonFollowsThePalette()
    {
        AppearancePalette::apply(false);
        ScreenFixture s;
        s.select(QStringLiteral("x"));
        auto *row = s.view.findChild<OverflowRow *>(QStringLiteral("editorHeaderRow"));
        s.view.resize(460, 700);
        QTRY_VERIFY(row->overflowButton()->isVisible());
        const auto ink = [row] {
            QCoreApplication::processEvents();
            return Ink::strongest(row->overflowButton()->grab().toImage());
        };
        QVERIFY2(ink().lightness() < 100, qPrintable(ink().name()));
        AppearancePalette::apply(true);
        QVERIFY2(ink().lightness() > 150, qPrintable(ink().name()));
        AppearancePalette::apply(false);
        QVERIFY2(ink().lightness() < 100, qPrintable(ink().name()));
    }

    // The picker's chosen mode is the one filled with the selection colour,
    // in a light and a dark palette alike.
    void modePickerShowsTheChosenModeSelected_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void modePickerShowsTheChosenModeSelected()
    {
        QFETCH(bool, dark);
        AppearancePalette::apply(dark);
        ScreenFixture s;
        s.state.setEditorMode(EditorMode::split);
        s.select(QStringLiteral("x"));
        QWidget *picker = nullptr;
        QTRY_VERIFY((picker = s.view.findChild<QWidget *>(QStringLiteral("modePicker"))));
        QCoreApplication::processEvents();
        const QImage image = picker->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        const auto fill = [&](const char *name) {
            auto *button = picker->findChild<QToolButton *>(QLatin1String(name));
            const QPoint inside = button->geometry().topLeft() + QPoint(4, button->height() / 2);
            return image.pixelColor(inside * ratio);
        };
        const QColor highlight = picker->palette().color(QPalette::Highlight);
        const auto distance = [](const QColor &a, const QColor &b) {
            return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) +
                qAbs(a.blue() - b.blue());
        };
        QVERIFY2(distance(fill("modeSplit"), highlight) < 30,
                 qPrintable(fill("modeSplit").name() + u" vs "_qs + highlight.name()));
        QVERIFY(distance(fill("modeEditor"), highlight) > 100);
        QVERIFY(distance(fill("modePreview"), highlight) > 100);
        AppearancePalette::apply(false);
    }
};

int main(int argc, char *argv[])
{
    PageSchemeHandler::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestEditorView test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_editorview.moc"
