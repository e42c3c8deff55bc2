// qf-test-labels: keyring
// The keys in the real desktop keyring: the test script runs this against a
// gnome-keyring in a private D-Bus session, so nothing touches the user's
// own keyring.

#include "Assistant/AIAssistantViewModel.h"
#include "Assistant/AISettingsViewModel.h"
#include "Assistant/Keyring/KeychainError.h"
#include "Assistant/Keyring/KeychainService.h"
#include "Assistant/Keyring/SystemKeyring.h"
#include "Assistant/Providers/KeychainProviderFactory.h"
#include "Support/TemporarySettings.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

using Attributes = QMap<QString, QString>;

// Secret Service bus name, object path and interface, used by the helpers below to inspect the
// keyring directly instead of through KeychainService.
const QString secretService = QStringLiteral("org.freedesktop.secrets");
const QString secretPath = QStringLiteral("/org/freedesktop/secrets");
const QString secretInterface = QStringLiteral("org.freedesktop.Secret.Service");
// main compares argv[1] with these switches, so the same executable can run as one of the child
// programs. The tests start it with them.
const char *childSwitch = "--save-without-keyring";
const char *stalledSwitch = "--use-a-keyring-that-cannot-start";

// How many items the keyring holds for the account of our service.
int itemCount(const QString &account)
{
    // Searches on two attributes: user holding the account, and server holding
    // KeychainService::serviceName. An item stored under other attributes is not counted.
    QDBusInterface service(secretService, secretPath, secretInterface);
    const Attributes attributes{{QStringLiteral("user"), account},
                                {QStringLiteral("server"), KeychainService::serviceName}};
    const QDBusMessage reply =
        service.call(QStringLiteral("SearchItems"), QVariant::fromValue(attributes));
    // SearchItems answers with two path lists, one for unlocked items and one for locked items.
    // Any other reply, such as an error, gives -1, so a QCOMPARE against a real count fails.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
        return -1;
    int count = 0;
    // Both lists are summed, so an item counts whether or not its collection is locked.
    for (const QVariant &list : reply.arguments())
        count += qdbus_cast<QList<QDBusObjectPath>>(list).size();
    return count;
}

// The collection behind the keyring's "default" alias.
QDBusObjectPath defaultCollection()
{
    QDBusInterface service(secretService, secretPath, secretInterface);
    const QDBusReply<QDBusObjectPath> reply =
        service.call(QStringLiteral("ReadAlias"), QStringLiteral("default"));
    // A failed reply becomes an empty path, which the locking test checks for before it locks
    // anything.
    return reply.isValid() ? reply.value() : QDBusObjectPath();
}

