#include "App/InstanceHandover.h"

#include "App/SingleInstance.h"

#include <utility>

InstanceHandover::InstanceHandover(QString serverName, QStringList paths, QObject *parent)
    : QObject(parent)
    , m_serverName(std::move(serverName))
    , m_paths(std::move(paths))
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] { finish(false); });
    connect(&m_socket, &QLocalSocket::connected, this, &InstanceHandover::send);
    connect(&m_socket, &QLocalSocket::readyRead, this, &InstanceHandover::readAnswer);
    connect(&m_socket, &QLocalSocket::bytesWritten, this,
            [this](qint64 written) { m_unwritten -= written; });
    // Closed or failed: handed over only when the answer came first.
    const auto closed = [this] {
        m_closedByInstance = true;
        const QByteArray expected = SingleInstance::acknowledgement();
        finish(m_socket.bytesAvailable() >= expected.size() &&
               m_socket.read(expected.size()) == expected);
    };
    connect(&m_socket, &QLocalSocket::errorOccurred, this, closed);
    connect(&m_socket, &QLocalSocket::disconnected, this, closed);
}

InstanceHandover::~InstanceHandover()
{
    // The socket closes as it goes, after this object's other members.
    m_done = true;
    m_socket.disconnect(this);
}

void InstanceHandover::start(std::chrono::milliseconds timeout)
{
    if (m_serverName.isEmpty()) {
        // Reported once the caller is back in its event loop, as always.
        QTimer::singleShot(0, this, [this] { finish(false); });
        return;
    }
    m_deadline.start(timeout);
    m_socket.connectToServer(m_serverName);
}

void InstanceHandover::send()
{
    // Paths are private: never hand them to another user's process.
    if (!SingleInstance::peerIsThisUser(m_socket)) {
        finish(false);
        return;
    }
    const QByteArray message = SingleInstance::message(m_paths);
    m_unwritten = message.size();
    m_sent = true;
    m_socket.write(message);
}

void InstanceHandover::readAnswer()
{
    const QByteArray expected = SingleInstance::acknowledgement();
    if (m_socket.bytesAvailable() < expected.size())
        return;
    finish(m_socket.read(expected.size()) == expected);
}

void InstanceHandover::finish(bool handedOver)
{
    if (std::exchange(m_done, true))
        return;
    m_deadline.stop();
    m_socket.disconnect(this);
    m_socket.abort();
    emit finished(handedOver);
}
