// The assistant's view model over scripted providers: the chat, the actions,
// the system prompt, and the streams they start.

#include "Assistant/AIAssistantViewModel.h"
#include "Assistant/Support/ScriptedProvider.h"
#include "Store/Text/Graphemes.h"
#include "Support/TemporarySettings.h"
#include "Support/TestEnvironment.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Bundles per-test settings, a scripted provider factory and the view model under test. Members
// are declared in that order, so the model, which is built from the other two, is destroyed first
// and never outlives the settings or the factory it was given.
struct Fixture
{
    // Settings that last for one test only, so a language, provider or model chosen in one case
    // cannot leak into the next.
    TemporarySettings temporary;
    ScriptedProviderFactory factory;
    // Held through unique_ptr so a test can reset it early and then check that neither streams nor
    // held keyring answers reach a model that is gone.
    std::unique_ptr<AIAssistantViewModel> model;

    // By default a key is stored for the claude type, the provider the tests expect to find
    // selected at start. Passing false leaves the keyring empty, so sends are refused with the
    // missing-key error.
    explicit Fixture(bool withKey = true)
    {
        if (withKey)
            factory.keys.insert(AIProviderType::claude, QStringLiteral("sk-ant"));
        // The key is inserted before construction, but construction itself makes no keyring
        // queries (keyQueries stays 0 in a later test).
        model = std::make_unique<AIAssistantViewModel>(temporary.settings(), factory);
    }
    // Every request the factory has started, in order, for chat and actions alike. Tests clear it
    // when they want to count only later requests.
    QList<ScriptedCall> &calls() { return *factory.calls; }
    // Returns the stream of the most recent request, or null when none was started. Because chat
    // and actions share one list, read it right after the send or action it belongs to.
    ScriptedStream *lastStream()
    {
        return calls().isEmpty() ? nullptr : calls().last().stream.data();
    }
    // Goes through the input property and then sendMessage, the way the panel does, so the
    // trimming, clearing and restoring of the input are all exercised.
    void send(const QString &text)
    {
        model->setInputText(text);
        model->sendMessage();
    }
};

// Flattens messages into one string so tests can compare a whole conversation: each message
// becomes the first letter of its role's raw value, a colon and its content, plus an ellipsis
// while it streams, and the parts are joined with bars. For example, a user "q" followed by an
// empty streaming reply gives "u:q|a:…".
QString contents(const QList<AIMessage> &messages)
{
    QStringList parts;
    for (const AIMessage &message : messages)
        parts << AIMessage::rawValue(message.role).left(1) + QLatin1Char(':') + message.content +
                (message.isStreaming ? QStringLiteral("…") : QString());
    return parts.join(QLatin1Char('|'));
}

} // namespace

class AssistantViewModelTest : public QObject
{
    Q_OBJECT

private slots:
    // Points standard paths away from the user's real locations for the whole run.
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    // Sending trims the text, clears the input, appends the user message plus an empty streaming
    // reply, and starts exactly one request.
    void sendingTrimsAndStartsAReply()
    {
        Fixture f;
        f.model->setNoteTitle(QStringLiteral("Plan"));
        QSignalSpy input(f.model.get(), &AIAssistantViewModel::inputTextChanged);
        f.send(QStringLiteral("  Skróć to \n"));
        QCOMPARE(f.model->inputText(), QString());
        QCOMPARE(contents(f.model->messages()), QStringLiteral("u:Skróć to|a:…"));
        QVERIFY(f.model->isStreaming());
        QCOMPARE(f.calls().size(), 1);
        // The provider gets only the user message; the empty streaming reply stays local.
        QCOMPARE(contents(f.calls().first().messages), QStringLiteral("u:Skróć to"));
        // Chat requests ask for 8192 tokens, while quick actions further down ask for 4096.
        QCOMPARE(f.calls().first().maxTokens, 8192);
        QCOMPARE(f.calls().first().systemPrompt, f.model->buildSystemPrompt());
        // Two changes: one when the text is set and one when sending clears it.
        QCOMPARE(input.count(), 2);
    }

