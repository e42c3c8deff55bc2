#pragma once

#include "Assistant/Keyring/SecretStore.h"

#include <QObject>
#include <QString>

#include <memory>

namespace QKeychain {
class Job;
}

// Secrets in the desktop's keyring through the Secret Service, one item per
// account under one service name. The keyring library's plain-text fallback
// is never used: without a keyring nothing is stored. Every call returns at
// once; the answer comes from the event loop when the keyring gives it, so
// a keyring that is slow to start never holds up the window.
class SystemKeyring : public SecretStore
{
public:
    explicit SystemKeyring(QString serviceName);
    ~SystemKeyring() override;

    // A Secret Service is running on the session bus or can be started there.
    bool isAvailable() const override;
    void read(const QString &account, ReadDone done) override;
    void write(const QString &account, const QByteArray &secret, ChangeDone done) override;
    void remove(const QString &account, ChangeDone done) override;

private:
    // Starts the job; `finished` runs when it ends while this keyring lives.
    void start(QKeychain::Job *job, const QString &account,
               std::function<void(QKeychain::Job &)> finished);

    QString m_serviceName;
    // The answers of the jobs are delivered through this object, so that a
    // job ending after the keyring is gone reaches nobody.
    std::unique_ptr<QObject> m_answers;
};
