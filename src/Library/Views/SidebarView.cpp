/*
 * Builds and drives the sidebar. It is a tree of four group headings (notes, folders, tags, and an
 * untitled last group) with fixed filter rows, folder rows rebuilt from the controller's model,
 * and tag rows managed by SidebarTagRows, plus a footer with a faded logo. Clicks and key-driven
 * moves turn rows into filter choices through the controller, and each change of the chosen filter
 * makes the matching row current again with signals blocked. Folders are edited in place through
 * item widgets: a new-folder button row that swaps to a name field, a rename field on a folder
 * row, a subfolder popup and a context menu.
 */
#include "Library/Views/SidebarView.h"

#include "Base/AppLanguage.h"
#include "Base/UISize.h"
#include "Base/Views/ScaledFont.h"
#include "Library/NoteListViewModel.h"
#include "Library/SidebarController.h"
#include "Library/Views/LibraryIcons.h"
#include "Library/Views/NewFolderButton.h"
#include "Library/Views/SidebarDelegate.h"
#include "Library/Views/SidebarRows.h"
#include "Library/Views/SidebarTagRows.h"
#include "Library/Views/SidebarTree.h"
#include "State/AppState.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

using namespace SidebarRows;

namespace {

// Headings are enabled but not selectable. They carry the group kind, so the key steps and the
// filter helpers pass over them.
QTreeWidgetItem *groupItem(QTreeWidget *tree)
{
    auto *item = new QTreeWidgetItem(tree);
    item->setData(0, KindRole, int(RowKind::group));
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

// A line with an icon, a field and buttons, for the folder name fields.
QWidget *nameField(const QString &iconName, const QColor &iconColour, QLineEdit *field,
                   QList<QToolButton *> buttons, QWidget *parent)
{
    // The field and buttons are reparented into the box. When the row's item widget is replaced,
    // they go with it.
    auto *box = new QWidget(parent);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(4);
    auto *icon = new QLabel(box);
    // The icon is the font's line height minus two, the size the delegate uses for row icons, so
    // the field lines up with the row it covers.
    const int size = QFontMetrics(box->font()).height() - 2;
    icon->setPixmap(LibraryIcons::tinted(iconName, iconColour, size, box->devicePixelRatioF()));
    layout->addWidget(icon);
    field->setParent(box);
    field->setFrame(false);
    layout->addWidget(field, 1);
    for (QToolButton *button : buttons) {
        button->setParent(box);
        button->setAutoRaise(true);
        layout->addWidget(button);
    }
    return box;
}

QToolButton *iconButton(const QString &icon, const QColor &colour, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    // Button icons are a full line height, two pixels larger than row icons.
    const int size = QFontMetrics(parent->font()).height();
    button->setIcon(QIcon(LibraryIcons::tinted(icon, colour, size, parent->devicePixelRatioF())));
    return button;
}

// Colours for the confirm icon and for the folder icon in a rename field.
const QColor green(0x2E, 0xA0, 0x4F);
const QColor orange(0xF0, 0x8C, 0x00);

} // namespace

SidebarView::SidebarView(SidebarController &controller, AppState &appState, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_appState(appState)
{
    setObjectName(QStringLiteral("sidebarView"));
    // Told once the act that was refused (a drop, a menu, a field) is over.
    connect(&controller, &SidebarController::changeRefused, this, &SidebarView::showChangeRefused,
            Qt::QueuedConnection);
    auto *tree = new SidebarTree(this);
    m_tree = tree;
    m_tree->setObjectName(QStringLiteral("sidebarTree"));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setIndentation(14);
    m_tree->setFrameShape(QFrame::NoFrame);
    // With no selection, the delegate alone marks the chosen row, taken from the controller. The
    // current item only carries the keyboard position.
    m_tree->setSelectionMode(QAbstractItemView::NoSelection);
    // Reached by Tab and clicks: the arrow keys choose a row as a click
    // does, Enter opens the new-folder field from its row.
    m_tree->setFocusPolicy(Qt::StrongFocus);
    // The filter sees the tree's events but acts only on Escape in the new-folder field, which it
    // matches by object name.
    m_tree->installEventFilter(this);
    setFocusProxy(m_tree);
    // The delegate is parented to the tree, which owns it.
    m_tree->setItemDelegate(new SidebarDelegate(controller, m_tree));
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tree->setAutoFillBackground(false);
    m_tree->viewport()->setAutoFillBackground(false);
    ScaledFont::apply(m_tree, 13);

    auto *footer = new QWidget(this);
    auto *footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(16, 4, 16, 8);
    auto *logo = new QLabel(footer);
    logo->setObjectName(QStringLiteral("sidebarLogo"));
    // If the icon resource yields a null pixmap, the footer simply shows no logo.
    QPixmap pixmap = QIcon(QStringLiteral(":/icons/qel-folian.svg"))
                         .pixmap(QSize(12, 12), logo->devicePixelRatioF());
    if (!pixmap.isNull()) {
        // Drawn for the screen's pixel density, 12 logical pixels across.
        QPixmap faded(pixmap.size());
        faded.setDevicePixelRatio(pixmap.devicePixelRatio());
        faded.fill(Qt::transparent);
        // The faded copy is painted at 40% opacity onto a transparent pixmap of the same device
        // size and ratio.
        QPainter painter(&faded);
        painter.setOpacity(0.4);
        painter.drawPixmap(0, 0, pixmap);
        painter.end();
        logo->setPixmap(faded);
    }
    footerLayout->addWidget(logo);
    footerLayout->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tree, 1);
    layout->addWidget(footer);

    // The order of these calls sets the order of the groups. First Notes with All Notes, then
    // Folders, then Tags, then an untitled group holding Local Files, Archive and Trash.
    m_notesGroup = groupItem(m_tree);
    filterRow(m_notesGroup, int(SidebarFilter::Kind::allNotes));
    m_foldersGroup = groupItem(m_tree);
    m_tagsGroup = groupItem(m_tree);
    m_otherGroup = groupItem(m_tree);
    filterRow(m_otherGroup, int(SidebarFilter::Kind::localFiles));
    filterRow(m_otherGroup, int(SidebarFilter::Kind::archived));
    filterRow(m_otherGroup, int(SidebarFilter::Kind::trash));

    SidebarViewModel &model = controller.model();
    connect(&model, &SidebarViewModel::foldersChanged, this, &SidebarView::rebuildFolders);
    // The tag rows own the Tags group's children. They must exist before rebuild, which calls
    // showNow on them.
    m_tagRows = new SidebarTagRows(m_tagsGroup, this);
    connect(&model, &SidebarViewModel::tagTreeChanged, this, [this] {
        const SidebarViewModel &model = m_controller.model();
        // When the model holds a diff from its previous tree, the tag rows can reuse it instead of
        // comparing the trees again.
        if (const TagTreeDiff *diff = model.tagTreeDiff())
            m_tagRows->show(model.tagTree(), model.tagTreeBefore(), *diff);
        else
            m_tagRows->show(model.tagTree());
    });
    connect(m_tagRows, &SidebarTagRows::replaced, this, &SidebarView::showChosenRowAsCurrent);
    connect(m_tagRows, &SidebarTagRows::changedInPlace, this, [this] {
        // Rows kept stay current; the tree is searched only when the chosen
        // tag's row may have come or gone.
        const Tag *tag = m_appState.sidebarFilter().tagValue();
        const QTreeWidgetItem *current = m_tree->currentItem();
        // No tag is chosen and no tag row is current, so the tag change cannot have touched the
        // current row.
        if (!tag && kindOf(current) != RowKind::tag)
            return;
        // The chosen tag's row, matched by path, is still the current one.
        if (tag && kindOf(current) == RowKind::tag &&
            current->data(0, TagPathRole).toString() == tag->fullPath)
            return;
        showChosenRowAsCurrent();
    });
    // All four count signals lead to the same refresh, which rewrites every fixed row's count.
    for (auto signal :
         {&SidebarViewModel::allNotesCountChanged, &SidebarViewModel::localFilesCountChanged,
          &SidebarViewModel::archivedCountChanged, &SidebarViewModel::trashCountChanged})
        connect(&model, signal, this, &SidebarView::updateCounts);
    // The repaint redraws the chosen-row background, which the delegate reads from the controller
    // at paint time.
    connect(&appState, &AppState::sidebarFilterChanged, m_tree->viewport(),
            qOverload<>(&QWidget::update));
    // The keys go on from the chosen row, wherever it was chosen.
    connect(&appState, &AppState::sidebarFilterChanged, this, &SidebarView::showChosenRowAsCurrent);
    connect(m_tree, &QTreeWidget::itemClicked, this, &SidebarView::onItemClicked);
    // The arrow keys choose as a click does.
    connect(tree, &SidebarTree::currentMovedByKeys, this, &SidebarView::onItemClicked);
    connect(m_tree, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
        if (kindOf(item) == RowKind::newFolder)
            openNewFolderField();
    });
    connect(m_tree, &QTreeWidget::customContextMenuRequested, this, &SidebarView::showFolderMenu);
    // Unfolding is remembered by folder id or by tag path, the keys that rebuilt rows are matched
    // against.
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) {
        if (kindOf(item) == RowKind::folder)
            m_expandedFolders.insert(item->data(0, FolderIDRole).toUuid());
        else if (kindOf(item) == RowKind::tag)
            m_tagRows->rememberUnfolding(item->data(0, TagPathRole).toString(), true);
    });
    // A collapsed group heading is opened again at once, so headings never stay folded.
    connect(m_tree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *item) {
        if (kindOf(item) == RowKind::folder)
            m_expandedFolders.remove(item->data(0, FolderIDRole).toUuid());
        else if (kindOf(item) == RowKind::tag)
            m_tagRows->rememberUnfolding(item->data(0, TagPathRole).toString(), false);
        else if (kindOf(item) == RowKind::group)
            item->setExpanded(true);
    });
    // rebuild relies on the group items and the tag rows created above.
    rebuild();
}

