// qf-test-labels: gui
// The assistant's panel, chat and quick-actions views over a view model fed
// by scripted providers, and the editor actions on a text edit.

#include "Assistant/AIAssistantViewModel.h"
#include "Assistant/Formatting/InlineMarkdown.h"
#include "Assistant/Support/ScriptedProvider.h"
#include "Assistant/Views/AIAssistantPanelView.h"
#include "Assistant/Views/AIChatMessageView.h"
#include "Assistant/Views/AIChatView.h"
#include "Assistant/Views/AIQuickActionsView.h"
#include "Assistant/Views/AssistantLook.h"
#include "Assistant/Views/TextEditEditorActions.h"
#include "Platform/Views/AppearancePalette.h"
#include "Platform/Views/BundledIconLabel.h"
#include "Support/Ink.h"
#include "Support/TemporarySettings.h"
#include "Support/TestEnvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <string_view>

// Registers AIActionResultType with Qt's meta-type system so it can be held in a QVariant.
Q_DECLARE_METATYPE(AIActionResultType)

namespace {

// Records what the panel hands to the editor.
struct RecordingEditor : AIEditorActions
{
    // Each call is kept as the action's prefix, a colon and the text, e.g. replaceSelection("R")
    // gives "selection:R"; tests compare the whole list, which checks both which actions ran and
    // their order.
    QStringList calls;
    void insertAtCursor(const QString &text) override { calls << QStringLiteral("cursor:") + text; }
    void replaceSelection(const QString &text) override
    {
        calls << QStringLiteral("selection:") + text;
    }
    void replaceDocument(const QString &text) override
    {
        calls << QStringLiteral("document:") + text;
    }
    void insertAtTop(const QString &text) override { calls << QStringLiteral("top:") + text; }
};

// Members are built in the order declared and destroyed in reverse: the model uses the settings
// and the factory, the panel uses the model and the editor, so the panel goes first and the
// factory and settings last.
struct PanelFixture
{
    TemporarySettings temporary;
    ScriptedProviderFactory factory;
    RecordingEditor editor;
    std::unique_ptr<AIAssistantViewModel> model;
    std::unique_ptr<AIAssistantPanelView> panel;

    explicit PanelFixture(bool withKey)
    {
        // The language is set before the model and panel exist, so the labels the tests compare,
        // such as "Apply to Document", are English.
        temporary.settings().setAppLanguage(QStringLiteral("en"));
        // Claude has a key only when asked, Gemini always has one and OpenAI never does; the
        // provider picker's icons follow exactly this.
        if (withKey)
            factory.keys.insert(AIProviderType::claude, QStringLiteral("sk-ant"));
        factory.keys.insert(AIProviderType::gemini, QStringLiteral("AIza"));
        model = std::make_unique<AIAssistantViewModel>(temporary.settings(), factory);
        panel = std::make_unique<AIAssistantPanelView>(*model, &editor);
        // 340 is the usual panel width that labelsFitAtTheUsualWidth checks the labels at.
        panel->resize(340, 640);
        panel->show();
        // As the editor does each time the panel appears.
        model->refreshProvider();
    }
    template <typename T>
    T *child(const char *name)
    {
        // Searches all descendants by object name; the result is null when no T has that name.
        return panel->findChild<T *>(QLatin1String(name));
    }
    // The stream of the newest request; calls must hold at least one entry, and the QPointer reads
    // null once that stream is gone.
    ScriptedStream *lastStream() { return factory.calls->last().stream.data(); }
};

} // namespace

