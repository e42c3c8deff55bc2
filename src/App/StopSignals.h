#pragma once

#include <QObject>

class QSocketNotifier;

// Turns the signals that ask a program to end (SIGTERM at logout, shutdown
// or `kill`, SIGHUP when its terminal goes, SIGINT from Ctrl+C) into a Qt
// signal on the window's thread, so that they end the program as quitting
// does instead of at once. The handler only writes the signal's number to
// a pipe, which is all a signal handler may safely do; a socket notifier
// reads it. Signal handlers belong to the process: one instance at a time,
// and the default handling comes back when it goes.
class StopSignals : public QObject
{
    Q_OBJECT
public:
    explicit StopSignals(QObject *parent = nullptr);
    ~StopSignals() override;

    // False when the pipe could not be made: the signals then end the
    // program at once, as by default.
    bool isListening() const { return m_notifier != nullptr; }

signals:
    void received(int signal);

private:
    void readSignals();

    int m_pipe[2] = {-1, -1};
    QSocketNotifier *m_notifier = nullptr;
};
