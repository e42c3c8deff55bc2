/*
 * Builds the notes column: a search row with import and new-note buttons, a count and sort row,
 * and a single-selection list drawn by NoteRowDelegate over the controller's model. The search
 * text, sort option and selected note live in AppState. The view writes the user's changes there
 * and copies AppState's signals back into its widgets, comparing first so the two sides do not
 * loop. Selection changes the view makes itself are bracketed by m_syncingSelection, so
 * takeSelectionFromList ignores them. The import progress dialog, the context menu and the drag
 * preview are made when needed, and menu actions call the controller.
 */
#include "Library/Views/NoteListView.h"

#include "Base/AppLanguage.h"
#include "Base/Views/Divider.h"
#include "Base/Views/ScaledFont.h"
#include "Base/Views/StackingRow.h"
#include "Library/NoteContextMenu.h"
#include "Library/NoteListController.h"
#include "Library/Views/LibraryIcons.h"
#include "Library/Views/NoteRowDelegate.h"
#include "State/AppNotifications.h"
#include "State/AppState.h"
#include "State/MenuShortcuts.h"
#include "Store/Model/Repositories/FolderRepository.h"

#include <QAction>
#include <QComboBox>
#include <QDrag>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QProgressDialog>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The list of notes as a drag source: the note's identifier as text, shown
// as its title beside a document symbol.
class NoteListWidget : public QListView
{
public:
    using QListView::QListView;

protected:
    // With single selection the base view makes a neighbour current, and so
    // selected, when the current row is removed: a note leaving the list
    // (another filter, the trash, a reload) would open a note nobody chose.
    // The current row is let go first, so the removed row's selection just
    // ends and the application's selection follows its own rules.
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override
    {
        // Only a current row inside the removed range, under the same parent, is let go; removing
        // other rows leaves the current index alone.
        const QModelIndex current = currentIndex();
        if (current.isValid() && current.parent() == parent && current.row() >= start &&
            current.row() <= end)
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        // The base call still runs afterwards, so the view does its own bookkeeping for the
        // removed rows.
        QListView::rowsAboutToBeRemoved(parent, start, end);
    }

    void startDrag(Qt::DropActions actions) override
    {
        // With nothing selected there is nothing to drag, and no drag starts.
        const QModelIndexList indexes = selectedIndexes();
        if (indexes.isEmpty())
            return;
        // The model makes the payload; a null from it also means no drag.
        QMimeData *data = model()->mimeData(indexes);
        if (!data)
            return;
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        // Only the first selected index shapes the preview; with single selection there is at most
        // one.
        drag->setPixmap(preview(indexes.first()));
        drag->exec(actions, Qt::CopyAction);
    }

private:
    // Draws a rounded, translucent card: 10 px of padding, the note icon as tall as a text line, a
    // 6 px gap, the elided title and 10 px more, with 6 px above and below. For example, a 16 px
    // line and a 100 px title give a card of 142 × 28 logical pixels.
    QPixmap preview(const QModelIndex &index) const
    {
        QString title = index.data(Qt::DisplayRole).toString();
        if (title.isEmpty())
            title = AppLanguage::pick(QStringLiteral("Bez tytułu"), QStringLiteral("Untitled"));
        // The title's font comes from NoteRowDelegate at the scaled size 13, the same size the
        // list itself is given.
        const QFont font = NoteRowDelegate::font(ScaledFont::pixelSize(ScaledFont::font(13)));
        const QFontMetrics metrics(font);
        const int icon = metrics.height();
        // A title wider than 320 px is cut with an ellipsis, which bounds the card's width.
        const QString text = metrics.elidedText(title, Qt::ElideRight, 320);
        const QSize size(10 + icon + 6 + metrics.horizontalAdvance(text) + 10,
                         6 + metrics.height() + 6);
        const qreal dpr = devicePixelRatioF();
        // The pixmap is allocated in device pixels and tagged with the ratio, so on a 2× screen a
        // 142 × 28 card is 284 × 56 pixels but paints at its logical size.
        QPixmap pixmap(size * dpr);
        pixmap.setDevicePixelRatio(dpr);
        // The transparent fill keeps the corners outside the rounded path see-through.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), 8, 8);
        QColor base = palette().color(QPalette::Window);
        // At 92% opacity, whatever lies under the drag shows faintly through the card.
        base.setAlphaF(0.92);
        painter.fillPath(shape, base);
        painter.drawPixmap(10, 6,
                           LibraryIcons::tinted(QStringLiteral("note"),
                                                palette().color(QPalette::Text), icon, dpr));
        painter.setFont(font);
        painter.setPen(palette().color(QPalette::Text));
        // The text box spans the card's width from its left offset; it only has to hold text that
        // is already elided.
        painter.drawText(QRect(10 + icon + 6, 6, size.width(), metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text);
        return pixmap;
    }
};

} // namespace

