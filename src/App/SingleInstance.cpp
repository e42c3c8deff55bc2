#include "App/SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A launch hands over a few paths; more than this is not a launch.
constexpr qint64 maximumMessageSize = 1024 * 1024;

const QString socketName = QStringLiteral("qel-folian.socket");

// Marks a connection closed for taking too long: it has nothing to read.
const char *const expiredProperty = "qf_expired";

// A folder that exists, is no link, belongs to this user and lets nobody
// else in.
bool isPrivateFolder(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// Whether the process at the other end of a connected local socket runs as
// this user.
bool peerIsThisUser(const QLocalSocket &socket)
{
    struct ucred credentials = {};
    socklen_t size = sizeof credentials;
    const int fd = int(socket.socketDescriptor());
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
        size == sizeof credentials && credentials.uid == ::geteuid();
}

} // namespace

QString SingleInstance::defaultServerName()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && isPrivateFolder(runtime))
        return QDir(runtime).filePath(socketName);
    // The temporary folder is shared: a folder there is used only when it
    // is this user's and closed to others, whoever made it first.
    const QString folder =
        QDir(QDir::tempPath()).filePath(QStringLiteral("qel-folian-%1").arg(::geteuid()));
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    if (isPrivateFolder(folder))
        return QDir(folder).filePath(socketName);
    return QString();
}

SingleInstance::SingleInstance(QString serverName, QObject *parent)
    : QObject(parent)
    , m_serverName(std::move(serverName))
{
}

SingleInstance::~SingleInstance() = default;

void SingleInstance::setConnectionLimits(int maximumConnections, std::chrono::milliseconds deadline)
{
    m_maximumConnections = maximumConnections;
    m_deadline = deadline;
}

bool SingleInstance::sendToRunningInstance(const QStringList &paths, int timeoutMs)
{
    if (m_serverName.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // Paths are private: never hand them to another user's process.
    if (!peerIsThisUser(socket)) {
        socket.abort();
        return false;
    }

    QJsonArray absolute;
    for (const QString &path : paths)
        absolute.append(QFileInfo(path).absoluteFilePath());
    const QByteArray message = QJsonDocument(absolute).toJson(QJsonDocument::Compact);
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The running instance closes the connection once it has the message.
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

bool SingleInstance::listen()
{
    if (m_server)
        return true;
    if (m_serverName.isEmpty())
        return false;
    // No socket options: Qt would then bind elsewhere and rename the socket
    // over an existing one, taking a live instance's place. The folder
    // keeps other users out, and each connection's user is checked.
    auto *server = new QLocalServer(this);
    if (!server->listen(m_serverName)) {
        // A socket left behind by a crashed instance refuses connections.
        // One whose instance is only busy (every slot taken) does not, and
        // is left alone.
        QLocalSocket probe;
        probe.connectToServer(m_serverName);
        const bool connected = probe.waitForConnected(500);
        const bool stale = !connected && probe.error() == QLocalSocket::ConnectionRefusedError;
        probe.abort();
        if (!stale || !QLocalServer::removeServer(m_serverName) || !server->listen(m_serverName)) {
            delete server;
            return false;
        }
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

void SingleInstance::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (m_openConnections >= m_maximumConnections || !peerIsThisUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_openConnections;
        connect(socket, &QObject::destroyed, this, [this] { --m_openConnections; });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::readyRead, socket, [socket] {
            if (socket->bytesAvailable() > maximumMessageSize)
                socket->abort();
        });
        // A launch sends its paths at once; one that does not is closed.
        QTimer::singleShot(m_deadline, socket, [socket] {
            socket->setProperty(expiredProperty, true);
            socket->abort();
        });
    }
}

void SingleInstance::readFrom(QLocalSocket *socket)
{
    socket->deleteLater();
    // A connection closed for taking too long has nothing to read.
    if (socket->property(expiredProperty).toBool())
        return;
    const QByteArray message = socket->readAll();
    if (message.size() > maximumMessageSize)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(message);
    if (!document.isArray())
        return;
    QStringList paths;
    for (const QJsonValue &value : document.array()) {
        if (value.isString() && !value.toString().isEmpty())
            paths.append(value.toString());
    }
    emit pathsReceived(paths);
}
