#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>

class QLocalServer;
class QLocalSocket;

// Keeps one running instance per user and store. The first launch listens
// on a local socket in a folder only the user can enter, named after its
// store; a later launch on the same store hands its file paths (made
// absolute) to that instance through InstanceHandover and ends, and the
// running one
// announces them with pathsReceived (an empty list when the later launch
// had no paths: the window should come forward). Each side checks that the
// other runs as the same user, and neither talks to a process of another.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // The socket of the current user's program on the store at storePath,
    // named by a hash of the store's resolved path (two data folders, two
    // sockets): in the runtime folder when that is private to the user,
    // else in a folder of the temporary folder made private to the user.
    // Empty when neither is available (a folder of that name belongs to
    // someone else or is open to others, or its path is too long for a
    // socket): the program then runs without handing over.
    static QString defaultServerName(const QString &storePath);

    explicit SingleInstance(QString serverName, QObject *parent = nullptr);
    ~SingleInstance() override;

    // What a later launch sends (InstanceHandover): its paths, made
    // absolute, in pieces, however many; and what the running instance
    // answers once it has them all.
    static QByteArray message(const QStringList &paths);
    static QByteArray acknowledgement();
    // Whether the process at the other end of a connected local socket runs
    // as this user: paths are private, and never go to another user's
    // process nor come from one.
    static bool peerIsThisUser(const QLocalSocket &socket);

    enum class Listening {
        // This instance listens.
        listening,
        // Another instance answers on the socket (or is too busy to).
        anotherInstance,
        // No socket can be made here.
        unavailable,
    };
    // Starts listening, and says whether it does or why not. A socket file
    // is replaced only when nothing listens on it any more.
    Listening tryListen();
    // Whether it listens (see tryListen()).
    bool listen() { return tryListen() == Listening::listening; }
    QString serverName() const { return m_serverName; }

    // How many launches may be connected at once (later ones are closed at
    // once) and how long one may take to send its paths before it is closed.
    void setConnectionLimits(int maximumConnections, std::chrono::milliseconds deadline);

signals:
    void pathsReceived(const QStringList &paths);

private:
    struct Incoming;
    void accept();
    void readFrom(QLocalSocket *socket, Incoming &incoming);

    QString m_serverName;
    QLocalServer *m_server = nullptr;
    int m_maximumConnections = 16;
    std::chrono::milliseconds m_deadline{5000};
    int m_openConnections = 0;
};