NoteListView::NoteListView(NoteListController &controller, AppState &appState,
                           AppNotifications &notifications, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_model(controller.model())
    , m_appState(appState)
    , m_notifications(notifications)
{
    setObjectName(QStringLiteral("noteListView"));

    // Search row, with the column's two buttons.
    auto *searchRow = new QWidget(this);
    // The search row paints the window colour itself rather than showing whatever is behind it.
    searchRow->setObjectName(QStringLiteral("noteListSearchRow"));
    searchRow->setAutoFillBackground(true);
    searchRow->setBackgroundRole(QPalette::Window);
    auto *searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(8, 8, 8, 8);
    m_search = new QLineEdit(searchRow);
    m_search->setObjectName(QStringLiteral("noteListSearchField"));
    m_search->setClearButtonEnabled(true);
    // The leading action is a search glyph, using the theme's edit-find icon where the theme has
    // one; nothing here connects to it.
    m_search->addAction(LibraryIcons::icon(QStringLiteral("search"), QStringLiteral("edit-find")),
                        QLineEdit::LeadingPosition);
    // The field is filled with the stored query before textChanged is connected at the end of the
    // constructor, so this fill writes nothing back to AppState.
    m_search->setText(appState.searchQuery());
    // A stretch of 1 gives the field all the width the two buttons leave.
    searchLayout->addWidget(m_search, 1);
    m_importButton = new QToolButton(searchRow);
    m_importButton->setObjectName(QStringLiteral("noteListImportButton"));
    m_importButton->setIcon(
        LibraryIcons::icon(QStringLiteral("import"), QStringLiteral("document-import")));
    m_importButton->setAutoRaise(true);
    m_newButton = new QToolButton(searchRow);
    m_newButton->setObjectName(QStringLiteral("noteListNewButton"));
    m_newButton->setIcon(
        LibraryIcons::icon(QStringLiteral("new-note"), QStringLiteral("document-new")));
    m_newButton->setAutoRaise(true);
    searchLayout->addSpacing(4);
    searchLayout->addWidget(m_importButton);
    searchLayout->addSpacing(4);
    searchLayout->addWidget(m_newButton);

    // Count and sort row; in a column too narrow for both side by side,
    // the picker goes under the count rather than be cut.
    auto *countRow = new StackingRow(this);
    countRow->setObjectName(QStringLiteral("noteListCountRow"));
    QBoxLayout *countLayout = countRow->row();
    countLayout->setContentsMargins(8, 4, 8, 4);
    m_count = new QLabel(countRow);
    m_count->setObjectName(QStringLiteral("noteListCount"));
    // The count is caption-sized and in the placeholder colour, so it reads as secondary to the
    // list.
    ScaledFont::apply(m_count, ScaledFont::captionSize);
    m_count->setForegroundRole(QPalette::PlaceholderText);
    m_sort = new QComboBox(countRow);
    m_sort->setObjectName(QStringLiteral("noteListSortPicker"));
    m_sort->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ScaledFont::apply(m_sort, 11);
    // Each item carries its SortOption as int data; later lookups go through that data, not the
    // item's position.
    for (SortOption option : SortOptionValues::allCases())
        m_sort->addItem(SortOptionValues::displayName(option), int(option));
    // Items were added in allCases order, so an option's index in that list is its row in the
    // picker; an option not in the list gives -1, and no item is current.
    m_sort->setCurrentIndex(int(SortOptionValues::allCases().indexOf(appState.sortOption())));
    countLayout->addWidget(m_count);
    countLayout->addStretch(1);
    countLayout->addWidget(m_sort);

    m_list = new NoteListWidget(this);
    m_list->setObjectName(QStringLiteral("noteListList"));
    m_list->setModel(&m_model);
    // The delegate is parented to the list and goes with it.
    m_list->setItemDelegate(new NoteRowDelegate(m_list));
    // Uniform sizes let the view measure one row for all of them, which holds only while every row
    // has the same height.
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setDragEnabled(true);
    // Notes can be dragged out of the list, but nothing can be dropped onto it.
    m_list->setDragDropMode(QAbstractItemView::DragOnly);
    m_list->setFrameShape(QFrame::NoFrame);
    // A right-click emits customContextMenuRequested, which showContextMenu handles below.
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScaledFont::apply(m_list, 13);
    // The column's focus is its list (the window's first focus).
    setFocusProxy(m_list);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(searchRow);
    layout->addWidget(Divider::sunken(this));
    layout->addWidget(countRow);
    layout->addWidget(Divider::sunken(this));
    layout->addWidget(m_list, 1);

    // The field's undo steps cover the query being written, never every
    // key of the session (see eventFilter).
    m_search->installEventFilter(this);
    // Every keystroke updates AppState's query; AppState's change signal then reaches the lambda
    // below, which finds the text equal and does nothing.
    connect(m_search, &QLineEdit::textChanged, &appState, &AppState::setSearchQuery);
    // Enter runs the query without waiting for the typing to pause.
    connect(m_search, &QLineEdit::returnPressed, &controller, &NoteListController::searchNow);
    connect(&appState, &AppState::searchQueryChanged, this, [this] {
        // Comparing first keeps the cursor and the undo steps when AppState echoes back the text
        // just typed; setText would reset both.
        if (m_search->text() != m_appState.searchQuery())
            m_search->setText(m_appState.searchQuery());
    });
    // Find in All Notes: the search field takes the keys with its text
    // selected, and the request is done (the next one finds the flag clear).
    connect(&appState, &AppState::isSearchActiveChanged, this, [this] {
        if (!m_appState.isSearchActive())
            return;
        // Typing over the selected query starts a new one.
        forgetSearchEdits();
        m_search->setFocus(Qt::ShortcutFocusReason);
        m_search->selectAll();
        m_appState.setSearchActive(false);
    });
    // activated fires only on the user's pick, not on setCurrentIndex, so syncing the picker from
    // AppState never writes back.
    connect(m_sort, &QComboBox::activated, this, [this](int index) {
        m_appState.setSortOption(SortOption(m_sort->itemData(index).toInt()));
    });
    connect(&appState, &AppState::sortOptionChanged, this,
            [this] { m_sort->setCurrentIndex(m_sort->findData(int(m_appState.sortOption()))); });
    // A file chooser takes files or a folder, not both: two entries.
    auto *importMenu = new QMenu(m_importButton);
    importMenu->setObjectName(QStringLiteral("noteListImportMenu"));
    // The actions start without text; retranslate names them, here and on every language change.
    m_importFiles = importMenu->addAction(QString(), &controller, &NoteListController::importFiles);
    m_importFolder =
        importMenu->addAction(QString(), &controller, &NoteListController::importFolder);
    m_importButton->setMenu(importMenu);
    m_importButton->setPopupMode(QToolButton::InstantPopup);
    // The Import Markdown command opens the same menu just below the button, mapping its
    // bottom-left corner to screen coordinates.
    connect(&notifications, &AppNotifications::importMarkdown, this, [this] {
        m_importButton->menu()->popup(
            m_importButton->mapToGlobal(QPoint(0, m_importButton->height())));
    });
    connect(&controller.importer(), &MarkdownImporter::progress, this,
            &NoteListView::showImportProgress);
    // deleteLater frees the progress dialog once control is back in the event loop, not inside the
    // importer's signal.
    connect(&controller.importer(), &MarkdownImporter::finished, this, [this] {
        if (m_progress)
            m_progress->deleteLater();
    });
    connect(m_newButton, &QToolButton::clicked, &controller, &NoteListController::createNewNote);
    connect(&m_model, &NoteListViewModel::countChanged, this, &NoteListView::updateCount);
    // A replaced list goes back to the top, while a model reset or inserted rows re-apply the
    // selection from AppState, since both can leave the list's selection out of step.
    connect(&controller, &NoteListController::listReplaced, this, &NoteListView::showFromTop);
    connect(&m_model, &QAbstractItemModel::modelReset, this, &NoteListView::showSelectionFromState);
    connect(&m_model, &QAbstractItemModel::rowsInserted, this,
            &NoteListView::showSelectionFromState);
    connect(&appState, &AppState::selectedNoteIDChanged, this,
            &NoteListView::showSelectionFromState);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &NoteListView::takeSelectionFromList);
    connect(m_list, &QListView::customContextMenuRequested, this, &NoteListView::showContextMenu);

    // The initial texts, count and selection are set by hand, since the signals above only report
    // later changes.
    retranslate();
    updateCount();
    showSelectionFromState();
}

