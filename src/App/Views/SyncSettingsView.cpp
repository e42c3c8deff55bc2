/*
 * Builds the Sync pane: a form row with a title beside a drive icon and a status line, then a
 * wrapped caption that names the file holding the notes. The path is stored in m_storePath so that
 * retranslate can build the caption again in either language. All visible text is set in
 * retranslate, which runs once from the constructor and again on each language change.
 */
#include "App/Views/SyncSettingsView.h"

#include "Base/AppLanguage.h"
#include "Base/Settings.h"
#include "Base/Views/ScaledFont.h"

#include <QDir>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QStyle>

SyncSettingsView::SyncSettingsView(const QString &storePath, QWidget *parent)
    : QWidget(parent)
    , m_storePath(storePath)
    , m_title(new QLabel(this))
    , m_statusIcon(new QLabel(this))
    , m_status(new QLabel(this))
    , m_caption(new QLabel(this))
{
    m_status->setObjectName(QStringLiteral("syncStatus"));
    m_caption->setObjectName(QStringLiteral("syncCaption"));
    // Uses the desktop theme's drive icon if there is one, otherwise the style's standard drive
    // icon. It is drawn as a 16 × 16 pixmap beside the status text.
    const QIcon icon = QIcon::fromTheme(QStringLiteral("drive-harddisk"),
                                        style()->standardIcon(QStyle::SP_DriveHDIcon));
    m_statusIcon->setPixmap(icon.pixmap(16, 16));

    auto *status = new QHBoxLayout;
    status->setSpacing(6);
    status->addWidget(m_statusIcon);
    status->addWidget(m_status, 1);

    m_caption->setWordWrap(true);
    m_caption->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The placeholder role dims the caption compared with the status line.
    m_caption->setForegroundRole(QPalette::PlaceholderText);
    ScaledFont::apply(m_caption, ScaledFont::captionSize);

    auto *form = new QFormLayout(this);
    form->addRow(m_title, status);
    form->addRow(m_caption);

    retranslate();
}

void SyncSettingsView::retranslate()
{
    m_title->setText(AppLanguage::pick(QStringLiteral("Synchronizacja"), QStringLiteral("Sync")));
    m_status->setText(AppLanguage::pick(QStringLiteral("Tylko na tym komputerze"),
                                        QStringLiteral("This computer only")));
    // Shows the path with the platform's separators; on Windows, for example, forward slashes
    // become backslashes.
    const QString file = QDir::toNativeSeparators(m_storePath);
    // pick chooses the sentence for the current language first, and .arg then puts the file path
    // in place of %1.
    m_caption->setText(
        AppLanguage::pick(
            QStringLiteral("Synchronizacja w chmurze nie jest dostępna w tym systemie: "
                           "nie ma konta, na które można się zalogować. Notatki są "
                           "przechowywane lokalnie w pliku %1."),
            QStringLiteral("Cloud sync is not available on this system: there is no "
                           "account to sign in to. Notes are stored locally in the file %1."))
            .arg(file));
}

void SyncSettingsView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}