    // A blank input is refused silently with no error. With no key, the refusal shows an error in
    // the app language taken from the settings.
    void blankInputOrNoKeySendsNothing_data()
    {
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("error");
        QTest::newRow("blank input") << true << "pl"
                                     << " \n\t "
                                     << "";
        QTest::newRow("no key, Polish") << false << "pl"
                                        << "Hej"
                                        << "Skonfiguruj klucz API w Ustawieniach → Asystent AI";
        QTest::newRow("no key, English") << false << "en"
                                         << "Hej"
                                         << "Configure API key in Settings → AI Assistant";
    }
    void blankInputOrNoKeySendsNothing()
    {
        QFETCH(bool, withKey);
        QFETCH(QString, language);
        QFETCH(QString, input);
        QFETCH(QString, error);
        Fixture f(withKey);
        // The language is set after the model is built, so the error text must be looked up from
        // settings at send time.
        f.temporary.settings().setAppLanguage(language);
        f.send(input);
        // A refused send leaves the input as typed, so the user can try again.
        QCOMPARE(f.model->inputText(), input);
        QVERIFY(f.model->messages().isEmpty());
        QCOMPARE(f.model->error().value_or(QString()), error);
        QVERIFY(f.calls().isEmpty());
        QVERIFY(!f.model->isStreaming());
    }

    // Each row scripts how a reply ends: "end" finishes normally, "error" ends with HTTP 401,
    // "stop" and "clear" act on the model. The last two columns give the expected conversation and
    // error.
    void chatReplyEndings_data()
    {
        QTest::addColumn<QStringList>("chunks");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<QString>("error");
        QTest::newRow("chunks, normal end") << QStringList{"Ala ", "ma"} << "end"
                                            << "u:q|a:Ala ma"
                                            << "";
        QTest::newRow("no chunk, normal end: empty reply stays") << QStringList{} << "end"
                                                                 << "u:q|a:"
                                                                 << "";
        // A failure before any text removes the empty reply and leaves only the question. Once
        // text has arrived, the partial reply stays.
        QTest::newRow("error before any chunk: reply removed") << QStringList{} << "error"
                                                               << "u:q"
                                                               << "HTTP 401: invalid x-api-key";
        QTest::newRow("error after chunks: partial reply stays") << QStringList{"Pół"} << "error"
                                                                 << "u:q|a:Pół"
                                                                 << "HTTP 401: invalid x-api-key";
        // Stopping is not a failure: even an empty reply stays, and no error is shown.
        QTest::newRow("stop before first chunk: empty reply stays, no error")
            << QStringList{} << "stop"
            << "u:q|a:"
            << "";
        QTest::newRow("stop after a chunk keeps it") << QStringList{"Raz"} << "stop"
                                                     << "u:q|a:Raz"
                                                     << "";
        // Clearing during the reply empties the whole conversation, so the expected string is
        // empty.
        QTest::newRow("clear during the reply") << QStringList{"Raz"} << "clear"
                                                << ""
                                                << "";
    }
    void chatReplyEndings()
    {
        QFETCH(QStringList, chunks);
        QFETCH(QString, ending);
        QFETCH(QString, conversation);
        QFETCH(QString, error);
        Fixture f;
        f.send(QStringLiteral("q"));
        // Watched through QPointer so the test can see when the stream object is deleted.
        QPointer<ScriptedStream> stream = f.lastStream();
        QVERIFY(stream);
        for (const QString &chunk : chunks)
            stream->deliver(chunk);
        if (ending == QLatin1String("end"))
            stream->end();
        else if (ending == QLatin1String("error"))
            stream->end(AIError::httpError(401, QStringLiteral("invalid x-api-key")));
        else if (ending == QLatin1String("stop"))
            f.model->stopChat();
        else
            f.model->clearChat();
        QCOMPARE(contents(f.model->messages()), conversation);
        QCOMPARE(f.model->error().value_or(QString()), error);
        QVERIFY(!f.model->isStreaming());
        // Stop and clear must mark the stream abandoned; a normal end or an error does not need
        // that check.
        if (ending == QLatin1String("stop") || ending == QLatin1String("clear"))
            QVERIFY(stream->wasAbandoned());
        // Chunks that come after the end go nowhere.
        if (stream)
            stream->deliver(QStringLiteral("late"));
        QCOMPARE(contents(f.model->messages()), conversation);
        // QTRY_VERIFY spins the event loop until the pointer clears, so the stream may be deleted
        // after the ending rather than at once.
        QTRY_VERIFY(!stream);
    }

    // While one reply streams, a second send starts nothing and keeps its text in the input.
    void aSecondSendWaitsForTheReplyAndThenCarriesTheWholeChat()
    {
        Fixture f;
        f.send(QStringLiteral("pierwsze"));
        f.send(QStringLiteral("drugie"));
        QCOMPARE(f.calls().size(), 1);
        QCOMPARE(f.model->inputText(), QStringLiteral("drugie"));
        f.model->stopChat();
        // sendMessage alone picks up the text that was kept in the input.
        f.model->sendMessage();
        QCOMPARE(f.calls().size(), 2);
        // The second request carries the whole history, including the stopped empty reply, which
        // now has no streaming mark.
        QCOMPARE(contents(f.calls().last().messages), QStringLiteral("u:pierwsze|a:|u:drugie"));
    }

