/*
 * Listens on a loopback port the system picks, accepts every connection, and cuts each socket's
 * incoming bytes into complete HTTP requests that queue up as exchanges for the test. accept()
 * gives each socket an empty buffer in m_buffers and connects its signals. read() appends new
 * bytes to that buffer and parses as many whole requests as it holds. nextExchange() runs the
 * event loop until the queue has one, and a socket's buffer lives until that socket disconnects.
 */
#include "Support/FakeHttpServer.h"

#include <QTcpSocket>
#include <QTest>

FakeHttpServer::FakeHttpServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeHttpServer::accept);
    // Port 0 lets the system choose a free port, which baseURL() reads back through serverPort().
    m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl FakeHttpServer::baseURL() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

FakeHttpExchange *FakeHttpServer::nextExchange(int timeoutMs)
{
    // qWaitFor processes events while it waits, which is what lets accept() and read() run and
    // fill m_waiting.
    if (!QTest::qWaitFor([this] { return !m_waiting.isEmpty(); }, timeoutMs))
        return nullptr;
    return m_waiting.takeFirst();
}

void FakeHttpServer::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // Parenting to the server means sockets still open are deleted along with it.
        socket->setParent(this);
        m_buffers.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeHttpServer::read(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    for (;;) {
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        // Splitting on '\n' leaves a '\r' at the end of each line; the trimmed() calls below
        // remove it.
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        // A request line without method, target and version stops parsing, and its bytes stay in
        // the buffer.
        if (requestLine.size() < 3)
            return;
        FakeHttpExchange::Headers headers;
        // Without a Content-Length header, the body is taken as empty.
        qsizetype contentLength = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                contentLength = value.toLongLong();
        }
        // Example: with "\r\n\r\n" found at 100 and Content-Length 5, the body is bytes 104 to
        // 108, so the request waits until the buffer holds 109 bytes.
        const qsizetype bodyStart = headEnd + 4;
        if (buffer.size() - bodyStart < contentLength)
            return;
        auto *exchange = new FakeHttpExchange(socket, requestLine.at(0), requestLine.at(1), headers,
                                              buffer.mid(bodyStart, contentLength), this);
        // Dropping this request's bytes lets the loop look for a further pipelined request in what
        // remains.
        buffer.remove(0, bodyStart + contentLength);
        ++m_requestCount;
        m_waiting.append(exchange);
    }
}
