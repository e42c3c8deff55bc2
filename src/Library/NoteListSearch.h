#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <memory>

class AppState;
class ListReplacement;
class NoteListViewModel;
class NoteSearchWorker;
class SqliteConnection;

// The notes list's search: it waits for the typing to pause, runs the
// query entered off the window's thread (when the store allows a second
// connection) and shows the answer in the list model, its head first when
// the list is being replaced. Only an answer to the newest search asked
// for reaches the list.
class NoteListSearch : public QObject
{
    Q_OBJECT
public:
    // How long typing in the search field must pause before the query runs.
    // Short: a query still running when the next key comes is stopped at
    // once, so an early start costs the search's thread only.
    static constexpr int settleMilliseconds = 60;

    NoteListSearch(AppState &appState, NoteListViewModel &model, ListReplacement &replacement,
                   QObject *parent = nullptr);
    ~NoteListSearch() override;

    // Starts the search's thread on the store; without it, queries are
    // searched at once on this thread.
    void start(SqliteConnection &context);
    // Runs the query entered once typing pauses.
    void runAfterPause();
    // Runs the query entered now: an empty one runs nothing.
    void run();
    // Runs the query entered now instead of when typing pauses (Enter).
    void runNow();
    // Stops waiting for the pause and drops the answers on their way.
    void cancel();
    // A note left the store's search (trashed or deleted) while an answer
    // was on its way: that answer was read before and could bring it back,
    // so the query is asked again.
    void runAgainIfAnswerPending();
    // Whether a search still waits for the typing pause or for its answer:
    // until then the list may change for the query entered.
    bool isPending() const;

signals:
    // The first notes of the answer to the query entered last are in the
    // list: its head, or the whole answer when that came first.
    void answerShown();
    // The answer to the query entered last is in the list, whole.
    void answered();

private:
    // The worker hands back the newest search's answers only, its head
    // never after the whole.
    void showHead(quint64 ticket, const QList<QUuid> &ids);
    void showResults(quint64 ticket, const QList<QUuid> &ids);

    AppState &m_appState;
    NoteListViewModel &m_model;
    ListReplacement &m_replacement;
    QTimer m_settle;
    // Numbers the searches and answers only the newest one.
    std::unique_ptr<NoteSearchWorker> m_worker;
    // The query of the newest search asked for.
    QString m_searchedQuery;
    // Whether the list shows the head of the newest search's answer, and
    // whether the selected note was left out of that head.
    bool m_headShown = false;
    bool m_selectedAfterHead = false;
};
