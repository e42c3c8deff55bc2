/*
 * Builds the settings dialog: a row of checkable tool buttons at the top, a divider, and a stacked
 * widget of panes below. addTab adds each pane to the stack and registers a button under the stack
 * index it got, so one number names both a tab button and its pane. The buttons get no text when
 * they are created: retranslate sets the titles by that same index, once at the end of
 * construction and again on each language change. The constructor must add every tab before it
 * moves the buttons into the row and before it calls retranslate, since both walk the buttons
 * already in the group.
 */
#include "App/Views/SettingsView.h"

#include "App/Views/EditorSettingsView.h"
#include "App/Views/GeneralSettingsView.h"
#include "App/Views/SyncSettingsView.h"
#include "App/Views/ThemeSettingsView.h"
#include "Assistant/Views/AISettingsView.h"
#include "Base/AppLanguage.h"
#include "Base/Settings.h"
#include "Base/Views/Divider.h"
#include "Base/Views/ScaledFont.h"
#include "Platform/Views/BundledIcon.h"
#include "Store/Model/Schema/PersistenceController.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Builds the path of a bundled SVG from its short name (for example "gear" gives
// ":/icons/settings/gear.svg") and passes it, with the desktop theme's icon name, to
// BundledIcon::themedOrBundled.
QIcon tabIcon(const char *themeName, const char *bundled)
{
    return BundledIcon::themedOrBundled(
        QLatin1String(themeName),
        QStringLiteral(":/icons/settings/%1.svg").arg(QLatin1String(bundled)));
}

} // namespace

SettingsView::SettingsView(Settings &settings, ThemeManager &themeManager,
                           KeychainService &keychain, QWidget *parent)
    : QDialog(parent)
    , m_tabButtons(new QButtonGroup(this))
    , m_panes(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("settingsWindow"));
    setModal(false);
    setFixedSize(500, 420);
    ScaledFont::apply(this, 13);

    auto *tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(8, 6, 8, 2);
    tabRow->setSpacing(2);
    // This leading stretch and the one added after the buttons keep the tabs centred in the row;
    // the buttons go between the two stretches only after every tab has been added.
    tabRow->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(tabRow);
    auto *line = Divider::sunken(this);
    layout->addWidget(line);
    layout->addWidget(m_panes, 1);

    m_tabButtons->setExclusive(true);
    // The id that idClicked reports is the one addTab registered, which is the pane's index in the
    // stack, so a click shows its pane with no mapping in between.
    connect(m_tabButtons, &QButtonGroup::idClicked, m_panes, &QStackedWidget::setCurrentIndex);

    addTab(new GeneralSettingsView(settings, m_panes), tabIcon("preferences-system", "gear"));
    addTab(new EditorSettingsView(settings, m_panes),
           tabIcon("accessories-text-editor", "doc-text"));
    addTab(new ThemeSettingsView(themeManager, m_panes),
           tabIcon("preferences-desktop-theme", "paintbrush"));
    addTab(new SyncSettingsView(PersistenceController::defaultStorePath(), m_panes),
           tabIcon("emblem-synchronizing", "sync"));
    addTab(new AISettingsView(settings, keychain, m_panes), tabIcon("sparkles", "sparkles"));
    // The buttons were created with the dialog as parent but have no layout until this point; each
    // one is moved into the row between the two stretches.
    for (QAbstractButton *button : m_tabButtons->buttons())
        tabRow->addWidget(button);
    tabRow->addStretch(1);
    // Checks the first button and shows the first pane, so the dialog never opens with no tab
    // selected.
    setCurrentTab(0);

    retranslate();
}

void SettingsView::addTab(QWidget *pane, const QIcon &icon)
{
    // The index that addWidget returns becomes the button's id and its object name, so the panes
    // get settingsTab0 to settingsTab4 in the order they are added.
    const int index = m_panes->addWidget(pane);
    auto *button = new QToolButton(this);
    button->setObjectName(QStringLiteral("settingsTab%1").arg(index));
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIcon(icon);
    button->setIconSize(QSize(20, 20));
    m_tabButtons->addButton(button, index);
}

int SettingsView::tabCount() const
{
    return m_panes->count();
}

QString SettingsView::tabTitle(int index) const
{
    QAbstractButton *button = m_tabButtons->button(index);
    // An index with no button, such as 5 or -1, gives an empty title.
    return button ? button->text() : QString();
}

void SettingsView::setCurrentTab(int index)
{
    // An index with no button is ignored. Checking a button from code does not emit idClicked, so
    // the pane has to be switched here as well.
    if (QAbstractButton *button = m_tabButtons->button(index)) {
        button->setChecked(true);
        m_panes->setCurrentIndex(index);
    }
}

void SettingsView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Brought to the front on every opening, once the window is mapped.
    QTimer::singleShot(0, this, [this] {
        raise();
        activateWindow();
    });
}

void SettingsView::retranslate()
{
    setWindowTitle(AppLanguage::pick(QStringLiteral("Ustawienia"), QStringLiteral("Settings")));
    // The order must match the order of the addTab calls: title i goes to the button with id i.
    const QStringList titles{
        AppLanguage::pick(QStringLiteral("Ogólne"), QStringLiteral("General")),
        AppLanguage::pick(QStringLiteral("Edytor"), QStringLiteral("Editor")),
        AppLanguage::pick(QStringLiteral("Motywy"), QStringLiteral("Themes")),
        AppLanguage::pick(QStringLiteral("Synchronizacja"), QStringLiteral("Sync")),
        AppLanguage::pick(QStringLiteral("Asystent AI"), QStringLiteral("AI Assistant")),
    };
    for (int i = 0; i < titles.size(); ++i) {
        // A title with no matching button is skipped, not assigned.
        if (QAbstractButton *button = m_tabButtons->button(i))
            button->setText(titles.at(i));
    }
}

void SettingsView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QDialog::changeEvent(event);
}
