/*
 * Runs a small state machine over the editor's saves. requestQuit and quitOnSignal leave idle, and
 * the editor's storeStateChanged and the single-shot timer move it on. Only finish reaches
 * quitting, after which every entry point returns early. The one timer measures the brief wait in
 * waiting and the signal wait in signalled.
 */
#include "App/QuitGuard.h"

#include "Base/AppLanguage.h"
#include "Editor/EditorViewModel.h"
#include "Store/Sqlite/StoreFailureReason.h"

QuitGuard::QuitGuard(EditorViewModel &editor, QObject *parent)
    : QObject(parent)
    , m_editor(editor)
{
    m_limit.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, this, &QuitGuard::onLimit);
    connect(&m_editor, &EditorViewModel::storeStateChanged, this,
            &QuitGuard::onStoreStateChanged);
}

void QuitGuard::setWaits(int briefMilliseconds, int signalMilliseconds)
{
    m_briefWait = briefMilliseconds;
    m_signalWait = signalMilliseconds;
}

bool QuitGuard::requestQuit()
{
    // Quitting asks every window to close (the main window included).
    if (m_state == State::quitting)
        return true;
    // A quit while waiting, asking or signalled starts no second wait; the pending one already
    // ends in quit() or the question.
    if (m_state != State::idle)
        return false;
    m_editor.saveBeforeLeaving();
    // When nothing is left unstored after saveBeforeLeaving, no wait is needed and the caller may
    // end now.
    if (!m_editor.hasUnstoredText())
        return true;
    // A store that refused a save is asked again; its answer comes later,
    // so the question is asked at once, and ends by itself once the store
    // has taken everything.
    m_editor.saver().retryNow();
    if (m_editor.saver().anyFailure()) {
        ask();
        return false;
    }
    m_state = State::waiting;
    m_limit.start(m_briefWait);
    return false;
}

void QuitGuard::quitOnSignal()
{
    if (m_state == State::quitting)
        return;
    if (m_state == State::signalled) {
        finish();
        return;
    }
    // The state is set before the save, so a storeStateChanged arriving during it finishes the
    // quit instead of being ignored as idle.
    m_state = State::signalled;
    m_editor.saveBeforeLeaving();
    m_editor.saver().retryNow();
    if (!m_editor.hasUnstoredText()) {
        finish();
        return;
    }
    m_limit.start(m_signalWait);
}

void QuitGuard::quitAnyway()
{
    if (m_state == State::asking)
        finish();
}

void QuitGuard::cancelQuit()
{
    if (m_state != State::asking)
        return;
    m_state = State::idle;
    m_limit.stop();
}

void QuitGuard::onStoreStateChanged()
{
    // In idle nothing is being waited for, so store changes during normal editing are ignored
    // here.
    if (m_state == State::idle || m_state == State::quitting)
        return;
    if (!m_editor.hasUnstoredText())
        finish();
    else if (m_state == State::waiting && m_editor.saver().anyFailure())
        ask();
}

void QuitGuard::onLimit()
{
    if (m_state == State::waiting)
        ask();
    else if (m_state == State::signalled)
        finish();
}

void QuitGuard::ask()
{
    m_limit.stop();
    m_state = State::asking;
    emit askToWait();
}

void QuitGuard::finish()
{
    // The state changes before the signals go out, so a slot that calls back in (requestQuit from
    // a closing window) sees quitting and gets true.
    m_state = State::quitting;
    m_limit.stop();
    emit questionEnded();
    emit quit();
}

QString QuitGuard::questionText() const
{
    const std::optional<NoteSaver::Failure> failure = m_editor.saver().anyFailure();
    if (!failure)
        return AppLanguage::pick(QStringLiteral("Zapisywanie notatek jeszcze trwa."),
                                 QStringLiteral("The notes are still being saved."));
    // A replaced store is checked before the general cause, so it gets its own text and no cause
    // is shown.
    if (failure->storeReplaced)
        return AppLanguage::pick(
            QStringLiteral("Baza notatek została usunięta lub zastąpiona przez inny program, "
                           "więc część tekstu nie została zapisana."),
            QStringLiteral("The notes store was removed or replaced by another program, so "
                           "some text was not saved."));
    return AppLanguage::pick(
               QStringLiteral(
                   "Część tekstu nie jest jeszcze zapisana: baza notatek go nie przyjmuje "
                   "(%1)."),
               QStringLiteral("Some text is not saved yet: the notes store does not take it (%1)."))
        .arg(StoreFailureReason::text(failure->cause));
}

QString QuitGuard::questionDetail() const
{
    // A store removed or replaced never takes the text again, so there is
    // nothing to wait for: the text is only safe where the user copies it.
    const std::optional<NoteSaver::Failure> failure = m_editor.saver().anyFailure();
    if (failure && failure->storeReplaced)
        return AppLanguage::pick(
            QStringLiteral("Skopiuj ten tekst z edytora w bezpieczne miejsce. Jeśli zakończysz "
                           "program teraz, tekst przepadnie."),
            QStringLiteral("Copy that text from the editor somewhere safe. If you quit now, it "
                           "is lost."));
    return AppLanguage::pick(
        QStringLiteral("Program zakończy się sam, gdy tylko wszystko zostanie zapisane. Jeśli "
                       "zakończysz go teraz, ten tekst przepadnie."),
        QStringLiteral("The program quits by itself as soon as everything is saved. If you "
                       "quit now, that text is lost."));
}
