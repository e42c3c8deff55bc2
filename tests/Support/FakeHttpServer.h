#pragma once

#include "Support/FakeHttpExchange.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

// A small HTTP/1.1 server on 127.0.0.1 at a port the system picks, for tests
// that need real HTTP without leaving the machine. It records each request
// and leaves the answer to the test: take the request with nextExchange()
// and write its answer on cue through the returned exchange.
class FakeHttpServer : public QObject
{
    Q_OBJECT
public:
    explicit FakeHttpServer(QObject *parent = nullptr);

    bool isListening() const { return m_server.isListening(); }
    // "http://127.0.0.1:<port>"
    QUrl baseURL() const;

    // The oldest complete request not taken yet, waiting for one to arrive;
    // null when none arrives in time.
    FakeHttpExchange *nextExchange(int timeoutMs = 10000);
    // Requests received so far, taken or not.
    int requestCount() const { return m_requestCount; }

private:
    void accept();
    void read(QTcpSocket *socket);

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<FakeHttpExchange *> m_waiting;
    int m_requestCount = 0;
};
