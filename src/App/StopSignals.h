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
//
// The program makes it first thing, so that a signal during start-up ends
// the start at its next step rather than killing it half-way. While
// starting up (until setStartingUp(false)) a second signal ends the process
// at once, as the signal does by default: a start-up step that never ends
// (a file that never answers) is ended all the same.
class StopSignals : public QObject
{
    Q_OBJECT
public:
    explicit StopSignals(QObject *parent = nullptr);
    ~StopSignals() override;

    void setStartingUp(bool startingUp);
    // Reads the signals that came meanwhile and emits received() for each
    // now, for a start-up that runs no event loop between its steps.
    void readNow() { readSignals(); }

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