// A secret as the Secret Service passes it: session, parameters, value, type.
struct ServiceSecret
{
    // Field order matches the wire structure: session path, parameter bytes, secret bytes, content
    // type. Both operators below write and read in this order, so reordering them breaks
    // marshalling.
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

// Marshalling hooks that qDBusRegisterMetaType<ServiceSecret> needs. initTestCase registers the
// type before unlock sends one.
QDBusArgument &operator<<(QDBusArgument &argument, const ServiceSecret &secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, ServiceSecret &secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

// Unlocks a collection without a prompt, with the password the test script
// unlocked the keyring with, through gnome-keyring's own interface.
bool unlock(const QDBusObjectPath &collection)
{
    QDBusInterface service(secretService, secretPath, secretInterface);
    // The plain algorithm needs no key exchange, so the input is an empty string variant. The
    // reply holds an output variant and then the session path, and the secret below is tied to
    // that path.
    const QDBusMessage opened = service.call(QStringLiteral("OpenSession"), QStringLiteral("plain"),
                                             QVariant::fromValue(QDBusVariant(QString())));
    if (opened.type() != QDBusMessage::ReplyMessage || opened.arguments().size() != 2)
        return false;
    ServiceSecret master;
    master.session = qdbus_cast<QDBusObjectPath>(opened.arguments().at(1));
    // In a plain session the secret travels unencrypted. It must equal the password the test
    // script gave the keyring, or the unlock is refused.
    master.value = "qel-folian-test-keyring";
    master.contentType = QStringLiteral("text/plain");
    QDBusInterface keyring(
        secretService, secretPath,
        QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"));
    const QDBusMessage reply =
        keyring.call(QStringLiteral("UnlockWithMasterPassword"), QVariant::fromValue(collection),
                     QVariant::fromValue(master));
    // Only the reply type is checked, so any error reply from the keyring makes this false.
    return reply.type() == QDBusMessage::ReplyMessage;
}

// How long a test waits for the keyring's answer before it gives up.
constexpr int answerTimeout = 60000;

// The keyring's answer to a load, waited for in the event loop.
std::optional<QString> load(KeychainService &keychain, AIProviderType type)
{
    // The receiver and the flags live only in this frame, and the callback writes into them. The
    // wait below therefore has to end before the function returns.
    QObject receiver;
    bool answered = false;
    std::optional<QString> loaded;
    keychain.loadKey(type, &receiver, [&](const std::optional<QString> &key) {
        loaded = key;
        answered = true;
    });
    // qWaitFor keeps the event loop running, which the keyring's answer needs in order to arrive.
    // If 60000 ms pass without one, qFatal ends the whole run, because a helper that returns a
    // value cannot use QVERIFY.
    if (!QTest::qWaitFor([&answered] { return answered; }, answerTimeout))
        qFatal("the keyring did not answer a load");
    return loaded;
}

// The keyring's answer to a store (or, for nothing, a removal).
std::optional<KeychainError> change(KeychainService &keychain, AIProviderType type,
                                    const std::optional<QString> &key)
{
    QObject receiver;
    bool answered = false;
    std::optional<KeychainError> failed;
    auto done = [&](const std::optional<KeychainError> &failure) {
        failed = failure;
        answered = true;
    };
    // A present key is stored, even an empty one, while std::nullopt asks for removal. Both report
    // through the same callback, where nullopt means success.
    if (key)
        keychain.saveKey(*key, type, &receiver, done);
    else
        keychain.deleteKey(type, &receiver, done);
    if (!QTest::qWaitFor([&answered] { return answered; }, answerTimeout))
        qFatal("the keyring did not answer a change");
    return failed;
}

void save(KeychainService &keychain, const QString &key, AIProviderType type)
{
    // Used where a store must succeed. Any failure aborts the run and prints the keychain's
    // reason.
    if (const std::optional<KeychainError> failure = change(keychain, type, key))
        qFatal("could not store a key: %s", qPrintable(failure->reason()));
}

// Run in a child process with no session bus: saving must fail with a reason.
int saveWithoutKeyring()
{
    // Prints key=value lines, which withoutASessionBusSavingFailsWithAReason searches for in the
    // child's standard output. The parent also checks that the key string never appears there.
    SystemKeyring keyring(KeychainService::serviceName);
    KeychainService keychain(keyring);
    QTextStream out(stdout);
    out << "available=" << (keychain.isAvailable() ? "yes" : "no") << '\n';
    // With no bus the save must answer with a failure. Printing "saved" would mean it reported
    // success.
    if (const std::optional<KeychainError> failure =
            change(keychain, AIProviderType::claude, QStringLiteral("sk-never-stored"))) {
        out << "failed=" << failure->reason() << '\n';
        out << "unavailable="
            << (failure->kind() == KeychainError::Kind::unavailable ? "yes" : "no") << '\n';
    } else {
        out << "saved\n";
    }
    // A load after the failed save must find nothing.
    out << "loaded=" << (load(keychain, AIProviderType::claude) ? "yes" : "no") << '\n';
    return 0;
}

// Run in a child process on a bus where the Secret Service can be started
// but never comes up (or fails to): every call must return at once, the
// event loop must keep running, and the program must end while the
// keyring still thinks.
int useStalledKeyring(bool waitForAnswers)
{
    QTextStream out(stdout);
    auto yes = [](bool value) { return value ? "yes" : "no"; };
    // The view models get settings of their own. The language is set to English so the parent can
    // match the assistant's error text word for word.
    TemporarySettings temporary;
    temporary.settings().setAppLanguage(QStringLiteral("en"));
    SystemKeyring keyring(KeychainService::serviceName);
    KeychainService keychain(keyring);
    KeychainProviderFactory providers(keychain, temporary.settings());
    AIAssistantViewModel assistant(temporary.settings(), providers);
    AISettingsViewModel pane(temporary.settings(), keychain);
    out << "available=" << yes(keychain.isAvailable()) << '\n';
    // paneShown starts a key load. It must return with loading still set, because the keyring
    // cannot answer yet.
    pane.paneShown();
    out << "loading=" << yes(pane.isLoadingKey()) << '\n';
    assistant.refreshProvider();
    out << "checking="
        << yes(assistant.keyState(AIProviderType::claude) ==
               AIAssistantViewModel::KeyState::checking)
        << '\n';
    // The send must return at once, with the assistant streaming and two messages listed, instead
    // of waiting for the key check.
    assistant.setInputText(QStringLiteral("q"));
    assistant.sendMessage();
    out << "waiting=" << yes(assistant.isStreaming() && assistant.messages().size() == 2)
        << '\n';
    bool ran = false;
    // A zero-delay timer fires only while the event loop processes events, which shows that the
    // pending keyring calls do not block it.
    QTimer::singleShot(0, [&ran] { ran = true; });
    out << "eventloop=" << yes(QTest::qWaitFor([&ran] { return ran; }, answerTimeout)) << '\n';
    // Flushed before the possible return so the parent reads every line written so far.
    out.flush();
    // With "quit", main returns while keyring calls are still pending. The parent checks that the
    // process still ends normally within its timeout.
    if (!waitForAnswers)
        return 0;
    // Waits until both the pane's load and the assistant's send have settled, which happens only
    // once activation of the keyring fails.
    const bool answered = QTest::qWaitFor(
        [&] { return !pane.isLoadingKey() && !assistant.isStreaming(); }, answerTimeout);
    out << "answered=" << yes(answered) << '\n';
    // The parent expects an empty key after the failed load, the English prompt to configure a
    // key, and the typed input "q" still in place.
    out << "loaded=" << yes(!pane.isLoadingKey()) << " key=" << pane.apiKey() << '\n';
    out << "assistant=" << assistant.error().value_or(QString()) << '\n';
    out << "input=" << assistant.inputText() << '\n';
    out.flush();
    // A save on the same dead keyring must also settle. Its failure kind is printed as an integer
    // and compared with KeychainError::Kind::unavailable.
    pane.setApiKey(QStringLiteral("sk-never-stored"));
    pane.saveAPIKey();
    const bool saveAnswered =
        QTest::qWaitFor([&pane] { return !pane.isSavingKey(); }, answerTimeout);
    out << "saveAnswered=" << yes(saveAnswered) << '\n';
    out << "saved=" << yes(pane.failure() == AISettingsViewModel::Failure::none) << '\n';
    out << "kind=" << int(pane.failureKind()) << '\n';
    return 0;
}

// A private session bus on which org.freedesktop.secrets can be activated
// by the command given, which never takes the name.
class BusWithoutKeyring
{
public:
    explicit BusWithoutKeyring(const QString &command)
    {
        // m_dir is declared first, so it is built before this body runs and its paths are already
        // usable here.
        QDir().mkpath(m_dir.filePath(QStringLiteral("services")));
        const QString socket = m_dir.filePath(QStringLiteral("bus"));
        m_address = QStringLiteral("unix:path=") + socket;
        QFile service(m_dir.filePath(QStringLiteral("services/org.freedesktop.secrets.service")));
        // If either file cannot be written, the constructor returns early and isStarted stays
        // false.
        if (!service.open(QIODevice::WriteOnly))
            return;
        // The service file makes the bus run the command when anything asks for
        // org.freedesktop.secrets. @BUS@ in the command is replaced with this bus's address, for
        // example for dbus-monitor --address.
        service.write(QStringLiteral("[D-BUS Service]\nName=org.freedesktop.secrets\nExec=%1\n")
                          .arg(QString(command).replace(QStringLiteral("@BUS@"), m_address))
                          .toUtf8());
        service.close();
        QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return;
        // Activation waits far longer than any test does for the child.
        config.write(QStringLiteral(
                         "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
                         "Configuration 1.0//EN\" "
                         "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                         "<busconfig><type>session</type><listen>%1</listen>"
                         "<servicedir>%2</servicedir>"
                         "<policy context=\"default\"><allow send_destination=\"*\"/>"
                         "<allow own=\"*\"/><allow receive_sender=\"*\"/></policy>"
                         "<limit name=\"service_start_timeout\">600000</limit></busconfig>\n")
                         .arg(m_address, m_dir.filePath(QStringLiteral("services")))
                         .toUtf8());
        config.close();
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--nofork"),
                        QStringLiteral("--config-file=") + config.fileName()});
        // Started means the daemon process runs and its socket file exists, each waited for up to
        // 10000 ms. Tests check isStarted before they use the address.
        m_started = m_daemon.waitForStarted(10000) &&
            QTest::qWaitFor([&socket] { return QFileInfo::exists(socket); }, 10000);
    }
    ~BusWithoutKeyring()
    {
        // The daemon is killed rather than asked to quit. The wait reaps it before m_dir,
        // destroyed last, removes the socket and files.
        m_daemon.kill();
        m_daemon.waitForFinished(10000);
    }
    bool isStarted() const { return m_started; }
    const QString &address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    QString m_address;
    QProcess m_daemon;
    bool m_started = false;
};

} // namespace