    // Chat and document actions get separate streams and separate stop methods, and neither stop
    // touches the other.
    void chatAndActionRunSideBySideAndStopSeparately()
    {
        Fixture f;
        f.model->setNoteContent(QStringLiteral("Notatka"));
        f.send(QStringLiteral("q"));
        QPointer<ScriptedStream> chat = f.lastStream();
        f.model->performDocumentAction(AIDocumentAction::summarize);
        QPointer<ScriptedStream> action = f.lastStream();
        QVERIFY(chat && action && chat != action);
        chat->deliver(QStringLiteral("czat"));
        action->deliver(QStringLiteral("wynik"));
        // Chat text goes into the conversation, which is still marked as streaming; action text
        // goes only into the quick action result.
        QCOMPARE(contents(f.model->messages()), QStringLiteral("u:q|a:czat…"));
        QCOMPARE(f.model->quickAction().quickActionResult(), QStringLiteral("wynik"));

        f.model->stopChat();
        QVERIFY(!f.model->isStreaming());
        // After stopChat the action keeps streaming, and its stream is neither ended nor blocked.
        QVERIFY(f.model->quickAction().isQuickActionStreaming());
        QVERIFY(action && !action->hasEnded());
        action->deliver(QStringLiteral(" dalej"));
        QCOMPARE(f.model->quickAction().quickActionResult(), QStringLiteral("wynik dalej"));

        f.send(QStringLiteral("q2"));
        QPointer<ScriptedStream> chat2 = f.lastStream();
        // stopAction ends only the action; the chat started just before keeps streaming.
        f.model->stopAction();
        QVERIFY(!f.model->quickAction().isQuickActionStreaming());
        QVERIFY(f.model->isStreaming());
        QVERIFY(chat2 && !chat2->hasEnded());
        chat2->deliver(QStringLiteral("ok"));
        chat2->end();
        QCOMPARE(contents(f.model->messages()), QStringLiteral("u:q|a:czat|u:q2|a:ok"));
        QCOMPARE(f.model->quickAction().quickActionResult(), QStringLiteral("wynik dalej"));
        // Neither stop leaves an error behind.
        QCOMPARE(f.model->error(), std::nullopt);
    }

    // Destroying the model must delete both its streams at once; the check runs without spinning
    // the event loop.
    void noStreamOutlivesTheViewModel()
    {
        Fixture f;
        f.model->setNoteContent(QStringLiteral("x"));
        f.send(QStringLiteral("q"));
        QPointer<ScriptedStream> chat = f.lastStream();
        f.model->performDocumentAction(AIDocumentAction::summarize);
        QPointer<ScriptedStream> action = f.lastStream();
        f.model.reset();
        QVERIFY(!chat);
        QVERIFY(!action);
    }

    void quickActions()
    {
        Fixture f;
        // An empty selection starts nothing and leaves the result unset rather than empty.
        f.model->performQuickAction(AIQuickAction::shorten, QString());
        QVERIFY(f.calls().isEmpty());
        QCOMPARE(f.model->quickAction().quickActionResult(), std::nullopt);

        // A whitespace-only selection is not trimmed, unlike chat input: it is sent exactly as
        // given.
        f.model->performQuickAction(AIQuickAction::fixGrammar, QStringLiteral("  "));
        QCOMPARE(f.calls().size(), 1);
        QCOMPARE(contents(f.calls().last().messages), QStringLiteral("u:  "));
        QCOMPARE(f.calls().last().systemPrompt,
                 AIQuickActionValues::prompt(AIQuickAction::fixGrammar));
        QCOMPARE(f.calls().last().maxTokens, 4096);
        // Once an action starts, the result is an empty string rather than unset, so a started
        // action can be told apart from none.
        QCOMPARE(f.model->quickAction().quickActionResult(), QString(""));
        QCOMPARE(f.model->quickAction().quickActionOriginal(), QStringLiteral("  "));
        QCOMPARE(f.model->quickAction().quickActionResultType(),
                 AIActionResultType::replaceSelection);
        QVERIFY(f.model->quickAction().isQuickActionStreaming());
        // One action at a time.
        f.model->performQuickAction(AIQuickAction::expand, QStringLiteral("x"));
        QCOMPARE(f.calls().size(), 1);
        f.lastStream()->deliver(QStringLiteral("A"));
        f.lastStream()->deliver(QStringLiteral("B"));
        f.lastStream()->end();
        // Chunks are appended in arrival order: "A" then "B" gives "AB".
        QCOMPARE(f.model->quickAction().quickActionResult(), QStringLiteral("AB"));
        QVERIFY(!f.model->quickAction().isQuickActionStreaming());
    }