bool NoteListView::eventFilter(QObject *watched, QEvent *event)
{
    // A key that starts a query in the empty field first drops the earlier
    // queries' undo steps; until then, undo still brings back a cleared
    // query.
    if (watched == m_search && event->type() == QEvent::KeyPress && m_search->text().isEmpty()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // A key types text when it gives a printable first character with neither Ctrl nor Meta
        // held: 'a' or Shift+A counts, while Ctrl+Z or an arrow key does not.
        const bool typesText = !key->text().isEmpty() && key->text().at(0).isPrint() &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
        // Paste is matched by key sequence, since the modifier test above rules out Ctrl+V.
        if (typesText || key->matches(QKeySequence::Paste))
            forgetSearchEdits();
    }
    // The filter never consumes the event: it returns the base result, so the field still handles
    // the key.
    return QWidget::eventFilter(watched, event);
}

void NoteListView::forgetSearchEdits()
{
    // Setting the text empties QLineEdit's undo steps; the same text emits
    // no change.
    m_search->setText(m_search->text());
}

void NoteListView::changeEvent(QEvent *event)
{
    // A language change reaches the view as a change event; retranslate then resets every text
    // from AppLanguage.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void NoteListView::retranslate()
{
    m_search->setPlaceholderText(
        AppLanguage::pick(QStringLiteral("Szukaj..."), QStringLiteral("Search...")));
    // The keys named are the ones the menus bind.
    m_importButton->setToolTip(
        AppLanguage::pick(QStringLiteral("Importuj Markdown (%1)"),
                          QStringLiteral("Import Markdown (%1)"))
            .arg(MenuShortcuts::displayText(QStringLiteral("importMarkdown"))));
    m_newButton->setToolTip(
        AppLanguage::pick(QStringLiteral("Nowa notatka (%1)"), QStringLiteral("New Note (%1)"))
            .arg(MenuShortcuts::displayText(QStringLiteral("newNote"))));
    m_sort->setToolTip(AppLanguage::pick(QStringLiteral("Sortuj"), QStringLiteral("Sort")));
    m_importFiles->setText(
        AppLanguage::pick(QStringLiteral("Importuj pliki…"), QStringLiteral("Import Files…")));
    m_importFolder->setText(
        AppLanguage::pick(QStringLiteral("Importuj folder…"), QStringLiteral("Import Folder…")));
    // Only the display texts are replaced and the item data stays, so the chosen option survives
    // the switch.
    for (int i = 0; i < m_sort->count(); ++i)
        m_sort->setItemText(i,
                            SortOptionValues::displayName(SortOption(m_sort->itemData(i).toInt())));
    // The count is rewritten in the new language, and the viewport is repainted so the rows are
    // drawn again.
    updateCount();
    m_list->viewport()->update();
}

void NoteListView::showImportProgress(int done, int total)
{
    // Only a long import shows its progress; it can be stopped, keeping
    // what was imported so far.
    if (total < 20)
        return;
    // The dialog is made at the first report of an import with a total of 20 or more, and reused
    // for the reports after it.
    if (!m_progress) {
        m_progress = new QProgressDialog(this);
        m_progress->setObjectName(QStringLiteral("noteListImportProgress"));
        m_progress->setWindowModality(Qt::WindowModal);
        m_progress->setLabelText(AppLanguage::pick(QStringLiteral("Importowanie notatek…"),
                                                   QStringLiteral("Importing notes…")));
        m_progress->setCancelButtonText(
            AppLanguage::pick(QStringLiteral("Zatrzymaj"), QStringLiteral("Stop")));
        // With a 300 ms minimum duration, QProgressDialog stays hidden unless the work looks like
        // taking longer than that.
        m_progress->setMinimumDuration(300);
        // canceled is wired to the importer once, when the dialog is made, not on every report.
        connect(m_progress, &QProgressDialog::canceled, &m_controller.importer(),
                &MarkdownImporter::cancel);
    }
    // The maximum is set on every report, so a total that changes between reports is followed.
    m_progress->setMaximum(total);
    m_progress->setValue(done);
}

void NoteListView::updateCount()
{
    // The head of a search's answer is not its count: the one shown stays
    // until the whole answer is in.
    if (!m_model.isComplete())
        return;
    m_count->setText(AppLanguage::noteCountText(m_model.count()));
}

void NoteListView::showSelectionFromState()
{
    const QUuid selected = m_appState.selectedNoteID();
    // A null ID gives -1, and a negative row from indexOf is treated the same way: the list should
    // show no selection.
    const int row = selected.isNull() ? -1 : m_model.indexOf(selected);
    // Nothing is done when the list already agrees. For example, if AppState names row 3 and row 3
    // is selected, the list is left alone and does not scroll.
    const bool matches = row < 0 ? !m_list->selectionModel()->hasSelection()
                                 : m_list->selectionModel()->isRowSelected(row, {});
    if (matches)
        return;
    // The flag brackets the change made here, so takeSelectionFromList, called at once through
    // selectionChanged, does not write it back to AppState.
    m_syncingSelection = true;
    if (row < 0) {
        m_list->selectionModel()->clearSelection();
    } else {
        const QModelIndex index = m_model.index(row);
        // ClearAndSelect makes the row both current and the only selection; the list then scrolls
        // it into view.
        m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        m_list->scrollTo(index);
    }
    m_syncingSelection = false;
}

void NoteListView::showFromTop()
{
    // Another list: the place scrolled to in the old one means nothing
    // here, and rows hidden above the top would be taken for missing.
    m_list->scrollToTop();
    const QUuid selected = m_appState.selectedNoteID();
    const int row = selected.isNull() ? -1 : m_model.indexOf(selected);
    // After the jump to the top, the selected note is scrolled into view when it is in the new
    // list.
    if (row >= 0)
        m_list->scrollTo(m_model.index(row));
}

void NoteListView::takeSelectionFromList()
{
    if (m_syncingSelection)
        return;
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    // A selection that empties itself (its row left the list) leaves the
    // application's selection as it is.
    if (rows.isEmpty())
        return;
    // With single selection the first row is the only one; its note ID is read through NoteIDRole.
    m_appState.setSelectedNoteID(rows.first().data(NoteListViewModel::NoteIDRole).toUuid());
}

QMenu *NoteListView::contextMenu(int row)
{
    // A row past the end yields a null QUuid from value() rather than failing here.
    const QUuid id = m_model.noteIDs().value(row);
    const std::optional<Note> note = m_model.fetchNote(id, QStringLiteral("Error loading notes: "));
    // An empty optional means no note could be fetched, and no menu is made.
    if (!note)
        return nullptr;
    QList<Folder> folders;
    // Without a folder repository, or when the fetch throws, folders stays empty and the menu is
    // built without them.
    if (FolderRepository *repository = m_model.folderRepository()) {
        try {
            folders = repository->fetchAllFolders();
        } catch (const std::exception &) {
            // An empty folder menu; nothing to tell.
        }
    }
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("noteContextMenu"));
    // A note with no source file passes an empty path to the reveal action.
    const QString path = note->sourceFilePath.value_or(QString());
    // std::function lets the lambda call itself for submenus; it captures by reference and runs
    // only within contextMenu, while those locals still exist.
    std::function<void(QMenu *, const QList<NoteMenuItem> &)> fill =
        [&](QMenu *into, const QList<NoteMenuItem> &items) {
            for (const NoteMenuItem &item : items) {
                if (item.kind == NoteMenuItem::Kind::separator) {
                    into->addSeparator();
                    continue;
                }
                if (item.kind == NoteMenuItem::Kind::submenu) {
                    fill(into->addMenu(item.label), item.children);
                    continue;
                }
                QAction *action = into->addAction(item.label);
                action->setEnabled(item.enabled);
                // qfDestructive marks destructive entries on the action, where whatever draws the
                // menu can read it.
                action->setProperty("qfDestructive", item.destructive);
                const QUuid folder = item.folderID;
                // The slot captures copies of the note ID, folder ID, path and action, since the
                // menu outlives this call and the references in fill would not.
                connect(action, &QAction::triggered, this,
                        [this, id, folder, path, act = item.action] {
                            using Action = NoteMenuItem::Action;
                            switch (act) {
                            case Action::togglePin:
                                m_controller.togglePin(id);
                                break;
                            case Action::toggleArchive:
                                m_controller.toggleArchive(id);
                                break;
                            case Action::revealInFileManager:
                                m_controller.revealInFileManager(path);
                                break;
                            case Action::addToFolder:
                                m_controller.addToFolder(id, folder);
                                break;
                            case Action::removeFromFolder:
                                m_controller.removeFromFolder(id, folder);
                                break;
                            case Action::removeFromAllFolders:
                                m_controller.removeFromAllFolders(id);
                                break;
                            case Action::stopTracking:
                                m_controller.stopTracking(id);
                                break;
                            case Action::restoreFromTrash:
                                m_controller.restoreFromTrash(id);
                                break;
                            case Action::deletePermanently:
                                m_controller.deletePermanently(id);
                                break;
                            case Action::moveToTrash:
                                m_controller.moveToTrash(id);
                                break;
                            // An item whose action is none does nothing when triggered, even if it
                            // is enabled.
                            case Action::none:
                                break;
                            }
                        });
            }
        };
    // NoteContextMenu decides which items exist for this note and these folders; this code only
    // turns them into menu entries and actions.
    fill(menu, NoteContextMenu::build(*note, folders));
    return menu;
}

void NoteListView::showContextMenu(const QPoint &position)
{
    const QModelIndex index = m_list->indexAt(position);
    // A right-click on empty space below the rows hits no index and shows no menu.
    if (!index.isValid())
        return;
    QMenu *menu = contextMenu(index.row());
    if (!menu)
        return;
    // WA_DeleteOnClose frees the menu once it closes; popup returns at once, unlike exec.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_list->viewport()->mapToGlobal(position));
}
