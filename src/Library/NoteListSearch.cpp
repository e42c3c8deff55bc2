#include "Library/NoteListSearch.h"

#include "Base/AppError.h"
#include "Base/Log.h"
#include "Library/ListReplacement.h"
#include "Library/NoteListViewModel.h"
#include "Library/NoteSearchWorker.h"
#include "State/AppState.h"
#include "Store/Sqlite/SqliteConnection.h"

#include <utility>

NoteListSearch::NoteListSearch(AppState &appState, NoteListViewModel &model,
                               ListReplacement &replacement, QObject *parent)
    : QObject(parent)
    , m_appState(appState)
    , m_model(model)
    , m_replacement(replacement)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMilliseconds);
    connect(&m_settle, &QTimer::timeout, this, &NoteListSearch::run);
}

NoteListSearch::~NoteListSearch() = default;

void NoteListSearch::start(SqliteConnection &context)
{
    m_worker.reset();
    try {
        // A child, which a test finds to watch answers leave its thread.
        m_worker = std::make_unique<NoteSearchWorker>(
            context.path(), NoteSearchWorker::afterStartUp, NoteSearchWorker::firstScreens, this);
        connect(m_worker.get(), &NoteSearchWorker::foundHead, this, &NoteListSearch::showHead);
        connect(m_worker.get(), &NoteSearchWorker::found, this, &NoteListSearch::showResults);
        connect(m_worker.get(), &NoteSearchWorker::failed, this,
                [](quint64, const QString &message) {
                    Log::line(QStringLiteral("Error searching: ") + message);
                });
    } catch (const AppError &error) {
        // Searches then run on the window's thread, as before.
        Log::line(QStringLiteral("Error searching: ") + error.message());
    }
}

void NoteListSearch::runAfterPause()
{
    m_settle.start();
}

void NoteListSearch::runNow()
{
    if (m_settle.isActive())
        run();
}

void NoteListSearch::run()
{
    m_settle.stop();
    const QString query = m_appState.searchQuery();
    if (query.isEmpty())
        return;
    m_searchedQuery = query;
    m_headShown = false;
    if (m_worker && m_model.isConfigured()) {
        m_worker->search(query);
    } else {
        if (m_worker)
            m_worker->dropAnswers();
        m_model.search(query);
        m_replacement.announce();
        emit answerShown();
        emit answered();
    }
}

bool NoteListSearch::isPending() const
{
    return m_settle.isActive() || (m_worker && m_worker->isSearching());
}

void NoteListSearch::cancel()
{
    m_settle.stop();
    if (m_worker)
        m_worker->dropAnswers();
}

void NoteListSearch::runAgainIfAnswerPending()
{
    if (!m_appState.searchQuery().isEmpty() && m_worker && m_worker->isSearching() &&
        !m_settle.isActive())
        run();
}

// The head of the newest search's answer: shown at once when the list is
// being replaced (another query), the rest of the list following with the
// whole answer. The same query searched again (a folder changed, an import
// ended) waits for the whole answer instead: its head would cut the list
// the user is in, and the whole answer changes it in place.
void NoteListSearch::showHead(quint64, const QList<QUuid> &ids)
{
    if (m_appState.searchQuery().isEmpty() || !m_replacement.isUnderWay())
        return;
    m_model.showSearchHead(ids);
    m_headShown = true;
    const QUuid selected = m_appState.selectedNoteID();
    m_selectedAfterHead = !selected.isNull() && !ids.contains(selected);
    m_replacement.announce();
    if (m_searchedQuery == m_appState.searchQuery())
        emit answerShown();
}

void NoteListSearch::showResults(quint64, const QList<QUuid> &ids)
{
    if (m_appState.searchQuery().isEmpty())
        return;
    const bool headShown = std::exchange(m_headShown, false);
    m_model.showSearchResults(ids);
    // The head showed the new list from its top without the selected note,
    // which the whole answer may bring: it is scrolled into view then.
    if (headShown && std::exchange(m_selectedAfterHead, false) &&
        m_model.contains(m_appState.selectedNoteID()))
        m_replacement.begin();
    m_replacement.announce();
    // While typing pauses, the answer to the query before the last key may
    // still come: it is shown, but it answers another query.
    if (m_searchedQuery == m_appState.searchQuery()) {
        if (!headShown)
            emit answerShown();
        emit answered();
    }
}
