#include "Assistant/Keyring/SystemKeyring.h"

#include "Assistant/Keyring/KeychainError.h"
#include "Base/Log.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QEventLoop>
#include <qt6keychain/keychain.h>

#include <utility>

namespace {

const QString secretServiceName = QStringLiteral("org.freedesktop.secrets");

void prepare(QKeychain::Job &job, const QString &account)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(account);
}

} // namespace

SystemKeyring::SystemKeyring(QString serviceName)
    : m_serviceName(std::move(serviceName))
{
}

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

void SystemKeyring::run(QKeychain::Job &job)
{
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

std::optional<QByteArray> SystemKeyring::read(const QString &account)
{
    QKeychain::ReadPasswordJob job(m_serviceName);
    prepare(job, account);
    run(job);
    if (job.error() == QKeychain::EntryNotFound)
        return std::nullopt;
    if (job.error() != QKeychain::NoError) {
        // Read as no key, as before; why is for the log.
        Log::line(QStringLiteral("[Keychain] Could not read the API key: ") +
                  KeychainError(job.error(), job.errorString()).reason());
        return std::nullopt;
    }
    return job.binaryData();
}

void SystemKeyring::write(const QString &account, const QByteArray &secret)
{
    QKeychain::WritePasswordJob job(m_serviceName);
    prepare(job, account);
    // Stored as text, so that the desktop's password manager shows the key
    // as the user typed it.
    job.setTextData(QString::fromUtf8(secret));
    run(job);
    if (job.error() != QKeychain::NoError)
        throw KeychainError(job.error(), job.errorString());
}

void SystemKeyring::remove(const QString &account)
{
    QKeychain::DeletePasswordJob job(m_serviceName);
    prepare(job, account);
    run(job);
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        throw KeychainError(job.error(), job.errorString());
}
