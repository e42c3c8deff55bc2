/*
 * Builds the five menus of the main menu bar. Every menu title and every item text is created
 * empty and kept as a Polish and English pair or a title function, so retranslate can set all
 * texts, first from the constructor and then on each LanguageChange that the event filter sees on
 * the menu bar. Items either emit an AppNotifications signal, call an AppCommands or Updater slot,
 * or pass an editing command to the focused widget. Items flagged as needing a selection are
 * enabled only while AppState holds a selected note. Items given a disabled reason show it as a
 * tooltip only while greyed. Callers find items by object name through action.
 */
#include "App/Views/MainMenus.h"

#include "App/AppCommands.h"
#include "State/MenuShortcuts.h"
#include "App/Updater.h"
#include "Base/AppLanguage.h"
#include "State/AppNotifications.h"
#include "State/AppState.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>

MainMenus::MainMenus(QMenuBar *menuBar, AppState &appState, AppNotifications &notifications,
                     AppCommands &commands, Updater *updater, QObject *parent)
    : QObject(parent)
    , m_appState(appState)
{
    // Plain pointers let the lambdas below capture the hub and the commands by value.
    AppNotifications *hub = &notifications;
    AppCommands *cmd = &commands;

    // File
    QMenu *file = addMenu(menuBar, QStringLiteral("fileMenu"), QStringLiteral("Plik"),
                          QStringLiteral("File"));
    // The last argument is needsSelection: false keeps the item enabled with no note selected.
    connect(addItem(file, QStringLiteral("newNote"), QStringLiteral("Nowa notatka"),
                    QStringLiteral("New Note"), false),
            &QAction::triggered, hub, [hub] { emit hub->createNewNote(); });
    connect(addItem(file, QStringLiteral("open"), QStringLiteral("Otwórz..."),
                    QStringLiteral("Open..."), false),
            &QAction::triggered, hub, [hub] { emit hub->openMarkdownPreview(); });
    connect(addItem(file, QStringLiteral("importMarkdown"), QStringLiteral("Importuj Markdown..."),
                    QStringLiteral("Import Markdown..."), false),
            &QAction::triggered, hub, [hub] { emit hub->importMarkdown(); });
    file->addSeparator();
    QAction *settings = addItem(file, QStringLiteral("settings"), QStringLiteral("Ustawienia..."),
                                QStringLiteral("Settings..."), false);
    // On platforms that have an application menu, Qt can move items with a menu role there, out of
    // File.
    settings->setMenuRole(QAction::PreferencesRole);
    connect(settings, &QAction::triggered, cmd, &AppCommands::settingsRequested);
    file->addSeparator();
    QAction *quit = addItem(file, QStringLiteral("quit"), QStringLiteral("Zakończ"),
                            QStringLiteral("Quit"), false);
    quit->setMenuRole(QAction::QuitRole);
    // Quit only emits this object's quitRequested signal; it quits nothing itself.
    connect(quit, &QAction::triggered, this, &MainMenus::quitRequested);

    // Edit
    QMenu *edit = addMenu(menuBar, QStringLiteral("editMenu"), QStringLiteral("Edycja"),
                          QStringLiteral("Edit"));
    // The usual editing commands act on whichever text field has the focus;
    // a focused text field takes its own keys first, so each key still does
    // one thing.
    const struct
    {
        const char *name;
        const char *polish;
        const char *english;
        bool separatorAfter;
    } editing[] = {
        {"undo", "Cofnij", "Undo", false},  {"redo", "Ponów", "Redo", true},
        {"cut", "Wytnij", "Cut", false},    {"copy", "Kopiuj", "Copy", false},
        {"paste", "Wklej", "Paste", false}, {"selectAll", "Zaznacz wszystko", "Select All", true},
    };
    for (const auto &item : editing) {
        // The name is copied into a QByteArray the lambda owns, since the triggered handler runs
        // long after the loop.
        const QByteArray method = item.name;
        // The handler asks the focused widget's meta-object for a no-argument method of the item's
        // name and invokes it by name. For example, with a line edit focused, Copy finds copy()
        // and calls it; with no focus, or a widget lacking that method, nothing happens.
        connect(addItem(edit, QLatin1String(item.name), QString::fromUtf8(item.polish),
                        QString::fromUtf8(item.english), false),
                &QAction::triggered, this, [method] {
                    QWidget *focused = QApplication::focusWidget();
                    if (focused && focused->metaObject()->indexOfMethod(method + "()") >= 0)
                        QMetaObject::invokeMethod(focused, method.constData());
                });
        // Separators follow Redo and Select All, which splits the six items into history and
        // clipboard groups.
        if (item.separatorAfter)
            edit->addSeparator();
    }
    // Find in All Notes goes to AppCommands instead of the focused widget.
    connect(addItem(edit, QStringLiteral("findInAllNotes"),
                    QStringLiteral("Znajdź we wszystkich notatkach"),
                    QStringLiteral("Find in All Notes"), false),
            &QAction::triggered, cmd, &AppCommands::activateSearch);

    // View
    QMenu *view = addMenu(menuBar, QStringLiteral("viewMenu"), QStringLiteral("Widok"),
                          QStringLiteral("View"));
    // The two view toggles need no selected note.
    connect(addItem(view, QStringLiteral("toggleSplitView"),
                    QStringLiteral("Przełącz widok podzielony"),
                    QStringLiteral("Toggle Split View"), false),
            &QAction::triggered, cmd, &AppCommands::toggleSplitView);
    connect(addItem(view, QStringLiteral("togglePreview"), QStringLiteral("Przełącz podgląd"),
                    QStringLiteral("Toggle Preview"), false),
            &QAction::triggered, cmd, &AppCommands::togglePreview);
    view->addSeparator();
    // true: Reader Mode and the two items after it are enabled only while a note is selected.
    connect(addItem(view, QStringLiteral("readerMode"), QStringLiteral("Tryb czytnika"),
                    QStringLiteral("Reader Mode"), true),
            &QAction::triggered, hub, [hub] { emit hub->openReaderMode(); });
    // updateSelectionItems can also keep this item disabled while an e-mail is being composed.
    connect(addItem(view, QStringLiteral("sendAsEmail"), QStringLiteral("Wyślij e-mailem..."),
                    QStringLiteral("Send as Email..."), true),
            &QAction::triggered, hub, [hub] { emit hub->sendAsEmail(); });
    connect(addItem(view, QStringLiteral("export"), QStringLiteral("Eksportuj..."),
                    QStringLiteral("Export..."), true),
            &QAction::triggered, cmd, &AppCommands::showExportSheet);
    view->addSeparator();
    // AI Assistant needs no selected note.
    connect(addItem(view, QStringLiteral("aiAssistant"), QStringLiteral("Asystent AI"),
                    QStringLiteral("AI Assistant"), false),
            &QAction::triggered, cmd, &AppCommands::toggleAIAssistant);

    // Format
    QMenu *format = addMenu(menuBar, QStringLiteral("formatMenu"), QStringLiteral("Format"),
                            QStringLiteral("Format"));
    // All Format items need a selected note.
    connect(addItem(format, QStringLiteral("formatBold"), QStringLiteral("Pogrubienie"),
                    QStringLiteral("Bold"), true),
            &QAction::triggered, hub, [hub] { emit hub->formatBold(); });
    connect(addItem(format, QStringLiteral("formatItalic"), QStringLiteral("Kursywa"),
                    QStringLiteral("Italic"), true),
            &QAction::triggered, hub, [hub] { emit hub->formatItalic(); });
    connect(addItem(format, QStringLiteral("formatStrikethrough"), QStringLiteral("Przekreślenie"),
                    QStringLiteral("Strikethrough"), true),
            &QAction::triggered, hub, [hub] { emit hub->formatStrikethrough(); });
    format->addSeparator();
    connect(addItem(format, QStringLiteral("formatLink"), QStringLiteral("Wstaw link"),
                    QStringLiteral("Insert Link"), true),
            &QAction::triggered, hub, [hub] { emit hub->formatLink(); });
    connect(addItem(format, QStringLiteral("formatCodeBlock"), QStringLiteral("Wstaw blok kodu"),
                    QStringLiteral("Insert Code Block"), true),
            &QAction::triggered, hub, [hub] { emit hub->formatCodeBlock(); });
    format->addSeparator();
    // One item per heading level. The object name carries the level, so level 2 gives "heading2".
    for (int level = AppNotifications::minimumHeadingLevel;
         level <= AppNotifications::maximumHeadingLevel; ++level) {
        // This overload takes a title function, so each level's title comes from
        // AppLanguage::headingTitle in whatever language is current at retranslate.
        QAction *heading = addItem(
            format, QStringLiteral("heading%1").arg(level),
            [level] { return AppLanguage::headingTitle(level); }, true);
        // The level is captured by value, so each item posts its own level.
        connect(heading, &QAction::triggered, cmd, [cmd, level] { cmd->postHeading(level); });
    }
    format->addSeparator();
    connect(addItem(format, QStringLiteral("formatTaskList"), QStringLiteral("Lista zadań"),
                    QStringLiteral("Task List"), true),
            &QAction::triggered, hub, [hub] { emit hub->formatTaskList(); });

    // Help
    QMenu *help = addMenu(menuBar, QStringLiteral("helpMenu"), QStringLiteral("Pomoc"),
                          QStringLiteral("Help"));
    // setMarkdownGuideAvailable can later turn this item on or off by its name.
    connect(addItem(help, QStringLiteral("markdownGuide"), QStringLiteral("Przewodnik Markdown"),
                    QStringLiteral("Markdown Guide"), false),
            &QAction::triggered, cmd, &AppCommands::markdownGuideRequested);
    help->addSeparator();
    QAction *report =
        addItem(help, QStringLiteral("reportProblem"), QStringLiteral("Zgłoś problem\u2026"),
                QStringLiteral("Report a Problem\u2026"), false);
    // Without a support address there is nobody to write to.
    report->setEnabled(commands.problemReportURL().isValid());
    // The item's state is set before this call, so enabledChanged has not fired for it yet; the
    // retranslate call at the end of the constructor sets the first tooltip.
    explainWhenDisabled(report, QStringLiteral("Nie skonfigurowano adresu e-mail do zgłoszeń."),
                        QStringLiteral("No support e-mail address is configured."));
    connect(report, &QAction::triggered, cmd, &AppCommands::reportProblem);
    help->addSeparator();
    // With AboutRole, Qt can move the item to the application menu where the platform has one.
    QAction *about = addItem(help, QStringLiteral("about"), QStringLiteral("O qel Folian"),
                             QStringLiteral("About qel Folian"), false);
    about->setMenuRole(QAction::AboutRole);
    connect(about, &QAction::triggered, cmd, &AppCommands::aboutPanelRequested);
    // Without a configured site the item names none and, like the update
    // check without a feed, is disabled.
    const QString domain = commands.websiteDomain();
    // An empty domain gives plain "Strona" or "Website". A domain of "example.org" gives "Strona
    // example.org" and "example.org Website".
    QAction *website = addItem(
        help, QStringLiteral("website"),
        domain.isEmpty() ? QStringLiteral("Strona") : QStringLiteral("Strona ") + domain,
        domain.isEmpty() ? QStringLiteral("Website") : domain + QStringLiteral(" Website"), false);
    website->setEnabled(!domain.isEmpty());
    explainWhenDisabled(website, QStringLiteral("Nie skonfigurowano adresu strony internetowej."),
                        QStringLiteral("No website address is configured."));
    connect(website, &QAction::triggered, cmd, &AppCommands::openWebsite);
    QAction *check =
        addItem(help, QStringLiteral("checkForUpdates"), QStringLiteral("Sprawdź aktualizacje..."),
                QStringLiteral("Check for Updates..."), false);
    // With no updater the item stays disabled and gets no connections.
    check->setEnabled(updater && updater->canCheckForUpdates());
    explainWhenDisabled(check,
                        QStringLiteral("Nie skonfigurowano adresu informacji o aktualizacjach."),
                        QStringLiteral("No address for update information is configured."));
    // A greyed item says why in its tooltip.
    help->setToolTipsVisible(true);
    if (updater) {
        // Later changes in the updater's state switch the item. Through enabledChanged, each
        // switch also updates its tooltip.
        connect(updater, &Updater::canCheckForUpdatesChanged, check, &QAction::setEnabled);
        connect(check, &QAction::triggered, updater, &Updater::checkForUpdates);
    }

    // This sets the first texts for the menus and items, which were all created empty, and the
    // first disabled reasons. The next call sets the first enabled states.
    retranslate();
    updateSelectionItems();
    // Selecting another note, or starting or ending an e-mail, reruns the enable rules.
    connect(&appState, &AppState::selectedNoteIDChanged, this, &MainMenus::updateSelectionItems);
    connect(&appState, &AppState::isComposingEmailChanged, this, &MainMenus::updateSelectionItems);
    // The menu bar hears of a language change like every widget.
    menuBar->installEventFilter(this);
}