    // Each row gives the chunks delivered before the action either fails with HTTP 500 or is
    // stopped, then the expected result and error.
    void actionFailuresAndStops_data()
    {
        QTest::addColumn<QStringList>("chunks");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("error");
        // Unlike a chat reply, a failure before any chunk leaves an empty result rather than
        // removing it. The error text is "HTTP 500" alone because no message is given.
        QTest::newRow("failure before any chunk") << QStringList{} << false << ""
                                                  << "HTTP 500";
        QTest::newRow("failure after a chunk") << QStringList{"pół"} << false << "pół"
                                               << "HTTP 500";
        QTest::newRow("stop keeps the partial result") << QStringList{"pół"} << true << "pół"
                                                       << "";
    }
    void actionFailuresAndStops()
    {
        QFETCH(QStringList, chunks);
        QFETCH(bool, stop);
        QFETCH(QString, result);
        QFETCH(QString, error);
        Fixture f;
        f.model->setNoteContent(QStringLiteral("Tekst"));
        f.model->performDocumentAction(AIDocumentAction::simplify);
        ScriptedStream *stream = f.lastStream();
        for (const QString &chunk : chunks)
            stream->deliver(chunk);
        if (stop)
            f.model->stopAction();
        else
            stream->end(AIError::httpError(500, std::nullopt));
        // The partial text is kept whether the action fails or is stopped.
        QCOMPARE(f.model->quickAction().quickActionResult(), result);
        QCOMPARE(f.model->error().value_or(QString()), error);
        QVERIFY(!f.model->quickAction().isQuickActionStreaming());
        // simplify keeps its replaceDocument result type even after a failure or a stop.
        QCOMPARE(f.model->quickAction().quickActionResultType(),
                 AIActionResultType::replaceDocument);
    }

    void documentActionsSendTheWholeNote()
    {
        Fixture f;
        // With no note content, a document action starts nothing.
        f.model->performDocumentAction(AIDocumentAction::summarize);
        QVERIFY(f.calls().isEmpty());
        // 25,000 single-cluster characters, more than the 20,000-cluster cut applied to the chat
        // prompt, to show that document actions send the note whole.
        const QString note = QString(25000, QLatin1Char('x'));
        f.model->setNoteContent(note);
        f.model->performQuickAction(AIQuickAction::shorten, QStringLiteral("sel"));
        // The shorten action has to end first, because a second action is ignored while one
        // streams.
        f.lastStream()->end();
        QCOMPARE(f.model->quickAction().quickActionOriginal(), QStringLiteral("sel"));
        f.model->performDocumentAction(AIDocumentAction::generateTOC);
        QCOMPARE(f.calls().last().messages.first().content, note);
        QCOMPARE(f.calls().last().maxTokens, 8192);
        // A document action drops the selection kept by the earlier quick action.
        QCOMPARE(f.model->quickAction().quickActionOriginal(), std::nullopt);
        // generateTOC asks for its result to be inserted at the top of the note.
        QCOMPARE(f.model->quickAction().quickActionResultType(), AIActionResultType::insertAtTop);
    }

    // Spell check first yields a review. Applying the corrections then starts a second request
    // that rewrites the whole note.
    void spellingReviewThenCorrections()
    {
        Fixture f;
        f.model->setNoteContent(QStringLiteral("Blendy tu są."));
        f.model->performDocumentAction(AIDocumentAction::spellCheck);
        QCOMPARE(f.model->quickAction().quickActionResultType(), AIActionResultType::review);
        f.lastStream()->deliver(QStringLiteral("1. Blendy → Błędy"));
        f.lastStream()->end();
        // The corrections request sends the note itself, not the review text, under the
        // corrections prompt.
        f.model->applySpellCheckCorrections();
        QCOMPARE(f.calls().size(), 2);
        QCOMPARE(f.calls().last().systemPrompt,
                 AIDocumentActionValues::spellCheckCorrectionsPrompt());
        QCOMPARE(contents(f.calls().last().messages), QStringLiteral("u:Blendy tu są."));
        // The new request resets the result to empty and changes the type from review to
        // replaceDocument.
        QCOMPARE(f.model->quickAction().quickActionResult(), QString(""));
        QCOMPARE(f.model->quickAction().quickActionResultType(),
                 AIActionResultType::replaceDocument);
        QCOMPARE(f.model->quickAction().quickActionOriginal(), std::nullopt);
        f.lastStream()->end();
        // Dismissing unsets the result and returns the type to replaceSelection, the same value
        // seen before any action.
        f.model->quickAction().dismissResult();
        QCOMPARE(f.model->quickAction().quickActionResult(), std::nullopt);
        QCOMPARE(f.model->quickAction().quickActionResultType(),
                 AIActionResultType::replaceSelection);
    }

