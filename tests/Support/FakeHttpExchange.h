#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>

#include <utility>

class QTcpSocket;

// One request received by FakeHttpServer and the answer the test writes to
// it, piece by piece, when it chooses. Every write is flushed at once, so
// each piece leaves in its own TCP segment.
class FakeHttpExchange : public QObject
{
    Q_OBJECT
public:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    FakeHttpExchange(QTcpSocket *socket, QByteArray method, QByteArray target, Headers headers,
                     QByteArray body, QObject *parent = nullptr);

    const QByteArray &method() const { return m_method; }
    // The request target as sent: path and query, still percent-encoded.
    const QByteArray &target() const { return m_target; }
    const Headers &headers() const { return m_headers; }
    // The value of a header (name compared without case); empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    const QByteArray &body() const { return m_body; }
    // Everything received for this request, head and body, as sent.
    QByteArray rawRequest() const;

    // The status line and headers of an answer whose body follows in chunks
    // (chunked transfer encoding), by default an event stream.
    void writeHead(int status, const QByteArray &contentType = "text/event-stream");
    // One piece of the body, as one chunk.
    void writeChunk(const QByteArray &bytes);
    // The chunk that ends the body; the connection stays open.
    void endBody();
    // A whole answer with a Content-Length body, in one write.
    void respond(int status, const QByteArray &body,
                 const QByteArray &contentType = "application/json");
    // Closes the connection at once, whatever was written.
    void drop();
    // Writes the piece over and over, as chunks, whenever the connection has
    // room, until maxBytes have gone or the client closes: a service that
    // never stops. Returns at once; the writing goes on in the event loop.
    void writeRepeatedly(const QByteArray &piece, qsizetype maxBytes);
    // Writes the bytes one at a time, each in its own chunk, one every
    // intervalMs: a service that never stops and never hurries.
    void drip(const QByteArray &bytes, int intervalMs);
    // Bytes of the answer written so far, framing included.
    qsizetype bytesWritten() const { return m_written; }

    // Whether the client has closed the connection.
    bool isClosedByClient() const { return m_closedByClient; }
    // Waits until the client closes the connection.
    bool waitForClientClose(int timeoutMs = 60000);

private:
    void write(const QByteArray &bytes);
    void refill();

    QPointer<QTcpSocket> m_socket;
    QByteArray m_method;
    QByteArray m_target;
    Headers m_headers;
    QByteArray m_body;
    bool m_closedByClient = false;
    bool m_droppedByServer = false;
    qsizetype m_written = 0;
    QByteArray m_repeatedBlock;
    qsizetype m_repeatLimit = 0;
};