// Fixed filter rows store their filter kind as an int. The icon name comes from the table, and
// retranslate sets the title later.
QTreeWidgetItem *SidebarView::filterRow(QTreeWidgetItem *group, int kind)
{
    auto *item = new QTreeWidgetItem(group);
    item->setData(0, KindRole, int(RowKind::filter));
    item->setData(0, FilterKindRole, kind);
    static const QHash<int, QString> icons = {
        {int(SidebarFilter::Kind::allNotes), QStringLiteral("all-notes")},
        {int(SidebarFilter::Kind::localFiles), QStringLiteral("local-file")},
        {int(SidebarFilter::Kind::archived), QStringLiteral("archive")},
        {int(SidebarFilter::Kind::trash), QStringLiteral("trash")},
    };
    item->setData(0, IconRole, icons.value(kind));
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

void SidebarView::rebuild()
{
    rebuildFolders();
    // showNow builds every tag row within this call rather than over later event-loop turns.
    m_tagRows->showNow(m_controller.model().tagTree());
    updateCounts();
    // Headings and fixed rows get their titles here, in the current language.
    retranslate();
    for (QTreeWidgetItem *group : {m_notesGroup, m_foldersGroup, m_tagsGroup, m_otherGroup})
        group->setExpanded(true);
}

// Recursive: each folder row gets its whole subtree of children before its own unfolding is
// restored.
void SidebarView::addFolder(QTreeWidgetItem *parent, const Folder &folder)
{
    auto *item = new QTreeWidgetItem(parent);
    item->setData(0, KindRole, int(RowKind::folder));
    item->setData(0, FolderIDRole, folder.id);
    // The note count feeds the delegate's capsule; a count of zero shows none.
    item->setData(0, CountRole, qint64(folder.noteCount));
    item->setData(0, IconRole, QStringLiteral("folder"));
    item->setText(0, folder.name);
    item->setFlags(Qt::ItemIsEnabled);
    for (const Folder &child : folder.children)
        addFolder(item, child);
    // Folded at first; as the user left it after a reload.
    item->setExpanded(m_expandedFolders.contains(folder.id));
}

void SidebarView::rebuildFolders()
{
    // Any rename in progress is dropped, since its row is about to be deleted.
    m_renamingFolderID = {};
    const QList<QTreeWidgetItem *> old = m_foldersGroup->takeChildren();
    // Taken before deleting: collapsing signals would forget the expansion.
    const QSignalBlocker blocker(m_tree);
    qDeleteAll(old);
    // The folders group's children included the new-folder row, so it was deleted with them and
    // the pointer is cleared before a new control is made.
    m_newFolderItem = nullptr;
    for (const Folder &folder : m_controller.model().folders())
        addFolder(m_foldersGroup, folder);
    installNewFolderControl();
    // The old current item is gone, so the chosen folder's row is made current again.
    showChosenRowAsCurrent();
}

void SidebarView::installNewFolderControl()
{
    // The new-folder row goes last under Folders, after every folder row added before it.
    m_newFolderItem = new QTreeWidgetItem(m_foldersGroup);
    m_newFolderItem->setData(0, KindRole, int(RowKind::newFolder));
    m_newFolderItem->setFlags(Qt::ItemIsEnabled);
    auto *button = new NewFolderButton(m_tree);
    button->setObjectName(QStringLiteral("sidebarNewFolderButton"));
    // Keys reach it through its row in the tree; as a stop of its own it
    // would take a stray Space and open the field.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFlat(true);
    button->setAttribute(Qt::WA_Hover);
    button->setText(AppLanguage::pick(QStringLiteral("Nowy folder"), QStringLiteral("New Folder")));
    connect(button, &QPushButton::clicked, this, &SidebarView::openNewFolderField);
    // The button covers the row. The row itself keeps the newFolder kind, so Enter on it opens the
    // field through itemActivated.
    m_tree->setItemWidget(m_newFolderItem, 0, button);
}

void SidebarView::closeNewFolderField()
{
    // Later: the field's own signal is still being delivered.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_newFolderItem)
                return;
            QWidget *control = m_tree->itemWidget(m_newFolderItem, 0);
            // Whether the keyboard was in the field decides whether focus returns to the tree. A
            // click elsewhere leaves the focus where it went.
            const bool typing = control && control->isAncestorOf(QApplication::focusWidget());
            // A fresh row with the button replaces this one, at the end of the Folders group.
            delete m_newFolderItem;
            installNewFolderControl();
            // The keys go back to the tree, on the row of the control.
            if (typing) {
                m_tree->setCurrentItem(m_newFolderItem);
                m_tree->setFocus(Qt::OtherFocusReason);
            }
        },
        Qt::QueuedConnection);
}

