/*
 * Shows the launch prompts with Qt dialogs. The waiting notice is a modeless progress dialog held
 * through a QPointer. Its cancel button calls the callback set by setStopWaiting, and it stays up
 * until hideWaiting deletes it. All other prompts go through one helper that prints the message
 * and its details to stderr and then shows a modal message box with the program's name as title.
 * The helper and the static alerts need no LaunchDialogs object, so they can be shown once the
 * store is open.
 */
#include "App/Views/LaunchDialogs.h"

#include "Base/AppLanguage.h"

#include <QMessageBox>
#include <QProgressDialog>

#include <cstdio>

// The cancel handler captures this. Deleting the notice here ends that connection, so a later
// cancel cannot call into a destroyed object.
LaunchDialogs::~LaunchDialogs()
{
    hideWaiting();
}

void LaunchDialogs::showWaiting()
{
    // A second call while the notice exists does nothing, so only one notice is ever shown.
    if (m_notice)
        return;
    // With both the minimum and the maximum at 0, QProgressDialog shows a busy indicator instead
    // of a percentage. No parent is given, so the notice is a window of its own.
    m_notice = new QProgressDialog(
        AppLanguage::pick(QStringLiteral("qel Folian jest już uruchomiony, ale jeszcze nie "
                                         "odpowiada.\nCzekam, aż przejmie pliki…"),
                          QStringLiteral("qel Folian is already running but has not answered "
                                         "yet.\nWaiting for it to take the files…")),
        AppLanguage::pick(QStringLiteral("Przestań czekać"), QStringLiteral("Stop Waiting")), 0,
        0);
    m_notice->setWindowTitle(QStringLiteral("qel Folian"));
    m_notice->setObjectName(QStringLiteral("launchWaitingNotice"));
    // QProgressDialog otherwise waits for its minimum duration before appearing; 0 shows it at
    // once.
    m_notice->setMinimumDuration(0);
    // Together with the next line, this keeps the notice from closing or resetting itself, so only
    // hideWaiting removes it.
    m_notice->setAutoClose(false);
    m_notice->setAutoReset(false);
    // The notice is the context object, so this connection ends when the notice is deleted. An
    // empty callback is checked for and skipped.
    QObject::connect(m_notice, &QProgressDialog::canceled, m_notice, [this] {
        if (m_stopWaiting)
            m_stopWaiting();
    });
    m_notice->show();
}

void LaunchDialogs::hideWaiting()
{
    // Deleting a null pointer does nothing, so hiding twice is harmless. The QPointer becomes null
    // once the dialog is gone, which lets showWaiting build a fresh notice.
    delete m_notice;
}

namespace {

// An alert with the program's name as its title, also printed.
void alert(QMessageBox::Icon icon, const char *objectName, const QString &message,
           const QString &details)
{
    // Message and details go on one line, separated by a space, in the local 8-bit encoding. The
    // print comes before the box, so it appears even while the box blocks.
    std::fprintf(stderr, "%s %s\n", message.toLocal8Bit().constData(),
                 details.toLocal8Bit().constData());
    // The box lives on the stack and exec blocks until it is dismissed, so each alert returns only
    // after the user closes it.
    QMessageBox box(icon, QStringLiteral("qel Folian"), message, QMessageBox::Ok);
    // Each alert has its own object name, which tells the alerts apart while they are open.
    box.setObjectName(QString::fromLatin1(objectName));
    box.setInformativeText(details);
    box.exec();
}

} // namespace

void LaunchDialogs::showNotAnswering(HandedOver handedOver)
{
    QString details;
    // Each of the three outcomes gets its own details, while the headline below is the same for
    // all of them.
    switch (handedOver) {
    case HandedOver::files:
        details = AppLanguage::pick(
            QStringLiteral("Pliki zostały mu przekazane: otworzy je, gdy znów zacznie "
                           "odpowiadać. Drugie okno na tych samych notatkach nie zostanie "
                           "otwarte."),
            QStringLiteral("The files were handed to it: it opens them as soon as it answers "
                           "again. A second window on the same notes is not opened."));
        break;
    case HandedOver::windowRequest:
        details = AppLanguage::pick(
            QStringLiteral("Pokaże swoje okno, gdy znów zacznie odpowiadać. Drugie okno na tych "
                           "samych notatkach nie zostanie otwarte."),
            QStringLiteral("It shows its window as soon as it answers again. A second window on "
                           "the same notes is not opened."));
        break;
    case HandedOver::nothing:
        details = AppLanguage::pick(
            QStringLiteral("Drugie okno na tych samych notatkach nie zostanie otwarte. Poczekaj, "
                           "aż działający program skończy pracę, albo zamknij go, i spróbuj "
                           "ponownie."),
            QStringLiteral("A second window on the same notes is not opened. Wait until the "
                           "running program has finished its work, or close it, and try "
                           "again."));
        break;
    }
    alert(QMessageBox::Warning, "launchNotAnsweringAlert",
          AppLanguage::pick(QStringLiteral("qel Folian jest już uruchomiony i nie odpowiada."),
                            QStringLiteral("qel Folian is already running and not answering.")),
          details);
}