    void aMissingKeyKeepsAnEarlierResult()
    {
        Fixture f;
        f.model->performQuickAction(AIQuickAction::shorten, QStringLiteral("a"));
        f.lastStream()->deliver(QStringLiteral("wynik"));
        f.lastStream()->end();
        // The fixture stores no key for openai, so the next action is refused.
        f.model->selectProvider(AIProviderType::openai);
        f.model->performQuickAction(AIQuickAction::shorten, QStringLiteral("b"));
        // The earlier result survives the refusal. The error is in Polish because these settings
        // have no language set.
        QCOMPARE(f.model->quickAction().quickActionResult(), QStringLiteral("wynik"));
        QCOMPARE(f.model->error(),
                 QStringLiteral("Skonfiguruj klucz API w Ustawieniach → Asystent AI"));
    }

    void choosingServiceAndModel()
    {
        Fixture f;
        // The factory reports whatever model is stored in settings under the type's raw value, so
        // the test sees what the view model saved.
        f.factory.modelFor = [&f](AIProviderType type) {
            return f.temporary.settings().aiModel(AIProviderTypeValues::rawValue(type));
        };
        f.factory.keys.insert(AIProviderType::gemini, QStringLiteral("AIza"));
        QSignalSpy model(f.model.get(), &AIAssistantViewModel::selectedModelChanged);
        f.model->selectProvider(AIProviderType::gemini);
        // Choosing a provider writes its raw value to settings and loads the default model stored
        // for it.
        QCOMPARE(f.temporary.settings().aiProvider(), QStringLiteral("gemini"));
        QCOMPARE(f.model->selectedModel(), QStringLiteral("gemini-2.0-flash"));
        QVERIFY(f.model->hasProvider());
        f.model->selectModel(QStringLiteral("gemini-1.5-pro"));
        // Two changes, one from the provider switch and one from the new model; choosing the same
        // model again emits nothing.
        QCOMPARE(model.count(), 2);
        f.model->selectModel(QStringLiteral("gemini-1.5-pro"));
        QCOMPARE(model.count(), 2);
        f.send(QStringLiteral("q"));
        // A send uses the provider type and model chosen just before it.
        QCOMPARE(f.calls().last().model, QStringLiteral("gemini-1.5-pro"));
        QCOMPARE(f.calls().last().type, AIProviderType::gemini);
        f.model->stopChat();
        // stopChat comes first so the streaming reply does not hold things up; openai has no key,
        // so no provider is available.
        f.model->selectProvider(AIProviderType::openai);
        QVERIFY(!f.model->hasProvider());
        QCOMPARE(f.model->selectedModel(), QStringLiteral("gpt-4o"));
    }

    void keyPresenceIsRememberedAndRefreshedWhenKeysChange()
    {
        Fixture f;
        // Made with the window, the model leaves the keyring alone until
        // its panel is shown.
        QCOMPARE(f.factory.keyQueries, 0);
        // Keyring queries start only with refreshProvider, and their answers are remembered per
        // type.
        f.model->refreshProvider();
        QVERIFY(f.model->hasKey(AIProviderType::claude));
        QVERIFY(!f.model->hasKey(AIProviderType::gemini));
        const int queries = f.factory.keyQueries;
        // Repeated hasKey calls are answered from memory, so the query count does not grow.
        for (int i = 0; i < 10; ++i)
            f.model->hasKey(AIProviderType::gemini);
        QCOMPARE(f.factory.keyQueries, queries);
        QSignalSpy presence(f.model.get(), &AIAssistantViewModel::keyPresenceChanged);
        f.model->selectProvider(AIProviderType::gemini);
        QVERIFY(!f.model->hasProvider());
        // setKey on the factory tells the model that keys changed. The model asks again and emits
        // keyPresenceChanged exactly once.
        f.factory.setKey(AIProviderType::gemini, QStringLiteral("AIza"));
        QCOMPARE(presence.count(), 1);
        QVERIFY(f.model->hasKey(AIProviderType::gemini));
        f.send(QStringLiteral("q"));
        // The send goes out with the key stored after the switch.
        QCOMPARE(f.calls().last().apiKey, QStringLiteral("AIza"));
    }