bool SidebarView::eventFilter(QObject *watched, QEvent *event)
{
    // Escape in the new-folder field closes it, and the event is consumed so the key goes no
    // further.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape &&
        watched->objectName() == QLatin1String("sidebarNewFolderField")) {
        closeNewFolderField();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SidebarView::showChosenRowAsCurrent()
{
    const SidebarFilter chosen = m_appState.sidebarFilter();
    // Tag rows may be many thousands: a tag row is the chosen one only when
    // a tag is chosen, and a tag chosen by a row's path is found by that
    // path without working out every row's identifier.
    const Tag *tag = chosen.tagValue();
    // byPath holds when the chosen tag's id is the one its path gives. A tag row can then be
    // matched by comparing path strings alone: a chosen tag with path P matches only the row
    // holding P.
    const bool byPath = tag && Tag::pathId(tag->fullPath) == tag->id;
    const auto isChosen = [&](const QTreeWidgetItem *row) {
        if (kindOf(row) == RowKind::tag) {
            if (!tag)
                return false;
            if (byPath)
                return row->data(0, TagPathRole).toString() == tag->fullPath;
        }
        // Otherwise the row's filter is rebuilt and compared with the chosen one. A tag row
        // reaches this only when the chosen tag's id differs from its path's.
        return choosesFilter(row) && filterOf(row) == chosen;
    };
    // The first matching row in tree order wins. When none matches, the current item stays as it
    // was.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if (isChosen(*it)) {
            // The tree's signals are blocked while the current item moves, so this sync emits no
            // current-item change.
            const QSignalBlocker blocker(m_tree);
            m_tree->setCurrentItem(*it);
            return;
        }
    }
}