// Drives the panel through its widgets' object names and the view model, with each provider reply
// played by hand through its ScriptedStream.
class AssistantPanelTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    // The clear button shows only on the chat tab with messages; without a key the placeholder
    // replaces either tab and the key hint shows.
    void panelState_data()
    {
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<bool>("onChat");
        QTest::addColumn<bool>("withMessages");
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("clearShown");
        QTest::newRow("key, chat, empty") << true << true << false << "aiChatView" << false;
        QTest::newRow("key, chat, messages") << true << true << true << "aiChatView" << true;
        QTest::newRow("key, actions, messages")
            << true << false << true << "aiQuickActionsView" << false;
        QTest::newRow("no key, chat") << false << true << false << "missingKeyPlaceholder" << false;
        QTest::newRow("no key, actions")
            << false << false << false << "missingKeyPlaceholder" << false;
    }
    void panelState()
    {
        QFETCH(bool, withKey);
        QFETCH(bool, onChat);
        QFETCH(bool, withMessages);
        QFETCH(QString, content);
        QFETCH(bool, clearShown);
        PanelFixture f(withKey);
        if (withMessages) {
            f.model->setInputText(QStringLiteral("q"));
            // The request's stream is never ended, so the chat holds the user's row and a reply
            // still pending.
            f.model->sendMessage();
        }
        if (!onChat)
            f.child<QToolButton>("quickActionsTab")->click();
        QCOMPARE(f.model->selectedTab(),
                 onChat ? AIAssistantViewModel::Tab::chat
                        : AIAssistantViewModel::Tab::quickActions);
        QCOMPARE(f.child<QStackedWidget>("panelContent")->currentWidget()->objectName(), content);
        QCOMPARE(f.child<QToolButton>("clearChatButton")->isVisible(), clearShown);
        QCOMPARE(f.child<QWidget>("keyHint")->isVisible(), !withKey);
        QVERIFY(f.child<QToolButton>("closePanelButton")->isVisible());
        auto *providers = f.child<QComboBox>("providerPicker");
        // One entry per service in the order Claude, OpenAI, Gemini.
        QCOMPARE(providers->count(), 3);
        QCOMPARE(providers->itemText(0), QStringLiteral("Claude"));
        // An icon marks a service with a key: Claude only with withKey, OpenAI never, Gemini
        // always.
        QCOMPARE(!providers->itemIcon(0).isNull(), withKey);
        QVERIFY(providers->itemIcon(1).isNull());
        QVERIFY(!providers->itemIcon(2).isNull());
        // The default Claude model is shown even when Claude has no key.
        QCOMPARE(f.child<QComboBox>("modelPicker")->currentText(), QStringLiteral("Sonnet 4.5"));
    }

    // Until the keyring answers, the panel claims no key missing: it stays
    // usable, and only the answer brings the hint and the placeholder.
    void theKeyHintWaitsForTheKeyringsAnswer_data()
    {
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<QString>("content");
        QTest::newRow("key") << true << "aiChatView";
        QTest::newRow("no key") << false << "missingKeyPlaceholder";
    }
    void theKeyHintWaitsForTheKeyringsAnswer()
    {
        QFETCH(bool, withKey);
        QFETCH(QString, content);
        TemporarySettings temporary;
        ScriptedProviderFactory factory;
        if (withKey)
            factory.keys.insert(AIProviderType::claude, QStringLiteral("sk-ant"));
        // Held answers keep refreshProvider's key query unanswered until releaseAll.
        factory.holdAnswers(true);
        RecordingEditor editor;
        AIAssistantViewModel model(temporary.settings(), factory);
        AIAssistantPanelView panel(model, &editor);
        panel.show();
        model.refreshProvider();
        auto *stack = panel.findChild<QStackedWidget *>(QStringLiteral("panelContent"));
        auto *hint = panel.findChild<QWidget *>(QStringLiteral("keyHint"));
        auto *providers = panel.findChild<QComboBox *>(QStringLiteral("providerPicker"));
        // While the answer is pending the chat view shows, the hint stays hidden and Claude gets
        // no key icon, so a missing key is never claimed early.
        QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("aiChatView"));
        QVERIFY(!hint->isVisible());
        QVERIFY(providers->itemIcon(0).isNull());
        // Runs the held answers in order; the panel and model are still alive, so each one is
        // delivered.
        factory.releaseAll();
        QCOMPARE(stack->currentWidget()->objectName(), content);
        QCOMPARE(hint->isVisible(), !withKey);
        QCOMPARE(!providers->itemIcon(0).isNull(), withKey);
    }

    void errorBannerShowsAndDismisses()
    {
        PanelFixture f(true);
        auto *banner = f.child<QWidget>("errorBanner");
        QVERIFY(!banner->isVisible());
        f.model->setInputText(QStringLiteral("q"));
        f.model->sendMessage();
        // Ending the stream with an error is what raises the banner.
        f.lastStream()->end(AIError::httpError(429, QStringLiteral("Rate limited")));
        QVERIFY(banner->isVisible());
        // The banner text joins the HTTP status and the message, 429 and "Rate limited" giving
        // "HTTP 429: Rate limited".
        QCOMPARE(f.child<QLabel>("errorText")->text(), QStringLiteral("HTTP 429: Rate limited"));
        f.child<QToolButton>("dismissErrorButton")->click();
        QVERIFY(!banner->isVisible());
        // Dismissing clears the model's error, not only the banner.
        QCOMPARE(f.model->error(), std::nullopt);
    }

    void choosingAServiceListsItsModels()
    {
        // Claude has no key here, but Gemini does, so choosing Gemini must bring the chat back.
        PanelFixture f(false);
        // The settings button asks for settings through this signal; the panel does not open them
        // itself.
        QSignalSpy settings(f.panel.get(), &AIAssistantPanelView::openSettingsRequested);
        f.child<QToolButton>("openSettingsButton")->click();
        QCOMPARE(settings.count(), 1);
        auto *providers = f.child<QComboBox>("providerPicker");
        providers->setCurrentIndex(2);
        // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so it
        // is emitted by hand to stand for one.
        emit providers->activated(2);
        QCOMPARE(f.model->selectedProviderType(), AIProviderType::gemini);
        auto *models = f.child<QComboBox>("modelPicker");
        // Gemini lists four models, with "2.0 Flash" chosen first.
        QCOMPARE(models->count(), 4);
        QCOMPARE(models->currentText(), QStringLiteral("2.0 Flash"));
        QVERIFY(!f.child<QWidget>("keyHint")->isVisible());
        QCOMPARE(f.child<QStackedWidget>("panelContent")->currentWidget()->objectName(),
                 QStringLiteral("aiChatView"));
    }

    void chatInput()
    {
        PanelFixture f(true);
        auto *input = f.child<QPlainTextEdit>("chatInput");
        auto *send = f.child<QToolButton>("sendButton");
        // Whitespace alone leaves the send button disabled, and Return then sends nothing.
        QTest::keyClicks(input, QStringLiteral("  "));
        QVERIFY(!send->isEnabled());
        QTest::keyClick(input, Qt::Key_Return);
        QVERIFY(f.factory.calls->isEmpty());
        QTest::keyClicks(input, QStringLiteral("Hej"));
        QVERIFY(send->isEnabled());
        // Shift+Return adds a line break instead of sending.
        QTest::keyClick(input, Qt::Key_Return, Qt::ShiftModifier);
        QVERIFY(f.factory.calls->isEmpty());
        // A plain Return sends, clears the input and swaps the send button for the stop button.
        QTest::keyClick(input, Qt::Key_Return);
        QCOMPARE(f.factory.calls->size(), 1);
        QCOMPARE(input->toPlainText(), QString());
        QVERIFY(!send->isVisible());
        QVERIFY(f.child<QToolButton>("stopButton")->isVisible());
        QTest::keyClicks(input, QStringLiteral("drugie"));
        // While a reply is still streaming, Return does not start a second request.
        QTest::keyClick(input, Qt::Key_Return);
        QCOMPARE(f.factory.calls->size(), 1);
        // Stopping brings the send button back.
        f.child<QToolButton>("stopButton")->click();
        QVERIFY(send->isVisible());
    }

    // An empty clipboard on X offers no format at all; Ctrl+V in the chat
    // once took the program down inside Qt's own paste.
    void pastingAnEmptyClipboardIntoTheChat()
    {
        PanelFixture f(true);
        auto *input = f.child<QPlainTextEdit>("chatInput");
        QTest::keyClicks(input, QStringLiteral("Hej"));
        // A QMimeData with no formats stands for such a clipboard.
        QApplication::clipboard()->setMimeData(new QMimeData);
        QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
        // The typed text stays as it was and nothing is added.
        QCOMPARE(input->toPlainText(), QStringLiteral("Hej"));
    }

    void replyBubbleAndItsButtons()
    {
        PanelFixture f(true);
        // The user's message carries markdown, to show it is not formatted.
        f.model->setInputText(QStringLiteral("**nie** `to`"));
        f.model->sendMessage();
        auto rows = f.panel->findChildren<AIChatMessageView *>();
        QCOMPARE(rows.size(), 2);
        // The reply's bubble shows "..." until its first chunk arrives.
        QCOMPARE(rows.at(1)->findChild<QLabel *>(QStringLiteral("bubble"))->text(),
                 QStringLiteral("..."));
        // Rows added to the shown list appear when the event loop next runs.
        QTRY_VERIFY(
            rows.at(1)->findChild<QWidget *>(QStringLiteral("streamingIndicator"))->isVisible());
        f.lastStream()->deliver(QStringLiteral("**Tak** i `kod`"));
        f.lastStream()->end();
        rows = f.panel->findChildren<AIChatMessageView *>();
        // The user's text stays as typed, while the reply's markdown becomes HTML.
        QCOMPARE(rows.at(0)->findChild<QLabel *>(QStringLiteral("bubble"))->text(),
                 QStringLiteral("**nie** `to`"));
        QCOMPARE(rows.at(1)->findChild<QLabel *>(QStringLiteral("bubble"))->text(),
                 QStringLiteral("<b>Tak</b> i <code>kod</code>"));
        auto *replace = rows.at(1)->findChild<QToolButton *>(QStringLiteral("replaceButton"));
        // Replace shows only once there is selected text to replace.
        QVERIFY(!replace->isVisible());
        f.model->setSelectedText(QStringLiteral("zaznaczone"));
        QVERIFY(replace->isVisible());
        replace->click();
        rows.at(1)->findChild<QToolButton *>(QStringLiteral("insertButton"))->click();
        // The editor gets the reply's raw markdown, not its HTML, first replacing the selection,
        // then at the cursor.
        QCOMPARE(f.editor.calls,
                 (QStringList{QStringLiteral("selection:**Tak** i `kod`"),
                              QStringLiteral("cursor:**Tak** i `kod`")}));
        rows.at(1)->findChild<QToolButton *>(QStringLiteral("copyButton"))->click();
        // Copying also puts the raw markdown on the clipboard.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("**Tak** i `kod`"));
        QVERIFY(f.child<QWidget>("selectionBar")->isVisible());
    }

    // The chat cuts at 60 characters with a single "…", the actions view at 200 with three dots; a
    // text exactly at the limit is kept whole.
    void selectionPreviews_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("ellipsis");
        QTest::newRow("chat: 60 whole") << 60 << 60 << "";
        QTest::newRow("chat: 61 cut") << 61 << 60 << "…";
        QTest::newRow("actions: 200 whole") << 200 << 200 << "";
        QTest::newRow("actions: 201 cut") << 201 << 200 << "...";
    }
    void selectionPreviews()
    {
        QFETCH(int, length);
        QFETCH(int, limit);
        QFETCH(QString, ellipsis);
        // Emoji and combining marks count once each.
        QString text;
        // Each character alternates between "e" with a combining acute and a thumbs-up emoji, both
        // two UTF-16 units, so with length 61 the text has 122 units and the preview must keep 60
        // characters (120 units) plus the ellipsis; counting units would cut at 30.
        for (int i = 0; i < length; ++i)
            text += i % 2 ? QStringLiteral("👍") : QStringLiteral("e\u0301");
        const QString preview = limit == 60 ? AIChatView::selectionPreview(text)
                                            : AIQuickActionsView::selectionPreview(text);
        QString expected;
        for (int i = 0; i < qMin(length, limit); ++i)
            expected += i % 2 ? QStringLiteral("👍") : QStringLiteral("e\u0301");
        QCOMPARE(preview, expected + ellipsis);
    }

    // Table of contents goes to the top, simplify replaces the document, a summary can only be
    // copied, and Apply Fixes starts another run and hands nothing to the editor.
    void resultPanelFollowsTheResultKind_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("primary");
        QTest::addColumn<QString>("handedOver");
        QTest::newRow("table of contents") << int(AIDocumentAction::generateTOC) << "Insert at Top"
                                           << "top:R";
        QTest::newRow("summary: copy only") << int(AIDocumentAction::summarize) << ""
                                            << "";
        QTest::newRow("simplify") << int(AIDocumentAction::simplify) << "Apply to Document"
                                  << "document:R";
        QTest::newRow("spell check") << int(AIDocumentAction::spellCheck) << "Apply Fixes"
                                     << "";
    }
    void resultPanelFollowsTheResultKind()
    {
        QFETCH(int, action);
        QFETCH(QString, primary);
        QFETCH(QString, handedOver);
        PanelFixture f(true);
        // A note is needed because document actions stay disabled without one.
        f.model->setNoteContent(QStringLiteral("Notatka"));
        f.child<QToolButton>("quickActionsTab")->click();
        auto *view = f.panel->findChild<AIQuickActionsView *>();
        // Document action buttons are named "document_" followed by the action's raw value.
        auto *button = view->findChild<QToolButton *>(
            QLatin1String("document_") +
            AIDocumentActionValues::rawValue(static_cast<AIDocumentAction>(action)));
        button->click();
        auto *stop = view->findChild<QPushButton *>(QStringLiteral("stopActionButton"));
        auto *primaryButton = view->findChild<QPushButton *>(QStringLiteral("primaryButton"));
        auto *copy = view->findChild<QPushButton *>(QStringLiteral("copyResultButton"));
        QVERIFY(view->findChild<QWidget *>(QStringLiteral("resultPanel"))->isVisible());
        // While the action runs, only the stop button shows: no primary or copy button, and the
        // action grid is hidden.
        QVERIFY(stop->isVisible());
        QVERIFY(!primaryButton->isVisible() && !copy->isVisible());
        QVERIFY(!button->isVisible());
        f.lastStream()->deliver(QStringLiteral("R"));
        f.lastStream()->end();
        QVERIFY(!stop->isVisible());
        QVERIFY(copy->isVisible());
        QCOMPARE(primaryButton->isVisible(), !primary.isEmpty());
        if (primary.isEmpty())
            return;
        QCOMPARE(primaryButton->text(), primary);
        primaryButton->click();
        if (handedOver.isEmpty()) {
            // Apply Fixes starts the corrections run in the same panel.
            QCOMPARE(f.factory.calls->size(), 2);
            // The second run is the one that will replace the document.
            QCOMPARE(f.model->quickAction().quickActionResultType(),
                     AIActionResultType::replaceDocument);
            QVERIFY(stop->isVisible());
            return;
        }
        QCOMPARE(f.editor.calls, QStringList{handedOver});
        // Handing the result over clears it and brings the action grid back.
        QCOMPARE(f.model->quickAction().quickActionResult(), std::nullopt);
        QVERIFY(button->isVisible());
    }

    void quickActionsNeedASelectionAndDocumentActionsANote()
    {
        PanelFixture f(true);
        f.child<QToolButton>("quickActionsTab")->click();
        auto *view = f.panel->findChild<AIQuickActionsView *>();
        auto *quick = view->findChild<QToolButton *>(QStringLiteral("quick_shorten"));
        auto *document = view->findChild<QToolButton *>(QStringLiteral("document_summarize"));
        QVERIFY(!quick->isVisible());
        // Without a note the hint shows and the document buttons are disabled.
        QVERIFY(view->findChild<QLabel *>(QStringLiteral("documentHint"))->isVisible());
        QVERIFY(!document->isEnabled());
        // A single space already counts as note content.
        f.model->setNoteContent(QStringLiteral(" "));
        QVERIFY(document->isEnabled());
        // A selection of only spaces is enough for the quick actions, and it is sent as is, not
        // trimmed.
        f.model->setSelectedText(QStringLiteral("  "));
        QVERIFY(quick->isVisible());
        quick->click();
        QCOMPARE(f.factory.calls->last().messages.first().content, QStringLiteral("  "));
        QVERIFY(view->findChild<QLabel *>(QStringLiteral("originalText"))->isVisible());
        f.lastStream()->deliver(QStringLiteral("krócej"));
        // Stopping keeps the part already received, and the primary button still hands that part
        // to the selection.
        f.model->stopAction();
        view->findChild<QPushButton *>(QStringLiteral("primaryButton"))->click();
        QCOMPARE(f.editor.calls, QStringList{QStringLiteral("selection:krócej")});
    }

    // The text starts as "abcdef" with "cd" (positions 2 to 4) selected: inserting at the cursor
    // puts X at 2 and keeps the selection, giving "abXcdef"; inserting at the top adds a blank
    // line after X.
    void editorActionsAreSingleUndoStepsOverTheRightRanges_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("result");
        QTest::newRow("insert at cursor keeps the selection") << "cursor"
                                                              << "abXcdef";
        QTest::newRow("replace selection") << "selection"
                                           << "abXef";
        QTest::newRow("replace document") << "document"
                                          << "X";
        QTest::newRow("insert at top") << "top"
                                       << "X\n\nabcdef";
    }
    void editorActionsAreSingleUndoStepsOverTheRightRanges()
    {
        QFETCH(QString, action);
        QFETCH(QString, result);
        QTextEdit edit;
        edit.setPlainText(QStringLiteral("abcdef"));
        QTextCursor cursor = edit.textCursor();
        cursor.setPosition(2);
        cursor.setPosition(4, QTextCursor::KeepAnchor);
        edit.setTextCursor(cursor);
        TextEditEditorActions actions(&edit);
        if (action == QLatin1String("cursor"))
            actions.insertAtCursor(QStringLiteral("X"));
        else if (action == QLatin1String("selection"))
            actions.replaceSelection(QStringLiteral("X"));
        else if (action == QLatin1String("document"))
            actions.replaceDocument(QStringLiteral("X"));
        else
            actions.insertAtTop(QStringLiteral("X"));
        QCOMPARE(edit.toPlainText(), result);
        // One undo restores the whole original, so each action is a single undo step.
        edit.undo();
        QCOMPARE(edit.toPlainText(), QStringLiteral("abcdef"));
    }

    // A reply streamed in many small chunks is formatted a few times, not
    // once per chunk, and the bubble and the result box end with its latest
    // text while it still streams.
    void streamedRepliesAreNotFormattedPerChunk_data()
    {
        QTest::addColumn<bool>("inChat");
        QTest::newRow("chat bubble") << true;
        QTest::newRow("action result") << false;
    }
    void streamedRepliesAreNotFormattedPerChunk()
    {
        QFETCH(bool, inChat);
        PanelFixture f(true);
        f.model->setNoteContent(QStringLiteral("Notatka"));
        if (inChat) {
            f.model->setInputText(QStringLiteral("q"));
            f.model->sendMessage();
        } else {
            f.child<QToolButton>("quickActionsTab")->click();
            f.child<QToolButton>("document_summarize")->click();
        }
        QString reply;
        // 2000 chunks, each tenth being "[x\n" and the rest "**a** [", leave many open brackets
        // and line breaks for the formatter.
        for (int i = 0; i < 2000; ++i) {
            const QString chunk = i % 10 == 9 ? QStringLiteral("[x\n") : QStringLiteral("**a** [");
            reply += chunk;
            f.lastStream()->deliver(chunk);
        }
        qint64 once = 0;
        // once receives the work counted for formatting the whole reply in one pass.
        const QString html = InlineMarkdown::toHtml(reply, once);
        QLabel *label = nullptr;
        std::function<qint64()> work;
        if (inChat) {
            auto *row = f.panel->findChildren<AIChatMessageView *>().last();
            label = row->findChild<QLabel *>(QStringLiteral("bubble"));
            work = [row] { return row->formattingWork(); };
        } else {
            auto *view = f.panel->findChild<AIQuickActionsView *>();
            label = view->findChild<QLabel *>(QStringLiteral("resultText"));
            work = [view] { return view->formattingWork(); };
        }
        // The label reaches the final HTML before the stream ends, so no chunk is left unformatted
        // while it streams.
        QTRY_COMPARE(label->text(), html);
        // All formatting during the stream may cost at most four whole-reply passes.
        QVERIFY2(
            work() <= 4 * once,
            qPrintable(QStringLiteral("%1 steps, %2 for the whole reply").arg(work()).arg(once)));
        f.lastStream()->end();
        // Ending the stream leaves the text as it was.
        QCOMPARE(label->text(), html);
    }

    // At the panel's usual width every button under a reply, on the action
    // grids and in the result panel shows its whole label and its symbol,
    // in both languages.
    // The chosen one of the two tabs stands out from the other, its label
    // readable on it, in the light and the dark look, also when the look
    // changes while the panel is open.
    void chosenTabStandsOut_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void chosenTabStandsOut()
    {
        QFETCH(bool, dark);
        // The opposite look is applied before the panel exists and the chosen one after, so the
        // change while the panel is open is what is tested.
        AppearancePalette::apply(!dark);
        PanelFixture f(true);
        AppearancePalette::apply(dark);
        // Lets the palette change reach the widgets before they are drawn.
        QCoreApplication::processEvents();
        // Sum of the absolute red, green and blue differences, from 0 to 765.
        const auto distance = [](const QColor &a, const QColor &b) {
            return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) +
                qAbs(a.blue() - b.blue());
        };
        for (const char *chosenName : {"chatTab", "quickActionsTab"}) {
            auto *chosen = f.child<QToolButton>(chosenName);
            chosen->click();
            QVERIFY(chosen->isChecked());
            auto *other = f.child<QToolButton>(
                chosenName == std::string_view("chatTab") ? "quickActionsTab" : "chatTab");
            const QImage chosenImage = chosen->grab().toImage();
            const QImage otherImage = other->grab().toImage();
            const auto fill = [](const QImage &image) {
                // Samples near the left edge at half height, scaled by the device pixel ratio
                // because grabbed images are in device pixels.
                return image.pixelColor(QPoint(3, image.height() / 2) * image.devicePixelRatio());
            };
            // The chosen tab's fill must differ from the other tab's by more than 150.
            QVERIFY2(distance(fill(chosenImage), fill(otherImage)) > 150,
                     qPrintable(fill(chosenImage).name() + u" vs "_qs + fill(otherImage).name()));
            // On both tabs, the colour Ink::strongest gives for the image must differ from the
            // fill by more than 200.
            QVERIFY(distance(Ink::strongest(chosenImage), fill(chosenImage)) > 200);
            QVERIFY(distance(Ink::strongest(otherImage), fill(otherImage)) > 200);
        }
        // Puts the light look back for the tests that follow.
        AppearancePalette::apply(false);
    }

    void labelsFitAtTheUsualWidth_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("Polish") << "pl";
        QTest::newRow("English") << "en";
    }
    void labelsFitAtTheUsualWidth()
    {
        QFETCH(QString, language);
        PanelFixture f(true);
        // The language changes after the panel is built, so the labels must follow a live change.
        f.temporary.settings().setAppLanguage(language);
        // The extra height lets every part of both tabs fit on screen.
        f.panel->resize(340, 900);
        f.model->setNoteContent(QStringLiteral("Notatka"));
        f.model->setSelectedText(QStringLiteral("zaznaczone"));
        f.model->setInputText(QStringLiteral("Krótko"));
        f.model->sendMessage();
        f.lastStream()->deliver(QStringLiteral("Tak."));
        f.lastStream()->end();
        // A button fits when it is visible, has an icon, is at least as wide as its size hint, and
        // its text's advance plus the icon's width fits inside its contents rect.
        const auto fits = [](QAbstractButton *button) {
            QVERIFY2(button->isVisible(), qPrintable(button->objectName()));
            QVERIFY2(!button->icon().isNull(), qPrintable(button->objectName()));
            const int text = button->fontMetrics().horizontalAdvance(button->text());
            QVERIFY2(button->width() >= button->sizeHint().width() &&
                         text + button->iconSize().width() <= button->contentsRect().width(),
                     qPrintable(QStringLiteral("%1 \"%2\": %3 wide, needs %4")
                                    .arg(button->objectName(), button->text())
                                    .arg(button->width())
                                    .arg(button->sizeHint().width())));
        };
        auto *row = f.panel->findChildren<AIChatMessageView *>().last();
        // Waits for the reply row's buttons to be laid out; replace shows because text is
        // selected.
        QTRY_VERIFY(row->findChild<QToolButton *>(QStringLiteral("replaceButton"))->isVisible());
        for (const char *name : {"insertButton", "replaceButton", "copyButton"})
            fits(row->findChild<QToolButton *>(QLatin1String(name)));
        // A short reply gets a small bubble.
        auto *bubble = row->findChild<QLabel *>(QStringLiteral("bubble"));
        // Below half the row's width, so a bubble does not always take the whole row.
        QVERIFY2(bubble->width() < row->width() / 2, qPrintable(QString::number(bubble->width())));

        f.child<QToolButton>("quickActionsTab")->click();
        auto *view = f.panel->findChild<AIQuickActionsView *>();
        QTRY_VERIFY(view->findChild<QToolButton *>(QStringLiteral("quick_translateToEnglish"))
                        ->isVisible());
        // Lets the layout settle before widths are read.
        QApplication::processEvents();
        // Every quick and document action button must fit.
        for (QToolButton *button : view->findChildren<QToolButton *>()) {
            if (button->objectName().startsWith(QLatin1String("quick_")) ||
                button->objectName().startsWith(QLatin1String("document_")))
                fits(button);
        }
        QVERIFY(
            view->findChild<BundledIconLabel *>(QStringLiteral("documentActionsSymbol"))->isVisible());

        // A spell check result is what brings both result buttons, with Apply Fixes as the
        // primary.
        view->findChild<QToolButton *>(QStringLiteral("document_spellCheck"))->click();
        f.lastStream()->deliver(QStringLiteral("1. kot → kot"));
        f.lastStream()->end();
        QTRY_VERIFY(view->findChild<QPushButton *>(QStringLiteral("primaryButton"))->isVisible());
        for (const char *name : {"primaryButton", "copyResultButton"})
            fits(view->findChild<QPushButton *>(QLatin1String(name)));
        QVERIFY(!view->findChild<QToolButton *>(QStringLiteral("dismissButton"))->icon().isNull());
    }

    // The missing-key sign and the avatars are the program's own symbols,
    // whatever the desktop's icon theme.
    void symbolsAreTheProgramsOwn()
    {
        // A theme that does not exist finds no icons, so anything shown must come from the
        // program's own resources.
        QIcon::setThemeName(QStringLiteral("no-such-theme"));
        PanelFixture f(false);
        auto *key = f.child<BundledIconLabel>("missingKeySymbol");
        QVERIFY(key && key->isVisible());
        QCOMPARE(key->resourcePath(), AssistantLook::symbolPath(QStringLiteral("key-fill")));
        // The missing-key symbol is sized 32 by 32.
        QCOMPARE(key->sizeHint(), QSize(32, 32));
        // Gemini has a key, so the chat shows and a message can be sent.
        f.model->selectProvider(AIProviderType::gemini);
        f.model->setInputText(QStringLiteral("q"));
        f.model->sendMessage();
        auto *row = f.panel->findChildren<AIChatMessageView *>().first();
        QCOMPARE(row->findChild<BundledIconLabel *>(QStringLiteral("userAvatar"))->resourcePath(),
                 AssistantLook::symbolPath(QStringLiteral("person-circle-fill")));
        // Drawn sharp at a high device pixel ratio, in the symbol's colour.
        const QIcon icon = AssistantLook::symbol(QStringLiteral("key-fill"), QColor(Qt::red));
        // 16 by 16 at a ratio of 2 must be drawn at 32 by 32 real pixels, not scaled up.
        const QPixmap pixmap = icon.pixmap(QSize(16, 16), 2.0);
        QCOMPARE(pixmap.size(), QSize(32, 32));
        QCOMPARE(pixmap.devicePixelRatio(), 2.0);
        const QImage image = pixmap.toImage();
        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                red += image.pixelColor(x, y).alpha() > 200 && image.pixelColor(x, y).red() > 200;
        QVERIFY(red > 50);
        // Restores the default theme for the tests that follow.
        QIcon::setThemeName(QString());
    }

    // Each action is one undo step on the text edit; before a text edit is
    // set, and once it is gone, none changes anything (also not the
    // document the gone edit showed).
    void editorActionsReachOnlyALiveTextEdit()
    {
        // The document belongs to the test and outlives the edit that shows it.
        QTextDocument document(QStringLiteral("kept"));
        TextEditEditorActions actions;
        const auto everyAction = [&actions] {
            actions.insertAtCursor(QStringLiteral("X"));
            actions.replaceSelection(QStringLiteral("X"));
            actions.replaceDocument(QStringLiteral("X"));
            actions.insertAtTop(QStringLiteral("X"));
        };
        // With no text edit set, every action does nothing.
        everyAction();
        auto *edit = new QTextEdit;
        // The edit shows the test's document, which it does not delete with itself.
        edit->setDocument(&document);
        actions.setTextEdit(edit);
        actions.insertAtTop(QStringLiteral("top"));
        // Inserting at the top puts a blank line between the new text and the old.
        QCOMPARE(document.toPlainText(), QStringLiteral("top\n\nkept"));
        document.undo();
        QCOMPARE(document.toPlainText(), QStringLiteral("kept"));
        delete edit;
        // After the edit is deleted, every action leaves the still-living document unchanged.
        everyAction();
        QCOMPARE(document.toPlainText(), QStringLiteral("kept"));
    }
};

// Creates the QApplication the widgets need and runs every slot of the test class.
QTEST_MAIN(AssistantPanelTest)
#include "tst_assistantpanel.moc"
