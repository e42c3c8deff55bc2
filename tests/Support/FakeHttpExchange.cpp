/*
 * Plays the server side of one HTTP/1.1 exchange for tests. It holds the request as received and
 * writes answers either whole through respond or as a chunked body through writeHead, writeChunk
 * and endBody, flushing each write. m_written counts every byte handed to the socket.
 * writeRepeatedly uses that count as its limit and is refilled from the socket's bytesWritten
 * signal, while drip sends one byte per timer tick. The socket's disconnected signal marks a
 * client close unless drop caused it.
 */
#include "Support/FakeHttpExchange.h"

#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>
#include <utility>

namespace {

// Status codes not in the list get the reason phrase "Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 301:
        return "Moved Permanently";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    default:
        return "Status";
    }
}

QByteArray statusLine(int status)
{
    // statusLine(404) gives "HTTP/1.1 404 Not Found\r\n".
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
}

} // namespace

FakeHttpExchange::FakeHttpExchange(QTcpSocket *socket, QByteArray method, QByteArray target,
                                   Headers headers, QByteArray body, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_method(std::move(method))
    , m_target(std::move(target))
    , m_headers(std::move(headers))
    , m_body(std::move(body))
{
    // drop sets m_droppedByServer before aborting, so a disconnect the server causes is not
    // reported as the client closing.
    connect(socket, &QTcpSocket::disconnected, this, [this] {
        if (!m_droppedByServer)
            m_closedByClient = true;
    });
}

QByteArray FakeHttpExchange::header(const QByteArray &name) const
{
    // The first header whose name matches wins. An absent header returns the same empty value as
    // an empty header, which is why hasHeader exists.
    for (const auto &[key, value] : m_headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool FakeHttpExchange::hasHeader(const QByteArray &name) const
{
    for (const auto &[key, value] : m_headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QByteArray FakeHttpExchange::rawRequest() const
{
    QByteArray raw = m_method + ' ' + m_target + " HTTP/1.1\r\n";
    for (const auto &[key, value] : m_headers)
        raw += key + ": " + value + "\r\n";
    return raw + "\r\n" + m_body;
}

void FakeHttpExchange::write(const QByteArray &bytes)
{
    // The QPointer becomes null once the socket is destroyed. Writes after that are dropped and
    // not counted.
    if (!m_socket)
        return;
    m_socket->write(bytes);
    m_socket->flush();
    m_written += bytes.size();
}

void FakeHttpExchange::writeRepeatedly(const QByteArray &piece, qsizetype maxBytes)
{
    if (!m_socket || piece.isEmpty())
        return;
    // Pieces gathered into blocks of some 16 KB, each one chunk.
    m_repeatedBlock = piece.repeated(qMax<qsizetype>(1, (16 << 10) / piece.size()));
    // The limit counts from what is already written, so the head does not use up maxBytes.
    m_repeatLimit = m_written + maxBytes;
    connect(m_socket, &QTcpSocket::bytesWritten, this, &FakeHttpExchange::refill);
    refill();
}

void FakeHttpExchange::refill()
{
    // Keeps the socket's unsent buffer under 256 KB. The last block can push m_written past the
    // limit by up to one chunk.
    while (m_socket && m_socket->state() == QAbstractSocket::ConnectedState &&
           m_socket->bytesToWrite() < (256 << 10) && m_written < m_repeatLimit)
        writeChunk(m_repeatedBlock);
}

void FakeHttpExchange::drip(const QByteArray &bytes, int intervalMs)
{
    auto *timer = new QTimer(this);
    // The position is shared, so it survives between calls of the lambda, which captures by value.
    auto next = std::make_shared<qsizetype>(0);
    connect(timer, &QTimer::timeout, this, [this, timer, bytes, next] {
        // The timer stops after the last byte or once the socket is gone. It never calls endBody.
        if (!m_socket || *next >= bytes.size()) {
            timer->stop();
            return;
        }
        writeChunk(bytes.mid((*next)++, 1));
    });
    timer->start(intervalMs);
}

void FakeHttpExchange::writeHead(int status, const QByteArray &contentType)
{
    write(statusLine(status) + "Content-Type: " + contentType +
          "\r\nTransfer-Encoding: chunked\r\nCache-Control: no-cache\r\n\r\n");
}

void FakeHttpExchange::writeChunk(const QByteArray &bytes)
{
    // An empty chunk would be read as the end of the chunked body, so it is skipped.
    if (bytes.isEmpty())
        return;
    // The size is in hexadecimal, so 26 bytes are framed as "1a\r\n…\r\n".
    write(QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n");
}

void FakeHttpExchange::endBody()
{
    write("0\r\n\r\n");
}

void FakeHttpExchange::respond(int status, const QByteArray &body, const QByteArray &contentType)
{
    write(statusLine(status) + "Content-Type: " + contentType +
          "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
}

void FakeHttpExchange::drop()
{
    if (!m_socket)
        return;
    m_droppedByServer = true;
    // flush pushes out as much buffered data as the socket accepts, and abort then discards the
    // rest.
    m_socket->flush();
    m_socket->abort();
}

bool FakeHttpExchange::waitForClientClose(int timeoutMs)
{
    // qWaitFor processes events while it waits and returns false on timeout.
    return QTest::qWaitFor([this] { return m_closedByClient; }, timeoutMs);
}
