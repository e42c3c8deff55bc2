#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class EditorViewModel;

// Ends the program without dropping typing. Quitting saves the edit still
// inside its pause and, while some text is not in the store yet, waits for
// it with the event loop running: briefly, as the last save usually lands
// at once; then (or at once, when the store has refused a save) it asks
// the user, who may wait for the store (the program quits by itself once
// everything is stored) or quit anyway. A signal that asks the program to
// end quits the same way without asking, after a bounded wait (a session
// manager ends a program that takes longer).
class QuitGuard : public QObject
{
    Q_OBJECT
public:
    // How long quitting waits for the last saves before it asks.
    static constexpr int briefWaitMilliseconds = 3000;
    // How long a signal's quit waits for the store at most.
    static constexpr int signalWaitMilliseconds = 3000;

    explicit QuitGuard(EditorViewModel &editor, QObject *parent = nullptr);

    // The user quits (the window closed, Quit): true when the program may
    // end now, everything being stored (or quit() was told); otherwise
    // quit() follows once it is, or the question is asked.
    bool requestQuit();
    // A signal asks the program to end: quit() follows once everything is
    // stored, or after the bounded wait. A second signal quits at once.
    void quitOnSignal();
    // The user's answers to the question.
    void quitAnyway();
    void cancelQuit();

    // The question, in the interface language: why some text is not stored
    // yet, and what follows.
    QString questionText() const;
    QString questionDetail() const;

    // For tests: the waits, in place of the ones above.
    void setWaits(int briefMilliseconds, int signalMilliseconds);

signals:
    // Some text is still not stored: ask the user.
    void askToWait();
    // The question is answered by itself (everything stored, a signal's
    // quit): close it.
    void questionEnded();
    // End the program now.
    void quit();

private:
    enum class State { idle, waiting, asking, signalled, quitting };

    void onStoreStateChanged();
    void onLimit();
    void ask();
    void finish();

    EditorViewModel &m_editor;
    QTimer m_limit;
    int m_briefWait = briefWaitMilliseconds;
    int m_signalWait = signalWaitMilliseconds;
    State m_state = State::idle;
};
