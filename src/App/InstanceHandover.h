#pragma once

#include <QLocalSocket>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>

// A later launch handing its file paths to the running instance over that
// instance's local socket (SingleInstance), without blocking the caller:
// finished() tells, once, whether the instance said it took them all.
class InstanceHandover : public QObject
{
    Q_OBJECT
public:
    InstanceHandover(QString serverName, QStringList paths, QObject *parent = nullptr);
    // Ends the hand-over unreported.
    ~InstanceHandover() override;

    // Connects and sends the paths; finished() follows, at the latest when
    // `timeout` has passed without an answer.
    void start(std::chrono::milliseconds timeout);
    // Whether the whole message reached the instance's socket and the
    // instance did not close it: an instance that is only stopped reads it
    // once it runs again, answered or not.
    bool delivered() const { return m_sent && m_unwritten == 0 && !m_closedByInstance; }

signals:
    void finished(bool handedOver);

private:
    void send();
    void readAnswer();
    void finish(bool handedOver);

    QString m_serverName;
    QStringList m_paths;
    QLocalSocket m_socket;
    QTimer m_deadline;
    bool m_done = false;
    bool m_sent = false;
    bool m_closedByInstance = false;
    qint64 m_unwritten = 0;
};
