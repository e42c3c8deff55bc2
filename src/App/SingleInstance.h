#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// Keeps one running instance per user. The first launch listens on a local
// socket that only the same user may connect to; a later launch hands its
// file paths (made absolute) to that instance and ends, and the running one
// announces them with pathsReceived (an empty list when the later launch
// had no paths: the window should come forward).
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // The socket of the current user: in the runtime folder when there is
    // one, else a name under the temporary folder.
    static QString defaultServerName();

    explicit SingleInstance(QString serverName, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Hands the paths to a running instance. True when one took them (the
    // caller should end); false when none runs.
    bool sendToRunningInstance(const QStringList &paths, int timeoutMs = 3000);
    // Starts listening; false when another instance answers on the socket
    // (it started after sendToRunningInstance looked) or the socket cannot
    // be created.
    bool listen();
    QString serverName() const { return m_serverName; }

signals:
    void pathsReceived(const QStringList &paths);

private:
    void accept();
    void readFrom(QLocalSocket *socket);

    QString m_serverName;
    QLocalServer *m_server = nullptr;
};