void SidebarView::openNewFolderField()
{
    if (!m_newFolderItem)
        return;
    // The field has no parent until nameField puts it in the box.
    auto *field = new QLineEdit;
    field->setObjectName(QStringLiteral("sidebarNewFolderField"));
    // The view's event filter catches Escape in this field by its object name.
    field->installEventFilter(this);
    field->setPlaceholderText(
        AppLanguage::pick(QStringLiteral("Nazwa folderu"), QStringLiteral("Folder name")));
    QToolButton *confirm = iconButton(QStringLiteral("confirm"), green, m_tree);
    QToolButton *cancel =
        iconButton(QStringLiteral("cancel"), palette().color(QPalette::PlaceholderText), m_tree);
    QWidget *box = nameField(QStringLiteral("folder"), palette().color(QPalette::PlaceholderText),
                             field, {confirm, cancel}, m_tree);
    // The text is read first. Closing is queued, so the field still exists while the controller
    // handles the name.
    auto commit = [this, field] {
        const QString text = field->text();
        // The control goes back to its button whatever the outcome; a
        // created folder rebuilds the tree (and the control) itself.
        closeNewFolderField();
        m_controller.commitNewFolder(text);
    };
    connect(field, &QLineEdit::returnPressed, this, commit);
    connect(confirm, &QToolButton::clicked, this, commit);
    connect(cancel, &QToolButton::clicked, this, &SidebarView::closeNewFolderField);
    // The field box replaces the button as the row's widget.
    m_tree->setItemWidget(m_newFolderItem, 0, box);
    field->setFocus();
}