    // The keyring answers when it likes: asking returns at once, the state
    // reads "checking" until the answer, and a later question keeps the last
    // answer on show until its own comes.
    void keyStateIsCheckingUntilTheKeyringAnswers()
    {
        using K = AIAssistantViewModel::KeyState;
        Fixture f;
        // With answers held, the factory queues each keyring answer until releaseAll, instead of
        // answering at once.
        f.factory.holdAnswers(true);
        QSignalSpy presence(f.model.get(), &AIAssistantViewModel::keyPresenceChanged);
        f.model->refreshProvider();
        // One held answer per provider type, four in all.
        QCOMPARE(f.factory.heldAnswers(), 4);
        for (AIProviderType type : AIProviderTypeValues::allCases())
            QCOMPARE(f.model->keyState(type), K::checking);
        // While checking, no key counts as present and no provider is available, and no presence
        // change is emitted yet.
        QVERIFY(!f.model->hasKey(AIProviderType::claude));
        QVERIFY(!f.model->hasProvider());
        QCOMPARE(presence.count(), 0);
        // Releasing the answers settles each state: claude has a key, openai does not.
        f.factory.releaseAll();
        QCOMPARE(f.model->keyState(AIProviderType::claude), K::present);
        QCOMPARE(f.model->keyState(AIProviderType::openai), K::missing);
        QVERIFY(f.model->hasProvider());
        QVERIFY(presence.count() > 0);

        // After the keys are cleared, a second refresh keeps showing present until its own answer
        // is released.
        f.factory.keys.clear();
        f.model->refreshProvider();
        QCOMPARE(f.model->keyState(AIProviderType::claude), K::present);
        f.factory.releaseAll();
        QCOMPARE(f.model->keyState(AIProviderType::claude), K::missing);
    }

