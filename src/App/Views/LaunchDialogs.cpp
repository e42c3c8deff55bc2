#include "App/Views/LaunchDialogs.h"

#include "Base/AppLanguage.h"

#include <QMessageBox>
#include <QProgressDialog>

#include <cstdio>

LaunchDialogs::~LaunchDialogs()
{
    hideWaiting();
}

void LaunchDialogs::showWaiting()
{
    if (m_notice)
        return;
    m_notice = new QProgressDialog(
        AppLanguage::pick(QStringLiteral("qel Folian jest już uruchomiony, ale jeszcze nie "
                                         "odpowiada.\nCzekam, aż przejmie pliki…"),
                          QStringLiteral("qel Folian is already running but has not answered "
                                         "yet.\nWaiting for it to take the files…")),
        AppLanguage::pick(QStringLiteral("Przestań czekać"), QStringLiteral("Stop Waiting")), 0,
        0);
    m_notice->setWindowTitle(QStringLiteral("qel Folian"));
    m_notice->setObjectName(QStringLiteral("launchWaitingNotice"));
    m_notice->setMinimumDuration(0);
    m_notice->setAutoClose(false);
    m_notice->setAutoReset(false);
    QObject::connect(m_notice, &QProgressDialog::canceled, m_notice, [this] {
        if (m_stopWaiting)
            m_stopWaiting();
    });
    m_notice->show();
}

void LaunchDialogs::hideWaiting()
{
    delete m_notice;
}

void LaunchDialogs::showNotAnswering()
{
    const QString message = AppLanguage::pick(
        QStringLiteral("qel Folian jest już uruchomiony i nie odpowiada."),
        QStringLiteral("qel Folian is already running and not answering."));
    const QString advice = AppLanguage::pick(
        QStringLiteral("Drugie okno na tych samych notatkach nie zostanie otwarte. Poczekaj, aż "
                       "działający program skończy pracę, albo zamknij go, i spróbuj ponownie."),
        QStringLiteral("A second window on the same notes is not opened. Wait until the running "
                       "program has finished its work, or close it, and try again."));
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    QMessageBox box(QMessageBox::Warning, QStringLiteral("qel Folian"), message, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("launchNotAnsweringAlert"));
    box.setInformativeText(advice);
    box.exec();
}