void SidebarView::updateCounts()
{
    const SidebarViewModel &model = m_controller.model();
    const QHash<int, qint64> counts = {
        {int(SidebarFilter::Kind::allNotes), model.allNotesCount()},
        {int(SidebarFilter::Kind::localFiles), model.localFilesCount()},
        {int(SidebarFilter::Kind::archived), model.archivedCount()},
        {int(SidebarFilter::Kind::trash), model.trashCount()},
    };
    // Only the fixed filter rows under Notes and under the last group carry counts here; folder
    // counts come from rebuildFolders.
    for (QTreeWidgetItem *group : {m_notesGroup, m_otherGroup}) {
        for (int i = 0; i < group->childCount(); ++i) {
            QTreeWidgetItem *row = group->child(i);
            row->setData(0, CountRole, counts.value(row->data(0, FilterKindRole).toInt()));
        }
    }
}

QTreeWidgetItem *SidebarView::folderItem(const QUuid &id) const
{
    // Walks every row, tags included, until a folder with this id is found.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if (kindOf(*it) == RowKind::folder && (*it)->data(0, FolderIDRole).toUuid() == id)
            return *it;
    }
    return nullptr;
}

void SidebarView::onItemClicked(QTreeWidgetItem *item)
{
    const RowKind kind = kindOf(item);
    // A folder in rename form is not chosen by a click.
    if (kind == RowKind::filter || kind == RowKind::tag ||
        (kind == RowKind::folder && item->data(0, FolderIDRole).toUuid() != m_renamingFolderID))
        m_controller.selectFilter(filterOf(item));
}

void SidebarView::startRename(const QUuid &folderID)
{
    // One rename at a time: another row in rename form goes back unsaved.
    if (!m_renamingFolderID.isNull()) {
        // Removing the box shows the row's old name again, and the unfinished edit is not saved.
        if (QTreeWidgetItem *previous = folderItem(m_renamingFolderID))
            m_tree->removeItemWidget(previous, 0);
    }
    QTreeWidgetItem *item = folderItem(folderID);
    if (!item)
        return;
    // Set before the field exists, so clicks, drops and the menu skip this row from now on.
    m_renamingFolderID = folderID;
    auto *field = new QLineEdit(item->text(0));
    field->setObjectName(QStringLiteral("sidebarRenameField"));
    field->setPlaceholderText(
        AppLanguage::pick(QStringLiteral("Nazwa folderu"), QStringLiteral("Folder name")));
    QToolButton *confirm = iconButton(QStringLiteral("confirm"), green, m_tree);
    QWidget *box = nameField(QStringLiteral("folder"), orange, field, {confirm}, m_tree);
    auto commit = [this, field, folderID] {
        const QString text = field->text();
        // Closing is queued until after commitRename. It is skipped if another rename has started
        // meanwhile or a rebuild has cleared the id.
        QMetaObject::invokeMethod(
            this,
            [this, folderID] {
                if (m_renamingFolderID != folderID)
                    return;
                m_renamingFolderID = {};
                if (QTreeWidgetItem *row = folderItem(folderID))
                    m_tree->removeItemWidget(row, 0);
            },
            Qt::QueuedConnection);
        m_controller.commitRename(folderID, text);
    };
    connect(field, &QLineEdit::returnPressed, this, commit);
    connect(confirm, &QToolButton::clicked, this, commit);
    m_tree->setItemWidget(item, 0, box);
    // All the text is selected, so typing replaces the old name.
    field->selectAll();
    field->setFocus();
}

