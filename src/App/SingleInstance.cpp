#include "App/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#include <memory>
#include <utility>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A launch sends its paths as pieces: each a 4-byte big-endian length
// followed by that many bytes of a JSON array of paths, then a piece of
// length 0 to end. The running instance answers with the acknowledgement
// once it has every piece, and only then does the launch count its paths
// as handed over. Pieces keep each read small however many paths there
// are; the total bound is far above what a command line can carry.
constexpr qint64 pieceSize = 256 * 1024;
constexpr qint64 maximumPieceSize = 1024 * 1024;
constexpr qint64 maximumMessageSize = 64 * 1024 * 1024;
const QByteArray acknowledgementBytes = QByteArrayLiteral("ok");

QByteArray piece(const QJsonArray &paths)
{
    const QByteArray json = QJsonDocument(paths).toJson(QJsonDocument::Compact);
    QByteArray framed(4, Qt::Uninitialized);
    qToBigEndian(quint32(json.size()), framed.data());
    return framed + json;
}

// The socket's name: one per store, so that a launch reaches only the
// program that has its own store open. The store's path is resolved
// first (links, "." and ".."), so every way of naming one store gives the
// same socket.
QString socketNameFor(const QString &storePath)
{
    const QFileInfo store(storePath);
    QString canonical = store.canonicalFilePath();
    if (canonical.isEmpty()) {
        // Not made yet: its folder names it.
        const QString folder = store.absoluteDir().canonicalPath();
        canonical = folder.isEmpty() ? QDir::cleanPath(store.absoluteFilePath())
                                     : QDir(folder).filePath(store.fileName());
    }
    const QByteArray hash =
        QCryptographicHash::hash(QFile::encodeName(canonical), QCryptographicHash::Sha256);
    return QStringLiteral("qel-folian-%1.socket").arg(QString::fromLatin1(hash.toHex().left(16)));
}

// Whether a socket can be made at the path: its name must fit the
// system's address.
bool fitsSocketAddress(const QString &path)
{
    return QFile::encodeName(path).size() < qsizetype(sizeof(sockaddr_un::sun_path));
}

// A folder that exists, is no link, belongs to this user and lets nobody
// else in.
bool isPrivateFolder(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

} // namespace

// What a connection has sent so far.
struct SingleInstance::Incoming
{
    QStringList paths;
    qint64 received = 0;
    bool complete = false;
};

QString SingleInstance::defaultServerName(const QString &storePath)
{
    const QString name = socketNameFor(storePath);
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && isPrivateFolder(runtime) &&
        fitsSocketAddress(QDir(runtime).filePath(name)))
        return QDir(runtime).filePath(name);
    // The temporary folder is shared: a folder there is used only when it
    // is this user's and closed to others, whoever made it first.
    const QString folder =
        QDir(QDir::tempPath()).filePath(QStringLiteral("qel-folian-%1").arg(::geteuid()));
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    if (isPrivateFolder(folder) && fitsSocketAddress(QDir(folder).filePath(name)))
        return QDir(folder).filePath(name);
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

QByteArray SingleInstance::message(const QStringList &paths)
{
    // The paths in pieces of about pieceSize, then the empty piece.
    QByteArray bytes;
    QJsonArray batch;
    qint64 batchSize = 0;
    for (const QString &path : paths) {
        const QString absolute = QFileInfo(path).absoluteFilePath();
        if (!batch.isEmpty() && batchSize + absolute.size() * 3 > pieceSize) {
            bytes += piece(batch);
            batch = QJsonArray();
            batchSize = 0;
        }
        batch.append(absolute);
        // UTF-8 takes at most three bytes per UTF-16 unit (escapes aside).
        batchSize += absolute.size() * 3 + 3;
    }
    if (!batch.isEmpty())
        bytes += piece(batch);
    return bytes + QByteArray(4, '\0');
}

QByteArray SingleInstance::acknowledgement()
{
    return acknowledgementBytes;
}

bool SingleInstance::peerIsThisUser(const QLocalSocket &socket)
{
    struct ucred credentials = {};
    socklen_t size = sizeof credentials;
    const int fd = int(socket.socketDescriptor());
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
        size == sizeof credentials && credentials.uid == ::geteuid();
}

SingleInstance::Listening SingleInstance::tryListen()
{
    if (m_server)
        return Listening::listening;
    if (m_serverName.isEmpty())
        return Listening::unavailable;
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
        const QLocalSocket::LocalSocketError error = probe.error();
        probe.abort();
        if (connected || error == QLocalSocket::SocketTimeoutError) {
            delete server;
            return Listening::anotherInstance;
        }
        const bool stale = error == QLocalSocket::ConnectionRefusedError;
        if (!stale || !QLocalServer::removeServer(m_serverName) || !server->listen(m_serverName)) {
            delete server;
            return Listening::unavailable;
        }
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return Listening::listening;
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
        auto incoming = std::make_shared<Incoming>();
        connect(socket, &QObject::destroyed, this, [this] { --m_openConnections; });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this,
                [this, socket, incoming] { readFrom(socket, *incoming); });
        // A launch sends its paths at once; one that does not is closed.
        QTimer::singleShot(m_deadline, socket, [socket] { socket->abort(); });
    }
}

void SingleInstance::readFrom(QLocalSocket *socket, Incoming &incoming)
{
    // Whatever comes after the end of the message is not read.
    if (incoming.complete)
        return;
    while (socket->bytesAvailable() >= 4) {
        char header[4];
        socket->peek(header, 4);
        const qint64 size = qFromBigEndian<quint32>(header);
        if (size > maximumPieceSize || incoming.received + size > maximumMessageSize) {
            socket->abort();
            return;
        }
        if (socket->bytesAvailable() < 4 + size)
            return; // the rest of the piece is on its way
        socket->skip(4);
        if (size == 0) {
            incoming.complete = true;
            break;
        }
        incoming.received += size;
        const QJsonDocument document = QJsonDocument::fromJson(socket->read(size));
        if (!document.isArray()) {
            socket->abort();
            return;
        }
        for (const QJsonValue &value : document.array()) {
            if (value.isString() && !value.toString().isEmpty())
                incoming.paths.append(value.toString());
        }
    }
    if (!incoming.complete)
        return;
    // Answered first, so that the launch ends while the files are opened.
    socket->write(acknowledgementBytes);
    socket->flush();
    socket->disconnectFromServer();
    const QStringList paths = std::exchange(incoming.paths, {});
    emit pathsReceived(paths);
}