    // A message sent before the chosen service's key is known shows as sent
    // at once and goes out when the answer comes, with the key and service
    // of that moment; whatever happened meanwhile, nothing goes out with a
    // provider made before it.
    void aMessageSentWhileTheKeyringThinksWaitsForIt_data()
    {
        // meanwhile names what happens while the key answer is held. sentWith lists "type key" for
        // each request that goes out. input is the text expected back in the input field, and
        // error the error shown.
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("sentWith");
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("error");
        const QString missing = QStringLiteral("Configure API key in Settings → AI Assistant");
        QTest::newRow("nothing: sent with the key") << ""
                                                    << "claude sk-ant"
                                                    << "u:q|a:…"
                                                    << ""
                                                    << "";
        // Without a key, the message and reply shown early are taken back, and the untrimmed
        // original text is put back in the input.
        QTest::newRow("no key: taken back, input restored") << "no key"
                                                            << ""
                                                            << ""
                                                            << "  q " << missing;
        QTest::newRow("key replaced: the new one") << "replace key"
                                                   << "claude sk-new"
                                                   << "u:q|a:…"
                                                   << ""
                                                   << "";
        QTest::newRow("service changed: the new service") << "choose gemini"
                                                          << "gemini AIza"
                                                          << "u:q|a:…"
                                                          << ""
                                                          << "";
        QTest::newRow("service changed to one without a key") << "choose openai"
                                                              << ""
                                                              << ""
                                                              << "  q " << missing;
        // A stop during the wait sends nothing and keeps the empty reply without the streaming
        // mark.
        QTest::newRow("stopped: the empty reply stays") << "stop"
                                                        << ""
                                                        << "u:q|a:"
                                                        << ""
                                                        << "";
        QTest::newRow("cleared") << "clear"
                                 << ""
                                 << ""
                                 << ""
                                 << "";
    }
    void aMessageSentWhileTheKeyringThinksWaitsForIt()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, sentWith);
        QFETCH(QString, conversation);
        QFETCH(QString, input);
        QFETCH(QString, error);
        Fixture f;
        f.temporary.settings().setAppLanguage(QStringLiteral("en"));
        // A gemini key is stored so that switching to it during the wait can succeed.
        f.factory.keys.insert(AIProviderType::gemini, QStringLiteral("AIza"));
        // The claude key is removed before holding starts, so the held answer reports it missing.
        if (meanwhile == QLatin1String("no key"))
            f.factory.keys.remove(AIProviderType::claude);
        f.factory.holdAnswers(true);
        f.send(QStringLiteral("  q "));
        QCOMPARE(f.model->inputText(), QString());
        QCOMPARE(contents(f.model->messages()), QStringLiteral("u:q|a:…"));
        QVERIFY(f.model->isStreaming());
        // The message shows as sent at once, but no request goes out until the key answer arrives.
        QVERIFY(f.calls().isEmpty());
        // A second send is refused while the first waits.
        f.send(QStringLiteral("drugie"));
        QCOMPARE(contents(f.model->messages()), QStringLiteral("u:q|a:…"));
        // The refused second text is cleared so that any later restore check sees only the first
        // text.
        f.model->setInputText(QString());

        if (meanwhile == QLatin1String("replace key"))
            f.factory.setKey(AIProviderType::claude, QStringLiteral("sk-new"));
        else if (meanwhile == QLatin1String("choose gemini"))
            f.model->selectProvider(AIProviderType::gemini);
        else if (meanwhile == QLatin1String("choose openai"))
            f.model->selectProvider(AIProviderType::openai);
        else if (meanwhile == QLatin1String("stop"))
            f.model->stopChat();
        else if (meanwhile == QLatin1String("clear"))
            f.model->clearChat();
        f.factory.releaseAll();

        QStringList sent;
        // Builds one "type key" entry per request, such as "claude sk-ant", joined by commas; it
        // stays empty when nothing went out.
        for (const ScriptedCall &call : f.calls())
            sent << AIProviderTypeValues::rawValue(call.type) + QLatin1Char(' ') + call.apiKey;
        QCOMPARE(sent.join(QLatin1Char(',')), sentWith);
        if (!f.calls().isEmpty())
            QCOMPARE(contents(f.calls().first().messages), QStringLiteral("u:q"));
        QCOMPARE(contents(f.model->messages()), conversation);
        if (!input.isEmpty())
            QCOMPARE(f.model->inputText(), input);
        QCOMPARE(f.model->error().value_or(QString()), error);
        // The model is still streaming exactly when a request went out.
        QCOMPARE(f.model->isStreaming(), !sentWith.isEmpty());
    }

    void anActionAskedForWhileTheKeyringThinksWaitsForIt_data()
    {
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<int>("calls");
        QTest::addColumn<QString>("result");
        // Rows give whether the selected type's key exists, whether the action is stopped during
        // the wait, the expected number of requests, and the result then shown.
        QTest::newRow("key comes") << true << false << 1 << "";
        QTest::newRow("no key: the last result stays") << false << false << 0 << "stary";
        QTest::newRow("stopped") << true << true << 0 << "stary";
    }
    void anActionAskedForWhileTheKeyringThinksWaitsForIt()
    {
        QFETCH(bool, withKey);
        QFETCH(bool, stop);
        QFETCH(int, calls);
        QFETCH(QString, result);
        Fixture f;
        f.model->setNoteContent(QStringLiteral("Notatka"));
        // The first action runs with answers given at once, to leave the earlier result "stary".
        f.model->performQuickAction(AIQuickAction::shorten, QStringLiteral("a"));
        f.lastStream()->deliver(QStringLiteral("stary"));
        f.lastStream()->end();
        // The earlier request is forgotten so the counts below start at zero.
        f.calls().clear();
        if (!withKey)
            f.factory.keys.clear();
        // setKey is called after holding starts, so any keyring question it leads to is held as
        // well.
        f.factory.holdAnswers(true);
        f.factory.setKey(AIProviderType::gemini, QStringLiteral("AIza"));

        f.model->performDocumentAction(AIDocumentAction::summarize);
        // The action shows as streaming at once, but the earlier result stays on show until the
        // key answer arrives.
        QVERIFY(f.model->quickAction().isQuickActionStreaming());
        QCOMPARE(f.model->quickAction().quickActionResult(), QStringLiteral("stary"));
        // The second action is ignored while the first waits, so at most one request goes out, and
        // it carries the note.
        f.model->performQuickAction(AIQuickAction::fixGrammar, QStringLiteral("b"));
        if (stop)
            f.model->stopAction();
        f.factory.releaseAll();
        QCOMPARE(f.calls().size(), calls);
        QCOMPARE(f.model->quickAction().quickActionResult(), result);
        QCOMPARE(f.model->quickAction().isQuickActionStreaming(), calls > 0);
        // An error is shown only when the key is missing; a stop shows none.
        QCOMPARE(f.model->error().has_value(), !withKey);
        if (calls > 0)
            QCOMPARE(contents(f.calls().first().messages), QStringLiteral("u:Notatka"));
    }

    // The model may go while the keyring still thinks, or the keyring may
    // never answer: nothing is told to a model that is gone.
    void aModelDestroyedWhileTheKeyringThinksIsNotTold()
    {
        // Keyring answers are held for the refresh, the chat send and the document action alike.
        Fixture f;
        f.factory.holdAnswers(true);
        f.model->refreshProvider();
        f.send(QStringLiteral("q"));
        f.model->performDocumentAction(AIDocumentAction::summarize);
        QVERIFY(f.factory.heldAnswers() > 0);
        // Once the model is gone, releasing the held answers must start no request.
        f.model.reset();
        f.factory.releaseAll();
        QVERIFY(f.calls().isEmpty());
    }

    void systemPromptGolden()
    {
        Fixture f;
        // The expected prompt is read from a fixture file as UTF-8 and must match exactly.
        QFile golden(TestEnvironment::fixturePath(QStringLiteral("assistant/system-prompt.txt")));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        const QString expected = QString::fromUtf8(golden.readAll());
        f.model->setNoteTitle(QStringLiteral("Lista zakupów"));
        // The inputs cover a whitespace-only selection, a Markdown note with an emoji, and a
        // non-ASCII title.
        f.model->setSelectedText(QStringLiteral(" "));
        f.model->setNoteContent(QStringLiteral("# Zakupy\n- mleko\n- chleb 🍞"));
        QCOMPARE(f.model->buildSystemPrompt(), expected);

        Fixture bare;
        // With no title, selection or note, the prompt holds only the instructions, and the full
        // prompt must begin with them followed by the title section.
        const QString instructions = bare.model->buildSystemPrompt();
        QVERIFY(expected.startsWith(instructions + QStringLiteral("\n\n## TYTUŁ NOTATKI\n")));
        QVERIFY(instructions.endsWith(QStringLiteral("wykonać polecenie.")));
        // Eleven newlines, so the instructions take exactly twelve lines.
        QCOMPARE(instructions.count(QLatin1Char('\n')), 11);
    }

    void noteIsCutAtTwentyThousandCharacters_data()
    {
        QTest::addColumn<int>("clusters");
        QTest::addColumn<bool>("cut");
        // Exactly 20,000 clusters are sent whole; one more cluster triggers the cut and the
        // marker.
        QTest::newRow("20,000 clusters sent whole") << 20000 << false;
        QTest::newRow("20,001 clusters cut with the marker") << 20001 << true;
    }
    void noteIsCutAtTwentyThousandCharacters()
    {
        QFETCH(int, clusters);
        QFETCH(bool, cut);
        // Each unit is one cluster of several UTF-16 code units.
        const QStringList units{QStringLiteral("👨‍👩‍👧"), QStringLiteral("e\u0301"),
                                QStringLiteral("ł"), QStringLiteral("🇵🇱")};
        QString note;
        // Cycling through the units makes the cluster count differ from the QString length, so a
        // cut made by code units would fail the checks.
        for (int i = 0; i < clusters; ++i)
            note += units.at(i % units.size());
        // Makes sure the input really has the intended number of clusters before the model sees
        // it.
        QCOMPARE(Graphemes::count(note), qsizetype(clusters));
        Fixture f;
        f.model->setNoteContent(note);
        const QString prompt = f.model->buildSystemPrompt();
        const QString section = QStringLiteral("\n\n## PEŁNA TREŚĆ NOTATKI\n");
        // Everything after the note heading is taken as the note text as sent, which holds only
        // while that section comes last in the prompt.
        const QString sent = prompt.mid(prompt.indexOf(section) + section.size());
        if (cut) {
            QVERIFY(sent.endsWith(QStringLiteral("\n[...obcięto...]")));
            // Once the marker is removed, exactly 20,000 clusters must remain, and they must be a
            // prefix of the note, so no cluster was split at the cut.
            const QString kept = sent.chopped(QStringLiteral("\n[...obcięto...]").size());
            QCOMPARE(Graphemes::count(kept), qsizetype(20000));
            QVERIFY(note.startsWith(kept));
        } else {
            QCOMPARE(sent, note);
        }
    }
};

// Runs the tests without a GUI application. The moc include that follows is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(AssistantViewModelTest)
#include "tst_assistantviewmodel.moc"
