// qf-test-labels: gui
// The assistant's keys and choices: the provider factory and the settings
// pane, over a keyring in memory.

#include "Assistant/AIProviderChoice.h"
#include "Assistant/AISettingsViewModel.h"
#include "Assistant/Keyring/KeychainService.h"
#include "Assistant/Providers/ClaudeProvider.h"
#include "Assistant/Providers/GeminiProvider.h"
#include "Assistant/Providers/KeychainProviderFactory.h"
#include "Assistant/Providers/OpenAIProvider.h"
#include "Assistant/Views/AISettingsView.h"
#include "Base/AppLanguage.h"
#include "Support/InMemorySecretStore.h"
#include "Support/StdoutCapture.h"
#include "Support/TemporarySettings.h"
#include "Support/TestEnvironment.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

Q_DECLARE_METATYPE(InMemorySecretStore::Failure)
Q_DECLARE_METATYPE(KeychainError::Kind)

namespace {

// A pane over a fresh keyring and settings, whose confirmation steps wait
// until the test runs them.
struct PaneFixture
{
    TemporarySettings temporary;
    InMemorySecretStore store;
    KeychainService keychain{store};
    AISettingsViewModel model{temporary.settings(), keychain};
    QList<std::function<void()>> pendingSteps;

    PaneFixture()
    {
        model.setScheduler([this](std::function<void()> step) { pendingSteps.append(step); });
    }
    Settings &settings() { return temporary.settings(); }
    QByteArray stored(const char *account) const
    {
        return store.secrets().value(QLatin1String(account), "<none>");
    }
};

// The factory's answers over a keyring in memory, which answers at once.
bool keyFound(AIProviderFactory &factory, AIProviderType type)
{
    QObject receiver;
    std::optional<bool> found;
    factory.hasKey(type, &receiver, [&found](bool present) { found = present; });
    return found.value_or(false);
}

std::unique_ptr<AIProviderService> providerOf(AIProviderFactory &factory, AIProviderType type)
{
    QObject receiver;
    std::unique_ptr<AIProviderService> made;
    factory.makeProvider(type, &receiver, [&made](std::unique_ptr<AIProviderService> provider) {
        made = std::move(provider);
    });
    return made;
}

} // namespace

class AISettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void savingTrimsAndAnEmptyFieldRemoves_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("surrounding spaces and a line break") << "  sk-ant-abc \n"
                                                             << QByteArray("sk-ant-abc");
        QTest::newRow("inner spaces kept") << "sk ant" << QByteArray("sk ant");
        QTest::newRow("empty removes") << "" << QByteArray("<none>");
        QTest::newRow("spaces only removes") << " \t\n " << QByteArray("<none>");
    }
    void savingTrimsAndAnEmptyFieldRemoves()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArray, stored);
        PaneFixture pane;
        pane.store.put(QStringLiteral("claude"), "sk-ant-old");
        pane.store.put(QStringLiteral("openai"), "sk-openai");
        pane.model.paneShown();
        QCOMPARE(pane.model.apiKey(), QStringLiteral("sk-ant-old"));
        pane.model.setApiKey(typed);
        pane.model.saveAPIKey();
        QCOMPARE(pane.stored("claude"), stored);
        QCOMPARE(pane.stored("openai"), QByteArray("sk-openai"));
        QCOMPARE(pane.model.apiKey(), typed);
        QVERIFY(pane.model.showSavedConfirmation());
        QCOMPARE(pane.model.failure(), AISettingsViewModel::Failure::none);
    }

    void switchingServiceShowsItsKeyAndHidesTheConfirmation()
    {
        PaneFixture pane;
        pane.store.put(QStringLiteral("gemini"), "AIza-1");
        pane.model.paneShown();
        pane.model.setApiKey(QStringLiteral("sk-ant-new"));
        pane.model.saveAPIKey();
        QVERIFY(pane.model.showSavedConfirmation());
        pane.model.selectProvider(AIProviderType::gemini);
        QCOMPARE(pane.settings().aiProvider(), QStringLiteral("gemini"));
        QCOMPARE(pane.model.apiKey(), QStringLiteral("AIza-1"));
        QVERIFY(!pane.model.showSavedConfirmation());
        QCOMPARE(pane.model.keyPlaceholder(), QStringLiteral("AIza..."));
        // Another window choosing the service moves the pane along.
        pane.settings().setAiProvider(QStringLiteral("openai"));
        QCOMPARE(pane.model.apiKey(), QString());
        QCOMPARE(pane.model.currentModel(), QStringLiteral("gpt-4o"));
    }

    void eachSaveHidesTheConfirmationTwoSecondsLater()
    {
        PaneFixture pane;
        pane.model.paneShown();
        pane.model.setApiKey(QStringLiteral("a"));
        pane.model.saveAPIKey();
        pane.model.setApiKey(QStringLiteral("b"));
        pane.model.saveAPIKey();
        QCOMPARE(pane.pendingSteps.size(), 2);
        QVERIFY(pane.model.showSavedConfirmation());
        pane.pendingSteps.takeFirst()();
        QVERIFY(!pane.model.showSavedConfirmation());
        pane.pendingSteps.takeFirst()();
        QVERIFY(!pane.model.showSavedConfirmation());
    }

    // Showing the pane returns before the keyring answers; the field stays
    // empty and a save is refused until the answer, and what the user does
    // meanwhile wins over the late answer.
    void theStoredKeyArrivesWhenTheKeyringAnswers_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("provider");
        QTest::newRow("nothing: the stored key") << "" << "sk-ant-old"
                                                 << "claude";
        QTest::newRow("typed: kept") << "type" << "sk-typed"
                                     << "claude";
        QTest::newRow("typed and emptied: kept empty") << "type and empty" << ""
                                                       << "claude";
        QTest::newRow("service changed: its own key") << "choose gemini" << "AIza-1"
                                                      << "gemini";
        QTest::newRow("pane hidden: stays empty") << "hide" << ""
                                                  << "claude";
    }
    void theStoredKeyArrivesWhenTheKeyringAnswers()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, field);
        QFETCH(QString, provider);
        PaneFixture pane;
        pane.store.put(QStringLiteral("claude"), "sk-ant-old");
        pane.store.put(QStringLiteral("gemini"), "AIza-1");
        pane.model.selectProvider(AIProviderType::claude);
        pane.store.holdAnswers(true);
        pane.model.paneShown();
        QVERIFY(pane.model.isLoadingKey());
        QVERIFY(!pane.model.canSaveKey());
        QCOMPARE(pane.model.apiKey(), QString());
        // A save now would store the empty field: it is refused.
        pane.model.saveAPIKey();
        QCOMPARE(pane.store.heldAnswers(), 1);

        if (meanwhile == QLatin1String("type")) {
            pane.model.setApiKey(QStringLiteral("sk-typed"));
        } else if (meanwhile == QLatin1String("type and empty")) {
            pane.model.setApiKey(QStringLiteral("x"));
            pane.model.setApiKey(QString());
        } else if (meanwhile == QLatin1String("choose gemini")) {
            pane.model.selectProvider(AIProviderType::gemini);
            QCOMPARE(pane.model.apiKey(), QString());
        } else if (meanwhile == QLatin1String("hide")) {
            pane.model.paneHidden();
        }
        QCOMPARE(pane.model.isLoadingKey(), meanwhile.isEmpty() || meanwhile.startsWith("choose"));
        pane.store.releaseAll();
        QCOMPARE(pane.model.apiKey(), field);
        QCOMPARE(AIProviderTypeValues::rawValue(pane.model.selectedProvider()), provider);
        QVERIFY(!pane.model.isLoadingKey());
        QVERIFY(pane.model.canSaveKey());
        QCOMPARE(pane.stored("claude"), QByteArray("sk-ant-old"));
    }

    // A save answers when the keyring does: no confirmation before, one save
    // at a time, and the failure told when it comes.
    void aSaveIsToldWhenTheKeyringAnswers_data()
    {
        QTest::addColumn<InMemorySecretStore::Failure>("storeFailure");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("stored") << InMemorySecretStore::Failure::none << QByteArray("sk-new");
        QTest::newRow("locked") << InMemorySecretStore::Failure::locked << QByteArray("sk-old");
    }
    void aSaveIsToldWhenTheKeyringAnswers()
    {
        QFETCH(InMemorySecretStore::Failure, storeFailure);
        QFETCH(QByteArray, stored);
        PaneFixture pane;
        pane.store.put(QStringLiteral("claude"), "sk-old");
        pane.model.paneShown();
        pane.store.holdAnswers(true);
        pane.store.failWith(storeFailure);
        QSignalSpy keys(&pane.keychain, &KeychainService::keysChanged);
        pane.model.setApiKey(QStringLiteral("sk-new"));
        pane.model.saveAPIKey();
        QVERIFY(pane.model.isSavingKey());
        QVERIFY(!pane.model.canSaveKey());
        pane.model.saveAPIKey();
        QCOMPARE(pane.store.heldAnswers(), 1);
        QVERIFY(!pane.model.showSavedConfirmation());
        QCOMPARE(pane.stored("claude"), QByteArray("sk-old"));
        {
            StdoutCapture capture;
            pane.store.releaseAll();
        }
        const bool ok = storeFailure == InMemorySecretStore::Failure::none;
        QCOMPARE(pane.stored("claude"), stored);
        QVERIFY(!pane.model.isSavingKey());
        QCOMPARE(pane.model.showSavedConfirmation(), ok);
        QCOMPARE(pane.model.failure(),
                 ok ? AISettingsViewModel::Failure::none : AISettingsViewModel::Failure::save);
        QCOMPARE(keys.count(), ok ? 1 : 0);
    }

    // Loads of one service asked for while one is under way share its
    // answer; one asked for after a store reads again and sees it.
    void loadsShareAnAnswerButNeverOneOlderThanAStore()
    {
        InMemorySecretStore store;
        KeychainService keychain(store);
        store.put(QStringLiteral("claude"), "sk-old");
        store.holdAnswers(true);
        QObject receiver;
        QStringList answers;
        auto record = [&answers](const QString &who) {
            return [&answers, who](const std::optional<QString> &key) {
                answers << who + QLatin1Char('=') + key.value_or(QStringLiteral("-"));
            };
        };
        keychain.loadKey(AIProviderType::claude, &receiver, record(QStringLiteral("a")));
        keychain.loadKey(AIProviderType::claude, &receiver, record(QStringLiteral("b")));
        keychain.loadKey(AIProviderType::gemini, &receiver, record(QStringLiteral("g")));
        QCOMPARE(store.readCount(), 2);
        keychain.saveKey(QStringLiteral("sk-new"), AIProviderType::claude, &receiver,
                         [](const std::optional<KeychainError> &) {});
        keychain.loadKey(AIProviderType::claude, &receiver, record(QStringLiteral("c")));
        QCOMPARE(store.readCount(), 3);
        {
            QObject gone;
            keychain.loadKey(AIProviderType::claude, &gone, record(QStringLiteral("gone")));
        }
        QVERIFY(answers.isEmpty());
        store.releaseAll();
        QCOMPARE(answers.join(QLatin1Char(' ')), QStringLiteral("a=sk-old b=sk-old g=- c=sk-new"));
    }

    // The pane may go while the keyring still thinks.
    void aPaneDestroyedWhileTheKeyringThinksIsNotTold()
    {
        TemporarySettings temporary;
        InMemorySecretStore store;
        KeychainService keychain(store);
        store.holdAnswers(true);
        auto model = std::make_unique<AISettingsViewModel>(temporary.settings(), keychain);
        model->paneShown();
        model->setApiKey(QStringLiteral("sk-x"));
        model->saveAPIKey();
        QCOMPARE(store.heldAnswers(), 2);
        model.reset();
        store.releaseAll();
        QCOMPARE(store.secrets().value(QStringLiteral("claude")), QByteArray("sk-x"));
    }

    // However the keyring fails, the old key stays, the pane says what
    // happened in its own words and the keyring's text goes to the log only.
    void aFailedSaveKeepsTheOldKeyAndSaysWhy_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<InMemorySecretStore::Failure>("storeFailure");
        QTest::addColumn<KeychainError::Kind>("kind");
        QTest::addColumn<QString>("logged");
        using F = InMemorySecretStore::Failure;
        using K = KeychainError::Kind;
        QTest::newRow("save, locked") << "sk-new" << F::locked << K::locked
                                      << "[AISettings] Could not save the API key: Cannot create "
                                         "an item in a locked collection";
        QTest::newRow("save, no collection")
            << "sk-new" << F::noCollection << K::unavailable
            << "[AISettings] Could not save the API key: Object does not exist at path "
               "\u201c/org/freedesktop/secrets/collection/login\u201d";
        QTest::newRow("save, no service") << "sk-new" << F::noService << K::unavailable
                                          << "[AISettings] Could not save the API key: The name "
                                             "org.freedesktop.secrets was not provided by any "
                                             ".service files";
        QTest::newRow("save, prompt dismissed")
            << "sk-new" << F::promptDismissed << K::cancelled
            << "[AISettings] Could not save the API key: Prompt dismissed";
        QTest::newRow("save, other") << "sk-new" << F::other << K::other
                                     << "[AISettings] Could not save the API key: Unexpected "
                                        "reply from the secret service";
        QTest::newRow("remove, locked")
            << "" << F::locked << K::locked
            << "[AISettings] Could not remove the API key: Cannot create an item in a locked "
               "collection";
    }
    void aFailedSaveKeepsTheOldKeyAndSaysWhy()
    {
        QFETCH(QString, typed);
        QFETCH(InMemorySecretStore::Failure, storeFailure);
        QFETCH(KeychainError::Kind, kind);
        QFETCH(QString, logged);
        PaneFixture pane;
        pane.store.put(QStringLiteral("claude"), "sk-old");
        pane.model.paneShown();
        pane.store.failWith(storeFailure);
        pane.model.setApiKey(typed);
        QString log;
        {
            StdoutCapture capture;
            pane.model.saveAPIKey();
            log = capture.text();
        }
        QCOMPARE(pane.stored("claude"), QByteArray("sk-old"));
        QVERIFY(!pane.model.showSavedConfirmation());
        QCOMPARE(pane.model.failure(),
                 typed.isEmpty() ? AISettingsViewModel::Failure::remove
                                 : AISettingsViewModel::Failure::save);
        QCOMPARE(pane.model.failureKind(), kind);
        QCOMPARE(log.trimmed(), logged);
        QVERIFY(!log.contains(QLatin1String("sk-")));
        QVERIFY(pane.pendingSteps.isEmpty());
        pane.store.failWith(InMemorySecretStore::Failure::none);
        pane.model.saveAPIKey();
        QCOMPARE(pane.model.failure(), AISettingsViewModel::Failure::none);
    }

    // The pane's sentence is in one language from start to end, and follows
    // a change of language.
    void keyringFailuresAreToldInOurWords_data()
    {
        QTest::addColumn<KeychainError::Kind>("kind");
        QTest::addColumn<QString>("polish");
        QTest::addColumn<QString>("english");
        using K = KeychainError::Kind;
        QTest::newRow("unavailable")
            << K::unavailable
            << "pęk kluczy systemu jest niedostępny (nie działa lub nie ma w nim miejsca na klucze)."
            << "the system keyring is unavailable (it is not running or has no place for keys).";
        QTest::newRow("locked")
            << K::locked << "pęk kluczy systemu jest zablokowany. Odblokuj go i spróbuj ponownie."
            << "the system keyring is locked. Unlock it and try again.";
        QTest::newRow("cancelled") << K::cancelled << "dostęp do pęku kluczy został anulowany."
                                   << "access to the keyring was cancelled.";
        QTest::newRow("other") << K::other << "pęk kluczy systemu zgłosił błąd."
                               << "the system keyring reported an error.";
    }
    void keyringFailuresAreToldInOurWords()
    {
        QFETCH(KeychainError::Kind, kind);
        QFETCH(QString, polish);
        QFETCH(QString, english);
        AppLanguage::setCurrent(AppLanguage::Polish);
        QCOMPARE(KeychainError::describe(kind), polish);
        AppLanguage::setCurrent(AppLanguage::English);
        QCOMPARE(KeychainError::describe(kind), english);
    }

    // The keyring's words, as its library passes them on, sorted by what
    // the user can do.
    void keyringWordsAreSorted_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<KeychainError::Kind>("kind");
        using K = KeychainError::Kind;
        QTest::newRow("keyring could not be started")
            << 7
            << "Error calling StartServiceByName for org.freedesktop.secrets: Process "
               "org.freedesktop.secrets exited with status 1"
            << K::unavailable;
        QTest::newRow("keyring did not answer in time") << 7 << "Timeout was reached"
                                                        << K::unavailable;
        QTest::newRow("no service") << 7
                                    << "The name org.freedesktop.secrets was not provided by "
                                       "any .service files"
                                    << K::unavailable;
        QTest::newRow("locked") << 4 << "Cannot create an item in a locked collection" << K::locked;
        QTest::newRow("prompt dismissed") << 3 << "Prompt dismissed" << K::cancelled;
        QTest::newRow("anything else") << 7 << "Unexpected reply" << K::other;
    }
    void keyringWordsAreSorted()
    {
        QFETCH(int, status);
        QFETCH(QString, reason);
        QFETCH(KeychainError::Kind, kind);
        QCOMPARE(KeychainError::classify(status, reason), kind);
    }

    void hidingThePaneForgetsTheKey()
    {
        PaneFixture pane;
        pane.store.put(QStringLiteral("claude"), "sk-secret");
        pane.model.paneShown();
        QCOMPARE(pane.model.apiKey(), QStringLiteral("sk-secret"));
        pane.model.paneHidden();
        QCOMPARE(pane.model.apiKey(), QString());
        // Nothing is read from the keyring while the pane is hidden.
        const int reads = pane.store.readCount();
        pane.model.selectProvider(AIProviderType::openai);
        QCOMPARE(pane.store.readCount(), reads);
        QCOMPARE(pane.model.apiKey(), QString());
    }

    void anUnknownStoredServiceWorksOnClaude()
    {
        PaneFixture pane;
        pane.settings().setAiProvider(QStringLiteral("OpenAI"));
        pane.store.put(QStringLiteral("claude"), "sk-ant-x");
        pane.model.paneShown();
        QCOMPARE(pane.model.selectedProvider(), AIProviderType::claude);
        QCOMPARE(pane.model.currentModel(), QStringLiteral("claude-sonnet-4-5-20250929"));
        QCOMPARE(pane.model.keyPlaceholder(), QStringLiteral("sk-ant-..."));
        QCOMPARE(pane.model.apiKey(), QStringLiteral("sk-ant-x"));
    }

    void choosingAModelTouchesOnlyThatService()
    {
        PaneFixture pane;
        pane.model.selectProvider(AIProviderType::openai);
        pane.model.selectModel(QStringLiteral("o3-mini"));
        QCOMPARE(pane.settings().aiModel(QStringLiteral("openai")), QStringLiteral("o3-mini"));
        QVERIFY(!pane.settings().contains(Settings::aiModelKey(QStringLiteral("claude"))));
        QVERIFY(!pane.settings().contains(Settings::aiModelKey(QStringLiteral("gemini"))));
    }

    void savedChoices_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("provider");
        QTest::newRow("nothing stored") << QVariant() << int(AIProviderType::claude);
        QTest::newRow("gemini") << QVariant(QStringLiteral("gemini"))
                                << int(AIProviderType::gemini);
        QTest::newRow("other letter case")
            << QVariant(QStringLiteral("OpenAI")) << int(AIProviderType::claude);
        QTest::newRow("no service")
            << QVariant(QStringLiteral("mistral")) << int(AIProviderType::claude);
    }
    void savedChoices()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, provider);
        TemporarySettings temporary;
        if (stored.isValid())
            temporary.settings().setValue(Settings::aiProviderKey, stored);
        QCOMPARE(int(AIProviderChoice::loadSavedProvider(temporary.settings())), provider);
    }

    void factory_data()
    {
        QTest::addColumn<QVariant>("key");
        QTest::addColumn<QVariant>("model");
        QTest::addColumn<bool>("made");
        QTest::addColumn<QString>("usedModel");
        QTest::newRow("key, no model: default")
            << QVariant("AIza") << QVariant() << true << "gemini-2.0-flash";
        QTest::newRow("key and model")
            << QVariant("AIza") << QVariant("gemini-1.5-pro") << true << "gemini-1.5-pro";
        QTest::newRow("stored empty model used as it is")
            << QVariant("AIza") << QVariant("") << true << "";
        QTest::newRow("key of spaces used as it is")
            << QVariant("  ") << QVariant() << true << "gemini-2.0-flash";
        QTest::newRow("no key") << QVariant() << QVariant("gemini-1.5-pro") << false << "";
        QTest::newRow("empty key") << QVariant("") << QVariant() << false << "";
        QTest::newRow("key not UTF-8")
            << QVariant(QByteArray("\xff\xfe")) << QVariant() << false << "";
    }
    void factory()
    {
        QFETCH(QVariant, key);
        QFETCH(QVariant, model);
        QFETCH(bool, made);
        QFETCH(QString, usedModel);
        TemporarySettings temporary;
        InMemorySecretStore store;
        KeychainService keychain(store);
        if (key.isValid())
            store.put(QStringLiteral("gemini"), key.toByteArray());
        store.put(QStringLiteral("claude"), "sk-ant");
        if (model.isValid())
            AIProviderChoice::saveSelectedModel(temporary.settings(), model.toString(),
                                                AIProviderType::gemini);
        KeychainProviderFactory factory(keychain, temporary.settings());
        QCOMPARE(keyFound(factory, AIProviderType::gemini), made);
        const std::unique_ptr<AIProviderService> provider =
            providerOf(factory, AIProviderType::gemini);
        QCOMPARE(bool(provider), made);
        if (!provider)
            return;
        const auto *gemini = dynamic_cast<const GeminiProvider *>(provider.get());
        QVERIFY(gemini);
        QCOMPARE(gemini->apiKey(), key.toString());
        QCOMPARE(gemini->model(), usedModel);
        QVERIFY(dynamic_cast<const ClaudeProvider *>(
            providerOf(factory, AIProviderType::claude).get()));
        QVERIFY(!providerOf(factory, AIProviderType::openai));
    }

    void theSaveButtonWaitsForTheStoredKey()
    {
        TemporarySettings temporary;
        temporary.settings().setAppLanguage(QStringLiteral("en"));
        InMemorySecretStore store;
        KeychainService keychain(store);
        store.put(QStringLiteral("claude"), "sk-ant-old");
        store.holdAnswers(true);
        AISettingsView pane(temporary.settings(), keychain);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        auto *key = pane.findChild<QLineEdit *>(QStringLiteral("aiKeyField"));
        auto *save = pane.findChild<QPushButton *>(QStringLiteral("aiSaveKeyButton"));
        QVERIFY(key && save);
        QVERIFY(key->isEnabled());
        QVERIFY(!save->isEnabled());
        QCOMPARE(key->text(), QString());
        store.releaseAll();
        QCOMPARE(key->text(), QStringLiteral("sk-ant-old"));
        QVERIFY(save->isEnabled());

        pane.hide();
        pane.show();
        QVERIFY(!save->isEnabled());
        QTest::keyClicks(key, QStringLiteral("sk-typed"));
        QVERIFY(save->isEnabled());
        store.releaseAll();
        QCOMPARE(key->text(), QStringLiteral("sk-typed"));
    }

    void paneShowsTheStateOfItsModel()
    {
        TemporarySettings temporary;
        temporary.settings().setAppLanguage(QStringLiteral("en"));
        InMemorySecretStore store;
        KeychainService keychain(store);
        store.put(QStringLiteral("claude"), "sk-ant-visible-only-masked");
        AISettingsView pane(temporary.settings(), keychain);
        pane.viewModel().setScheduler([](std::function<void()>) {});
        pane.resize(500, 360);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));

        auto *key = pane.findChild<QLineEdit *>(QStringLiteral("aiKeyField"));
        auto *save = pane.findChild<QPushButton *>(QStringLiteral("aiSaveKeyButton"));
        auto *saved = pane.findChild<QLabel *>(QStringLiteral("aiKeySavedLabel"));
        auto *failure = pane.findChild<QLabel *>(QStringLiteral("aiKeyFailureLabel"));
        auto *note = pane.findChild<QLabel *>(QStringLiteral("aiKeyNote"));
        auto *providers = pane.findChild<QComboBox *>(QStringLiteral("aiProviderPicker"));
        auto *models = pane.findChild<QComboBox *>(QStringLiteral("aiModelPicker"));
        QVERIFY(key && save && saved && failure && note && providers && models);
        QCOMPARE(key->echoMode(), QLineEdit::Password);
        QCOMPARE(key->text(), QStringLiteral("sk-ant-visible-only-masked"));
        QCOMPARE(key->placeholderText(), QStringLiteral("sk-ant-..."));
        QCOMPARE(save->text(), QStringLiteral("Save Key"));
        QVERIFY(!saved->isVisible());
        QCOMPARE(providers->currentText(), QStringLiteral("Claude (Anthropic)"));
        QCOMPARE(models->count(), 4);
        QCOMPARE(models->currentText(), QStringLiteral("Sonnet 4.5"));

        QTest::keyClicks(key, QStringLiteral("-more"));
        QTest::keyClick(key, Qt::Key_Return);
        QCOMPARE(store.secrets().value(QStringLiteral("claude")),
                 QByteArray("sk-ant-visible-only-masked"));
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(store.secrets().value(QStringLiteral("claude")),
                 QByteArray("sk-ant-visible-only-masked-more"));
        QVERIFY(saved->isVisible());
        QCOMPARE(saved->text(), QStringLiteral("Key saved"));

        models->setCurrentIndex(2);
        emit models->activated(2);
        QCOMPARE(temporary.settings().aiModel(QStringLiteral("claude")),
                 QStringLiteral("claude-sonnet-4-20250514"));
        providers->setCurrentIndex(1);
        emit providers->activated(1);
        QCOMPARE(temporary.settings().aiProvider(), QStringLiteral("openai"));
        QCOMPARE(models->currentText(), QStringLiteral("GPT-4o"));
        QCOMPARE(key->text(), QString());
        QVERIFY(!saved->isVisible());

        store.failWith(InMemorySecretStore::Failure::noCollection);
        QTest::keyClicks(key, QStringLiteral("sk-x"));
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(failure->isVisible());
        QCOMPARE(failure->text(),
                 QStringLiteral("Could not save the key: the system keyring is unavailable (it is "
                                "not running or has no place for keys)."));
        temporary.settings().setAppLanguage(QStringLiteral("pl"));
        QTRY_COMPARE(
            failure->text(),
            QStringLiteral("Nie udało się zapisać klucza: pęk kluczy systemu jest "
                           "niedostępny (nie działa lub nie ma w nim miejsca na klucze)."));
        temporary.settings().setAppLanguage(QStringLiteral("en"));
        QVERIFY(!saved->isVisible());

        pane.hide();
        QCOMPARE(key->text(), QString());
        store.setAvailable(false);
        pane.show();
        QVERIFY(!key->isEnabled());
        QVERIFY(!save->isEnabled());
        QVERIFY(note->text().contains(QLatin1String("cannot be stored here")));
    }
};

QTEST_MAIN(AISettingsTest)
#include "tst_aisettings.moc"