// The filter only watches. It returns the base result, so the menu bar still handles the event
// itself.
bool MainMenus::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    return QObject::eventFilter(watched, event);
}

QMenu *MainMenus::addMenu(QMenuBar *menuBar, const QString &name, const QString &polish,
                          const QString &english)
{
    // The title is left empty here; retranslate fills it from the pair stored just below.
    QMenu *menu = menuBar->addMenu(QString());
    menu->setObjectName(name);
    m_menus.append(menu);
    m_menuTitles.insert(menu, {polish, english});
    return menu;
}

// The two strings are wrapped in a function that picks between them when called, so each
// retranslate gives the text in the language current at that time.
QAction *MainMenus::addItem(QMenu *menu, const QString &name, const QString &polish,
                            const QString &english, bool needsSelection)
{
    return addItem(
        menu, name, [polish, english] { return AppLanguage::pick(polish, english); },
        needsSelection);
}

QAction *MainMenus::addItem(QMenu *menu, const QString &name, std::function<QString()> title,
                            bool needsSelection)
{
    QAction *action = menu->addAction(QString());
    action->setObjectName(name);
    // The shortcut is looked up by the item's object name.
    action->setShortcut(MenuShortcuts::forItem(name));
    // Items are kept in creation order; retranslate, action and actions all walk this list.
    m_items.append({action, std::move(title)});
    if (needsSelection)
        m_selectionItems.append(action);
    return action;
}