void SidebarView::openNewSubfolderPopup(const QUuid &folderID)
{
    QTreeWidgetItem *item = folderItem(folderID);
    if (!item)
        return;
    auto *popup = new QFrame(this, Qt::Popup);
    popup->setObjectName(QStringLiteral("sidebarNewSubfolderPopup"));
    // Deleted on close, so Cancel, a click outside the popup, or a successful create frees it
    // along with its widgets.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(popup);
    layout->setSpacing(8);
    auto *title = new QLabel(AppLanguage::newSubfolderTitle(item->text(0)), popup);
    title->setFont(ScaledFont::font(13, QFont::DemiBold));
    title->setAlignment(Qt::AlignCenter);
    auto *field = new QLineEdit(popup);
    field->setObjectName(QStringLiteral("sidebarNewSubfolderField"));
    field->setFixedWidth(200);
    field->setPlaceholderText(
        AppLanguage::pick(QStringLiteral("Nazwa podfolderu"), QStringLiteral("Subfolder name")));
    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(
        AppLanguage::pick(QStringLiteral("Anuluj"), QStringLiteral("Cancel")), popup);
    auto *create = new QPushButton(
        AppLanguage::pick(QStringLiteral("Utwórz"), QStringLiteral("Create")), popup);
    create->setObjectName(QStringLiteral("sidebarNewSubfolderCreate"));
    create->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(create);
    layout->addWidget(title);
    layout->addWidget(field, 0, Qt::AlignCenter);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, popup, &QWidget::close);
    auto commit = [this, popup, field, folderID] {
        // The popup stays open when the controller refuses the name, so the name can be corrected.
        if (m_controller.createSubfolder(folderID, field->text()))
            popup->close();
    };
    connect(create, &QPushButton::clicked, popup, commit);
    connect(field, &QLineEdit::returnPressed, popup, commit);
    const QRect row = m_tree->visualItemRect(item);
    popup->adjustSize();
    // Placed 12 pixels in from the folder row's left edge and 2 below it, in screen coordinates.
    popup->move(m_tree->viewport()->mapToGlobal(QPoint(row.left() + 12, row.bottom() + 2)));
    popup->show();
    field->setFocus();
}

void SidebarView::showFolderMenu(const QPoint &position)
{
    QTreeWidgetItem *item = m_tree->itemAt(position);
    // Only folder rows have a menu. itemAt gives null off any row, and kindOf reads that as a
    // heading.
    if (kindOf(item) != RowKind::folder)
        return;
    const QUuid id = item->data(0, FolderIDRole).toUuid();
    // The row being renamed gets no menu.
    if (id == m_renamingFolderID)
        return;
    auto *menu = new QMenu(this);
    // The menu is freed when it closes. popup returns at once, and each action works on the id
    // captured here.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(
        AppLanguage::pick(QStringLiteral("Nowy podfolder"), QStringLiteral("New Subfolder")), this,
        [this, id] { openNewSubfolderPopup(id); });
    menu->addAction(AppLanguage::pick(QStringLiteral("Zmień nazwę"), QStringLiteral("Rename")),
                    this, [this, id] { startRename(id); });
    menu->addSeparator();
    menu->addAction(
        AppLanguage::pick(QStringLiteral("Usuń folder"), QStringLiteral("Delete Folder")), this,
        [this, id] { m_controller.deleteFolder(id); });
    menu->popup(m_tree->viewport()->mapToGlobal(position));
}

bool SidebarView::acceptsDrop(QTreeWidgetItem *item)
{
    // Drops are taken by any folder row and by All Notes, but not by other fixed rows, tags or
    // headings.
    if (kindOf(item) == RowKind::folder)
        return true;
    return kindOf(item) == RowKind::filter &&
        SidebarFilter::Kind(item->data(0, FilterKindRole).toInt()) == SidebarFilter::Kind::allNotes;
}

