#include "Assistant/Keyring/SystemKeyring.h"

#include "Assistant/Keyring/KeychainError.h"
#include "Base/Log.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <qt6keychain/keychain.h>

#include <utility>

namespace {

const QString secretServiceName = QStringLiteral("org.freedesktop.secrets");

std::optional<KeychainError> failureOf(const QKeychain::Job &job)
{
    if (job.error() == QKeychain::NoError)
        return std::nullopt;
    return KeychainError(job.error(), job.errorString());
}

} // namespace

SystemKeyring::SystemKeyring(QString serviceName)
    : m_serviceName(std::move(serviceName))
    , m_answers(std::make_unique<QObject>())
{
}

SystemKeyring::~SystemKeyring() = default;

bool SystemKeyring::isAvailable() const
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    if (bus.interface()->isServiceRegistered(secretServiceName).value())
        return true;
    const QDBusReply<QStringList> activatable =
        bus.interface()->call(QStringLiteral("ListActivatableNames"));
    return activatable.isValid() && activatable.value().contains(secretServiceName);
}

void SystemKeyring::start(QKeychain::Job *job, const QString &account,
                          std::function<void(QKeychain::Job &)> finished)
{
    // The keyring library calls back into a job it started until the job
    // ends, so a job is never deleted early: it has no parent and deletes
    // itself once it has finished. One still running when the program ends
    // is left to the exit, which nothing then waits for.
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(account);
    QObject::connect(job, &QKeychain::Job::finished, m_answers.get(),
                     [finished = std::move(finished)](QKeychain::Job *ended) { finished(*ended); });
    job->start();
}

void SystemKeyring::read(const QString &account, ReadDone done)
{
    start(new QKeychain::ReadPasswordJob(m_serviceName), account,
          [done = std::move(done)](QKeychain::Job &job) {
              if (job.error() == QKeychain::EntryNotFound) {
                  done(std::nullopt);
              } else if (job.error() != QKeychain::NoError) {
                  // Read as no key, as before; why is for the log.
                  Log::line(QStringLiteral("[Keychain] Could not read the API key: ") +
                            KeychainError(job.error(), job.errorString()).reason());
                  done(std::nullopt);
              } else {
                  done(static_cast<QKeychain::ReadPasswordJob &>(job).binaryData());
              }
          });
}

void SystemKeyring::write(const QString &account, const QByteArray &secret, ChangeDone done)
{
    auto *job = new QKeychain::WritePasswordJob(m_serviceName);
    // Stored as text, so that the desktop's password manager shows the key
    // as the user typed it.
    job->setTextData(QString::fromUtf8(secret));
    start(job, account, [done = std::move(done)](QKeychain::Job &ended) { done(failureOf(ended)); });
}

void SystemKeyring::remove(const QString &account, ChangeDone done)
{
    start(new QKeychain::DeletePasswordJob(m_serviceName), account,
          [done = std::move(done)](QKeychain::Job &job) {
              if (job.error() == QKeychain::EntryNotFound)
                  done(std::nullopt);
              else
                  done(failureOf(job));
          });
}