// Needed for QVariant::fromValue(master) in unlock and for qDBusRegisterMetaType in initTestCase.
Q_DECLARE_METATYPE(ServiceSecret)

class KeyringTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Registers the attribute map, the path list and the secret structure so the helpers can
        // marshal them. This must happen before any test calls itemCount or unlock.
        qDBusRegisterMetaType<Attributes>();
        qDBusRegisterMetaType<QList<QDBusObjectPath>>();
        qDBusRegisterMetaType<ServiceSecret>();
        QVERIFY2(SystemKeyring(KeychainService::serviceName).isAvailable(),
                 "the test script starts a keyring on a private session bus");
    }

    void cleanup()
    {
        // Runs after each test function and removes the key of every provider type, so no test
        // sees another test's keys. A failed removal fails the test that just ran.
        SystemKeyring keyring(KeychainService::serviceName);
        KeychainService keychain(keyring);
        for (AIProviderType type : AIProviderTypeValues::allCases())
            QVERIFY(!change(keychain, type, std::nullopt));
    }

    void savingTwiceKeepsOneItemWithTheNewKey()
    {
        SystemKeyring keyring(KeychainService::serviceName);
        KeychainService keychain(keyring);
        // Claude is stored first, and its item must survive the two OpenAI saves. The second
        // OpenAI save must replace the first, leaving one item with the new key, and its non-ASCII
        // letter must round-trip.
        save(keychain, QStringLiteral("sk-claude-1"), AIProviderType::claude);
        save(keychain, QStringLiteral("sk-first"), AIProviderType::openai);
        save(keychain, QStringLiteral("sk-second-ł"), AIProviderType::openai);
        QCOMPARE(itemCount(QStringLiteral("openai")), 1);
        QCOMPARE(load(keychain, AIProviderType::openai), QStringLiteral("sk-second-ł"));
        QCOMPARE(load(keychain, AIProviderType::claude), QStringLiteral("sk-claude-1"));
        QCOMPARE(itemCount(QStringLiteral("claude")), 1);
        // Gemini is never stored here, and cleanup removed it after the earlier tests.
        QCOMPARE(load(keychain, AIProviderType::gemini), std::nullopt);
    }

    void aNewKeeperReadsWhatAnEarlierOneStored()
    {
        {
            // The inner scope destroys the first keyring and keychain before new ones are built,
            // so the load can find the key only in the keyring itself.
            SystemKeyring keyring(KeychainService::serviceName);
            KeychainService keychain(keyring);
            save(keychain, QStringLiteral("AIza-kept"), AIProviderType::gemini);
        }
        SystemKeyring keyring(KeychainService::serviceName);
        KeychainService keychain(keyring);
        QCOMPARE(load(keychain, AIProviderType::gemini), QStringLiteral("AIza-kept"));
    }

    void deletingRemovesAndAMissingKeyIsFine()
    {
        SystemKeyring keyring(KeychainService::serviceName);
        KeychainService keychain(keyring);
        save(keychain, QStringLiteral("sk-gone"), AIProviderType::openai);
        QVERIFY(!change(keychain, AIProviderType::openai, std::nullopt));
        QCOMPARE(itemCount(QStringLiteral("openai")), 0);
        QCOMPARE(load(keychain, AIProviderType::openai), std::nullopt);
        // Removing a key that is already gone must still report no failure.
        QVERIFY(!change(keychain, AIProviderType::openai, std::nullopt));
    }

    void anEmptyStoredKeyIsNoKey()
    {
        SystemKeyring keyring(KeychainService::serviceName);
        KeychainService keychain(keyring);
        // The empty key is stored without failure, but loading it must give no key at all.
        save(keychain, QString(), AIProviderType::claude);
        QCOMPARE(load(keychain, AIProviderType::claude), std::nullopt);
    }

    void withoutASessionBusSavingFailsWithAReason()
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child starts with a bus address at a path that does not exist, so it has no session
        // bus. This process stays on the test script's bus.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=/nonexistent/qel-folian-test-bus"));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {QLatin1String(childSwitch)});
        QVERIFY(child.waitForFinished(60000));
        const QString output = QString::fromUtf8(child.readAllStandardOutput());
        QVERIFY2(output.contains(QLatin1String("available=no")), qPrintable(output));
        QVERIFY2(output.contains(QLatin1String("failed=")), qPrintable(output));
        // "failed=" followed directly by a newline would mean an empty reason.
        QVERIFY2(!output.contains(QLatin1String("failed=\n")), qPrintable(output));
        QVERIFY2(output.contains(QLatin1String("loaded=no")), qPrintable(output));
        QVERIFY2(output.contains(QLatin1String("unavailable=yes")), qPrintable(output));
        // The key must not leak into the output, not even inside the failure reason.
        QVERIFY(!output.contains(QLatin1String("sk-never-stored")));
    }

    // Calls return before the keyring answers; a receiver gone by then is
    // not told, and the keyring carries on with the next call.
    void answersComeLaterAndSkipAGoneReceiver()
    {
        SystemKeyring keyring(KeychainService::serviceName);
        KeychainService keychain(keyring);
        save(keychain, QStringLiteral("sk-later"), AIProviderType::claude);
        bool told = false;
        {
            QObject gone;
            // gone is destroyed at the end of this block, before any answer can arrive, so its
            // callback must never run.
            keychain.loadKey(AIProviderType::claude, &gone,
                             [&told](const std::optional<QString> &) { told = true; });
        }
        QObject receiver;
        std::optional<QString> loaded;
        bool answered = false;
        keychain.loadKey(AIProviderType::openai, &receiver,
                         [&](const std::optional<QString> &) { answered = true; });
        keychain.loadKey(AIProviderType::claude, &receiver,
                         [&loaded](const std::optional<QString> &key) { loaded = key; });
        // Checked straight after the calls: an answer given inside loadKey would already have set
        // answered.
        QVERIFY(!answered);
        // The claude load was issued after the dropped one and after the openai one, yet it must
        // still get the stored key.
        QTRY_VERIFY_WITH_TIMEOUT(answered && loaded, answerTimeout);
        QCOMPARE(loaded, QStringLiteral("sk-later"));
        QVERIFY(!told);
    }

    // The keyring can be started on the bus but never comes up, or fails
    // to: the view models answer at once, the event loop runs, a failure is
    // told in our words, and the program ends without waiting for it.
    void aKeyringThatCannotStartNeverHoldsTheWindow_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("waitForAnswers");
        // dbus-monitor joins the private bus through the @BUS@ address but never takes the name,
        // so activation stays pending under the long start limit. /bin/false exits at once, so
        // activation fails and the child can wait for the failures.
        QTest::newRow("never comes up") << "/usr/bin/dbus-monitor --address @BUS@" << false;
        QTest::newRow("fails to start") << "/bin/false" << true;
    }
    void aKeyringThatCannotStartNeverHoldsTheWindow()
    {
        QFETCH(QString, command);
        QFETCH(bool, waitForAnswers);
        BusWithoutKeyring bus(command);
        QVERIFY(bus.isStarted());
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        child.setProcessEnvironment(environment);
        // "wait" or "quit" becomes argv[2], which main turns into useStalledKeyring's argument.
        child.start(QCoreApplication::applicationFilePath(),
                    {QLatin1String(stalledSwitch),
                     waitForAnswers ? QStringLiteral("wait") : QStringLiteral("quit")});
        // A child still running after the timeout is killed, so its output can still be read and
        // shown in the failure message.
        const bool ended = child.waitForFinished(answerTimeout);
        if (!ended) {
            child.kill();
            child.waitForFinished();
        }
        const QString output = QString::fromUtf8(child.readAllStandardOutput());
        QVERIFY2(ended, qPrintable(QStringLiteral("still running: ") + output));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        // The child prints these lines before its possible early return, so both rows must contain
        // them.
        for (const char *line : {"available=yes", "loading=yes", "checking=yes", "waiting=yes",
                                 "eventloop=yes"})
            QVERIFY2(output.contains(QLatin1String(line)), qPrintable(output));
        if (!waitForAnswers)
            return;
        QVERIFY2(output.contains(QLatin1String("loaded=yes key=\n")), qPrintable(output));
        QVERIFY2(output.contains(
                     QStringLiteral("assistant=Configure API key in Settings → AI Assistant\n")),
                 qPrintable(output));
        QVERIFY2(output.contains(QLatin1String("\ninput=q\n")), qPrintable(output));
        // Both the failed read and the failed save must show up as these messages in the child's
        // standard output.
        QVERIFY2(output.contains(QLatin1String("[Keychain] Could not read the API key: ")),
                 qPrintable(output));
        QVERIFY2(output.contains(QLatin1String("[AISettings] Could not save the API key: ")),
                 qPrintable(output));
        QVERIFY2(output.contains(QLatin1String("saved=no")), qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("kind=%1").arg(
                     int(KeychainError::Kind::unavailable))),
                 qPrintable(output));
        QVERIFY(!output.contains(QLatin1String("sk-never-stored")));
    }

    // Last, as it locks the keyring for a moment.
    void lockedKeyringKeepsTheOldKeyAndGivesAReason()
    {
        SystemKeyring keyring(KeychainService::serviceName);
        KeychainService keychain(keyring);
        save(keychain, QStringLiteral("sk-old"), AIProviderType::claude);
        const QDBusObjectPath collection = defaultCollection();
        QVERIFY(!collection.path().isEmpty());
        QDBusInterface service(secretService, secretPath, secretInterface);
        // The collection is locked directly through the Secret Service, not through the keychain
        // under test.
        const QDBusMessage locked = service.call(
            QStringLiteral("Lock"), QVariant::fromValue(QList<QDBusObjectPath>{collection}));
        QCOMPARE(locked.type(), QDBusMessage::ReplyMessage);

        const std::optional<KeychainError> failure =
            change(keychain, AIProviderType::claude, QStringLiteral("sk-new"));
        const QString reason = failure ? failure->reason() : QString();
        const std::optional<KeychainError::Kind> kind =
            failure ? std::optional(failure->kind()) : std::nullopt;
        // Unlocked before any check, because a failing QVERIFY returns at once and would leave the
        // keyring locked. The result is checked only afterwards.
        const bool unlocked = unlock(collection);
        QVERIFY2(!reason.isEmpty(), "a locked keyring must not take the key silently");
        QVERIFY(!reason.contains(QLatin1String("sk-new")));
        QVERIFY(unlocked);
        QCOMPARE(kind, std::optional(KeychainError::Kind::locked));
        // The refused store must have left the earlier key in place.
        QCOMPARE(load(keychain, AIProviderType::claude), QStringLiteral("sk-old"));
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // argv[1] selects a child mode. The stalled mode also needs argv[2], where "wait" means wait
    // for answers and anything else means quit at once. With no match, the arguments go to QTest.
    if (argc > 1 && qstrcmp(argv[1], childSwitch) == 0)
        return saveWithoutKeyring();
    if (argc > 2 && qstrcmp(argv[1], stalledSwitch) == 0)
        return useStalledKeyring(qstrcmp(argv[2], "wait") == 0);
    KeyringTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keyring.moc"