// A linear search by object name that returns the first match.
QAction *MainMenus::action(const QString &name) const
{
    for (const Item &item : m_items) {
        if (item.action->objectName() == name)
            return item.action;
    }
    // A name that matches no item gives null.
    return nullptr;
}

QList<QAction *> MainMenus::actions() const
{
    QList<QAction *> result;
    for (const Item &item : m_items)
        result.append(item.action);
    return result;
}

// The settings item is created in the constructor and is not in the selection list, so only this
// call changes its state.
void MainMenus::setSettingsAvailable(bool available)
{
    action(QStringLiteral("settings"))->setEnabled(available);
}

void MainMenus::setMarkdownGuideAvailable(bool available)
{
    action(QStringLiteral("markdownGuide"))->setEnabled(available);
}

void MainMenus::retranslate()
{
    for (QMenu *menu : m_menus) {
        // Every menu in m_menus got its pair in addMenu, so the lookup always finds one.
        const auto &[polish, english] = m_menuTitles.value(menu);
        menu->setTitle(AppLanguage::pick(polish, english));
    }
    for (const Item &item : m_items)
        item.action->setText(item.title());
    // The disabled reasons are texts too, so they change language with everything else.
    updateDisabledReasons();
}

void MainMenus::explainWhenDisabled(QAction *action, const QString &polish, const QString &english)
{
    m_disabledReasons.append({action, polish, english});
    // A change in any one watched item rewrites the tooltips of all of them.
    connect(action, &QAction::enabledChanged, this, &MainMenus::updateDisabledReasons);
}

void MainMenus::updateDisabledReasons()
{
    // An enabled item gets an empty tooltip. A disabled one gets its reason in the current
    // language.
    for (const DisabledReason &reason : std::as_const(m_disabledReasons))
        reason.action->setToolTip(reason.action->isEnabled()
                                      ? QString()
                                      : AppLanguage::pick(reason.polish, reason.english));
}

void MainMenus::updateSelectionItems()
{
    // A null selected ID counts as no selection.
    const bool hasSelection = !m_appState.selectedNoteID().isNull();
    for (QAction *action : m_selectionItems)
        action->setEnabled(hasSelection);
    // The mail program is still being opened for the last message.
    if (m_appState.isComposingEmail())
        action(QStringLiteral("sendAsEmail"))->setEnabled(false);
}