bool SidebarView::dropNotes(QTreeWidgetItem *item, const QStringList &items)
{
    // Among filter rows only All Notes passes acceptsDrop, so a filter row here is All Notes.
    if (kindOf(item) == RowKind::filter)
        return m_controller.dropOnAllNotes(items);
    const QUuid folderID = item->data(0, FolderIDRole).toUuid();
    if (folderID == m_renamingFolderID)
        return false;
    // For askMoveOrAdd the controller holds the pending notes. The choice below moves them or adds
    // them, and Cancel leaves them untouched.
    switch (m_controller.dropOnFolder(items, folderID)) {
    case SidebarController::DropResult::refused:
        return false;
    case SidebarController::DropResult::filed:
        return true;
    case SidebarController::DropResult::askMoveOrAdd:
        break;
    }
    QMessageBox box(QMessageBox::Question, SidebarController::dropChoiceTitle(),
                    SidebarController::dropChoiceTitle(), QMessageBox::NoButton, this);
    box.setInformativeText(
        SidebarController::dropChoiceMessage(int(m_controller.pendingDropNoteIDs().size())));
    QPushButton *move = box.addButton(SidebarController::moveButtonText(), QMessageBox::AcceptRole);
    QPushButton *add = box.addButton(SidebarController::addButtonText(), QMessageBox::AcceptRole);
    box.addButton(AppLanguage::pick(QStringLiteral("Anuluj"), QStringLiteral("Cancel")),
                  QMessageBox::RejectRole);
    // Modal: the drop event waits here until the user picks.
    box.exec();
    if (box.clickedButton() == move)
        m_controller.moveNotesToFolder();
    else if (box.clickedButton() == add)
        m_controller.addNotesToFolder();
    // True even on Cancel, so the drop still counts as accepted.
    return true;
}

void SidebarView::showChangeRefused(const QString &cause)
{
    QMessageBox box(QMessageBox::Warning, SidebarController::changeRefusedTitle(),
                    AppLanguage::pick(QStringLiteral("Nie udało się zmienić folderów."),
                                      QStringLiteral("The folders could not be changed.")),
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("folderChangeRefused"));
    // Plain text, so the cause is shown as given and never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(SidebarController::changeRefusedMessage(cause));
    box.exec();
}

void SidebarView::changeEvent(QEvent *event)
{
    // Titles follow a language change while the app runs.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void SidebarView::retranslate()
{
    m_notesGroup->setText(0, AppLanguage::pick(QStringLiteral("Notatki"), QStringLiteral("Notes")));
    m_foldersGroup->setText(
        0, AppLanguage::pick(QStringLiteral("Foldery"), QStringLiteral("Folders")));
    m_tagsGroup->setText(0, AppLanguage::pick(QStringLiteral("Tagi"), QStringLiteral("Tags")));
    // The last group has no heading text.
    m_otherGroup->setText(0, QString());
    const QHash<int, QString> titles = {
        {int(SidebarFilter::Kind::allNotes),
         AppLanguage::pick(QStringLiteral("Wszystkie notatki"), QStringLiteral("All Notes"))},
        {int(SidebarFilter::Kind::localFiles),
         AppLanguage::pick(QStringLiteral("Pliki lokalne"), QStringLiteral("Local Files"))},
        {int(SidebarFilter::Kind::archived),
         AppLanguage::pick(QStringLiteral("Archiwum"), QStringLiteral("Archive"))},
        {int(SidebarFilter::Kind::trash),
         AppLanguage::pick(QStringLiteral("Kosz"), QStringLiteral("Trash"))},
    };
    for (QTreeWidgetItem *group : {m_notesGroup, m_otherGroup}) {
        for (int i = 0; i < group->childCount(); ++i)
            group->child(i)->setText(
                0, titles.value(group->child(i)->data(0, FilterKindRole).toInt()));
    }
    // Only the button form has text to change. While the name field is shown, the cast fails and
    // the field is left alone.
    if (m_newFolderItem) {
        if (auto *button = qobject_cast<QPushButton *>(m_tree->itemWidget(m_newFolderItem, 0)))
            button->setText(
                AppLanguage::pick(QStringLiteral("Nowy folder"), QStringLiteral("New Folder")));
    }
}
