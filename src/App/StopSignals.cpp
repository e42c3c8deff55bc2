/*
 * Installs one handler for SIGTERM, SIGHUP and SIGINT that writes each signal's number as one byte
 * into a non-blocking pipe. A socket notifier on the pipe's read end calls readSignals on the
 * object's thread, which drains the pipe and emits received() once per byte. The handler and the
 * instance share the file-scope flags below, so only one instance may have the handlers installed
 * at a time. During start-up a second signal brings back the default action and raises the signal
 * again.
 */
#include "App/StopSignals.h"

#include "Base/Log.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int handledSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The pipe's write end, for the handler; -1 while no instance listens.
volatile sig_atomic_t writeEnd = -1;
// While starting up: whether a signal came already.
volatile sig_atomic_t startingUp = 0;
volatile sig_atomic_t heardWhileStartingUp = 0;

// Runs in signal context, so it touches only sig_atomic_t flags, write, sigaction and raise. It
// restores errno so the interrupted code finds its own value.
void onSignal(int signal)
{
    // A second signal during start-up means the first is still waiting unhandled, so the default
    // action, which ends the process, takes over.
    if (startingUp && heardWhileStartingUp) {
        // The signal's own handling, which ends the process.
        struct sigaction byDefault;
        std::memset(&byDefault, 0, sizeof byDefault);
        byDefault.sa_handler = SIG_DFL;
        sigemptyset(&byDefault.sa_mask);
        ::sigaction(signal, &byDefault, nullptr);
        ::raise(signal);
        return;
    }
    if (startingUp)
        heardWhileStartingUp = 1;
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    if (writeEnd >= 0) {
        // A full pipe already holds a signal to read: nothing is lost.
        const ssize_t written = ::write(writeEnd, &number, 1);
        (void)written;
    }
    errno = saved;
}

} // namespace

StopSignals::StopSignals(QObject *parent)
    : QObject(parent)
{
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        Log::line(QStringLiteral("Signals end the program at once: ") +
                  QString::fromLocal8Bit(std::strerror(errno)));
        m_pipe[0] = m_pipe[1] = -1;
        return;
    }
    writeEnd = m_pipe[1];
    m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &StopSignals::readSignals);
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : handledSignals)
        ::sigaction(signal, &action, nullptr);
}

void StopSignals::setStartingUp(bool on)
{
    heardWhileStartingUp = 0;
    // Without a notifier no handler was installed, so start-up mode stays off.
    startingUp = on && m_notifier ? 1 : 0;
}

StopSignals::~StopSignals()
{
    startingUp = 0;
    if (!m_notifier)
        return;
    // Handlers go back to default before writeEnd is cleared and the pipe is closed, so no handler
    // writes to a descriptor once it is closed.
    for (const int signal : handledSignals)
        std::signal(signal, SIG_DFL);
    writeEnd = -1;
    delete m_notifier;
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

void StopSignals::readSignals()
{
    unsigned char numbers[16];
    // The read end is non-blocking, so read returns -1 once the pipe is empty and the loop ends;
    // more than 16 waiting bytes take several passes.
    for (;;) {
        const ssize_t count = ::read(m_pipe[0], numbers, sizeof numbers);
        if (count <= 0)
            return;
        for (ssize_t i = 0; i < count; ++i)
            emit received(numbers[i]);
    }
}
