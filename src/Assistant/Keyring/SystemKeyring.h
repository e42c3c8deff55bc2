#pragma once

#include "Assistant/Keyring/SecretStore.h"

#include <QString>

namespace QKeychain {
class Job;
}

// Secrets in the desktop's keyring through the Secret Service, one item per
// account under one service name. The keyring library's plain-text fallback
// is never used: without a keyring nothing is stored. Each call waits for
// the keyring's answer; user input is held back meanwhile.
class SystemKeyring : public SecretStore
{
public:
    explicit SystemKeyring(QString serviceName);

    // A Secret Service is running on the session bus or can be started there.
    bool isAvailable() const override;
    std::optional<QByteArray> read(const QString &account) override;
    void write(const QString &account, const QByteArray &secret) override;
    void remove(const QString &account) override;

private:
    static void run(QKeychain::Job &job);

    QString m_serviceName;
};