// The Critical icon sets this apart from the other alerts, which use Warning.
void LaunchDialogs::showUnguarded(const QString &lockPath, const QString &reason)
{
    // arg with two strings fills %1 and %2 in a single pass, so a percent sign inside the lock
    // path or the reason is not read as a further marker.
    alert(QMessageBox::Critical, "launchUnguardedAlert",
          AppLanguage::pick(QStringLiteral("Notatki nie zostaną otwarte: nie da się ich "
                                           "zarezerwować dla jednego okna."),
                            QStringLiteral("The notes are not opened: they cannot be kept to one "
                                           "window.")),
          AppLanguage::pick(
              QStringLiteral("Nie można użyć pliku blokady „%1”: %2. Gniazdo, przez które "
                             "działający program przejmuje pliki, też jest niedostępne, więc nic "
                             "nie powstrzymałoby drugiego okna przed zapisywaniem tych samych "
                             "notatek. Usuń przyczynę i uruchom program ponownie.")
                  .arg(lockPath, reason),
              QStringLiteral("The lock file “%1” cannot be used: %2. The socket through which a "
                             "running program takes files is not available either, so nothing "
                             "would keep a second window from writing the same notes. Remove the "
                             "cause and start the program again.")
                  .arg(lockPath, reason)));
}

// Static, like the two alerts after it: it needs none of the waiting state.
void LaunchDialogs::showRunningWithoutLock(const QString &lockPath, const QString &reason)
{
    alert(QMessageBox::Warning, "launchWithoutLockAlert",
          AppLanguage::pick(QStringLiteral("Nie można użyć pliku blokady notatek."),
                            QStringLiteral("The notes' lock file cannot be used.")),
          AppLanguage::pick(
              QStringLiteral("„%1”: %2. qel Folian działa dalej; drugie uruchomienie przekaże "
                             "pliki temu oknu, zamiast otwierać notatki obok niego.")
                  .arg(lockPath, reason),
              QStringLiteral("“%1”: %2. qel Folian runs on; a second launch hands its files to "
                             "this window instead of opening the notes beside it.")
                  .arg(lockPath, reason)));
}

// Only the settings file's path is filled into the details.
void LaunchDialogs::showSettingsNotStored(const QString &settingsPath)
{
    alert(QMessageBox::Warning, "launchSettingsNotStoredAlert",
          AppLanguage::pick(QStringLiteral("Nie można użyć pliku ustawień."),
                            QStringLiteral("The settings file cannot be used.")),
          AppLanguage::pick(
              QStringLiteral("„%1”: w jego miejscu jest coś innego niż zwykły plik. qel Folian "
                             "działa z ustawieniami domyślnymi; zmiany ustawień nie zostaną "
                             "zapisane.")
                  .arg(settingsPath),
              QStringLiteral("“%1”: something other than a regular file is in its place. qel "
                             "Folian runs with the default settings; changes to them are not "
                             "saved.")
                  .arg(settingsPath)));
}

// The path filled in is where the log was set aside, not where it was found.
void LaunchDialogs::showLogSetAside(const QString &logPath)
{
    alert(QMessageBox::Warning, "launchLogSetAsideAlert",
          AppLanguage::pick(
              QStringLiteral("Notatki otwarto bez dziennika zmian z poprzedniego uruchomienia."),
              QStringLiteral("The notes were opened without the change log of the previous "
                             "run.")),
          AppLanguage::pick(
              QStringLiteral("Dziennik należał do innego pliku niż ten, który jest teraz na "
                             "miejscu notatek (na przykład przywrócono kopię zapasową po "
                             "awarii programu), więc nie został do niego zastosowany. Odłożono "
                             "go jako „%1”.")
                  .arg(logPath),
              QStringLiteral("The log belonged to another file than the one now in the notes' "
                             "place (a backup restored after the program crashed, for "
                             "instance), so it was not applied to it. It was set aside as "
                             "“%1”.")
                  .arg(logPath)));
}
