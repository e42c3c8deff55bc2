/*
 * Builds the header row above the editor from the editor model and the application state, and
 * builds it again whenever either changes. Signals and change events go through scheduleRebuild,
 * which folds any number of them into one rebuild on the next event loop turn. rebuild empties the
 * layout and adds, left to right: the formatting groups, the mode picker, a stretch, the note's
 * badge, word count and buttons, a divider and the right-hand buttons. Clicks run formatting
 * controls or header model actions, or emit the view's request signals. Only the tinted icons
 * survive a rebuild, kept in a bounded cache.
 */
#include "Editor/Views/EditorHeaderView.h"

#include "Base/AppLanguage.h"
#include "Base/Views/ScaledFont.h"
#include "Editor/EditorHeaderModel.h"
#include "Editor/EditorViewModel.h"
#include "Editor/Text/FormattingControl.h"
#include "Editor/Views/EditorIcon.h"
#include "State/AppNotifications.h"
#include "State/AppState.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHash>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

namespace {

QToolButton *iconButton(QWidget *parent, const QIcon &icon, const QString &help,
                        const QString &name)
{
    // The shared look of the plain header buttons: a 16 px icon in a fixed 24 px auto-raised
    // button. The help text is both tooltip and accessible name, and no focus means a click leaves
    // keyboard focus where it was.
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIcon(icon);
    button->setIconSize(QSize(16, 16));
    button->setFixedSize(24, 24);
    button->setToolTip(help);
    button->setAccessibleName(help);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QString controlName(FormattingControl control)
{
    // Indexed by the control's value, so the names must stay in the order of FormattingControl.
    // For example, headings becomes "format_headings".
    static const char *const names[] = {
        "bold",         "italic",    "strikethrough", "headings",       "bulletList",
        "numberedList", "taskList",  "blockquote",    "horizontalRule", "table",
        "inlineCode",   "codeBlock", "link",          "image"};
    return QStringLiteral("format_") + QLatin1String(names[int(control)]);
}

QColor badgeColor(EditorHeaderModel::BadgeColor color, const QPalette &palette)
{
    switch (color) {
    // Blue, green and orange are fixed colours in every theme. Secondary, and any value not
    // listed, falls through to the palette's placeholder text colour.
    case EditorHeaderModel::BadgeColor::blue:
        return QColor(0x0a, 0x84, 0xff);
    case EditorHeaderModel::BadgeColor::green:
        return QColor(0x30, 0xb0, 0x50);
    case EditorHeaderModel::BadgeColor::orange:
        return QColor(0xff, 0x95, 0x00);
    case EditorHeaderModel::BadgeColor::secondary:
        break;
    }
    return palette.color(QPalette::PlaceholderText);
}

} // namespace

EditorHeaderView::EditorHeaderView(EditorViewModel &model, AppState &appState,
                                   AppNotifications &notifications, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_appState(appState)
    , m_notifications(notifications)
    , m_row(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("editorHeader"));
    m_row->setSpacing(4);
    m_row->setContentsMargins(8, 5, 8, 5);
    // A new note, a mode change or a shown or hidden assistant changes what the header holds, so
    // each one schedules a rebuild.
    connect(&m_model, &EditorViewModel::noteChanged, this, &EditorHeaderView::scheduleRebuild);
    connect(&m_appState, &AppState::editorModeChanged, this, &EditorHeaderView::scheduleRebuild);
    connect(&m_appState, &AppState::isAIAssistantVisibleChanged, this,
            &EditorHeaderView::scheduleRebuild);
    // At once, not at the next rebuild: the click that started the e-mail
    // already shows the button waiting.
    connect(&m_appState, &AppState::isComposingEmailChanged, this, [this] {
        // Found by object name among the children, so this reaches whichever e-mail button the
        // last rebuild made.
        for (auto *button : findChildren<QToolButton *>(QStringLiteral("emailButton")))
            button->setEnabled(!m_appState.isComposingEmail());
    });
    // Built at once so the header has its controls before the first event loop turn.
    rebuild();
}

QIcon EditorHeaderView::tinted(const QString &symbol, const QColor &color)
{
    // The key includes the colour with its alpha, as in "eye|#ff0a84ff", so one symbol in two
    // colours takes two entries.
    const QString key = symbol + QLatin1Char('|') + color.name(QColor::HexArgb);
    const auto found = m_drawnIcons.constFind(key);
    if (found != m_drawnIcons.cend())
        return *found;
    // A theme change brings new colours: the cache starts over when full.
    if (m_drawnIcons.size() >= 128)
        m_drawnIcons.clear();
    const QIcon icon = EditorIcon::tinted(symbol, color);
    m_drawnIcons.insert(key, icon);
    return icon;
}

QIcon EditorHeaderView::plain(const QString &symbol)
{
    // Uses the application palette's window text colour, not this widget's own palette.
    return tinted(symbol, QApplication::palette().color(QPalette::WindowText));
}

void EditorHeaderView::changeEvent(QEvent *event)
{
    // Both events change what the header shows: translated help texts and titles, and icons tinted
    // from the palette. The base class still receives the event.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        scheduleRebuild();
    QWidget::changeEvent(event);
}

// Rebuilding runs from the event loop: a button may be the one whose click
// led here, and it must outlive its own signal.
void EditorHeaderView::scheduleRebuild()
{
    // Any number of calls before the timer fires give one rebuild. The flag is cleared before
    // rebuilding, so a change during the rebuild schedules another.
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        m_rebuildPending = false;
        rebuild();
    });
}

void EditorHeaderView::rebuild()
{
    // Calling takeAt(0) until it returns null empties the row, spacings and stretch included.
    // Widgets go through deleteLater for the same reason the rebuild is deferred, and each layout
    // item is deleted here.
    while (QLayoutItem *item = m_row->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // The order of these calls is the order on screen; the stretch pushes the note items and the
    // right buttons to the right edge.
    addFormattingGroups();
    addModePicker();
    m_row->addStretch(1);
    addNoteItems();
    addDivider();
    addRightButtons();
}

void EditorHeaderView::addDivider()
{
    // A 20 px vertical line in the palette's mid colour, with 2 px of spacing on each side.
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(20);
    line->setForegroundRole(QPalette::Mid);
    m_row->addSpacing(2);
    m_row->addWidget(line);
    m_row->addSpacing(2);
}

void EditorHeaderView::addFormattingGroups()
{
    // Each group sits in its own box with 2 px spacing and is followed by a divider, so a divider
    // also stands between the last group and the mode picker.
    for (const QList<FormattingControl> &group : FormattingControls::groups()) {
        auto *box = new QWidget(this);
        auto *layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
        for (const FormattingControl control : group) {
            QToolButton *button =
                iconButton(box, plain(FormattingControls::symbol(control)),
                           FormattingControls::help(control), controlName(control));
            if (control == FormattingControl::headings) {
                // The headings button opens a menu of levels 1 to 6 at once instead of acting on
                // click; each entry runs the headings control with its own level.
                auto *menu = new QMenu(button);
                for (int level = 1; level <= 6; ++level) {
                    menu->addAction(AppLanguage::headingTitle(level), this, [this, level] {
                        FormattingControls::run(m_model, FormattingControl::headings, level);
                    });
                }
                button->setMenu(menu);
                button->setPopupMode(QToolButton::InstantPopup);
                button->setToolButtonStyle(Qt::ToolButtonIconOnly);
                // Wider than the other buttons' 24 px.
                button->setFixedSize(40, 24);
            } else {
                // The control is captured by value, so each button runs its own control.
                connect(button, &QToolButton::clicked, this,
                        [this, control] { FormattingControls::run(m_model, control); });
            }
            layout->addWidget(button);
        }
        m_row->addWidget(box);
        addDivider();
    }
}

void EditorHeaderView::addModePicker()
{
    auto *picker = new QWidget(this);
    picker->setObjectName(QStringLiteral("modePicker"));
    picker->setAccessibleName(EditorHeaderModel::modePickerLabel());
    picker->setFixedWidth(120);
    // One segmented control: the chosen mode filled with the palette's
    // selection colour, the others plain, so the choice reads at a glance in
    // every theme (the style's own "pressed" look made it the darker one).
    picker->setStyleSheet(
        QStringLiteral("QToolButton { border: 1px solid palette(mid); background: palette(base);"
                       " padding: 0px; margin: 0px; }"
                       "QToolButton:hover:!checked { background: palette(button); }"
                       "QToolButton:checked { background: palette(highlight);"
                       " border-color: palette(highlight); }"));
    auto *layout = new QHBoxLayout(picker);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A button group is exclusive by default, so checking one mode unchecks the others.
    auto *group = new QButtonGroup(picker);
    const struct
    {
        EditorMode mode;
        const char *symbol;
        const char *name;
    } segments[] = {{EditorMode::editor, "doc.text", "modeEditor"},
                    {EditorMode::split, "rectangle.split.2x1", "modeSplit"},
                    {EditorMode::preview, "eye", "modePreview"}};
    for (const auto &segment : segments) {
        auto *button = new QToolButton(picker);
        button->setObjectName(QLatin1String(segment.name));
        button->setCheckable(true);
        // The chosen mode's icon is tinted in the highlighted text colour, so it reads on the
        // highlight background the style sheet gives checked buttons.
        const bool chosen = m_appState.editorMode() == segment.mode;
        button->setIcon(chosen ? tinted(QLatin1String(segment.symbol),
                                        palette().color(QPalette::HighlightedText))
                               : plain(QLatin1String(segment.symbol)));
        button->setToolTip(EditorHeaderModel::modeTitle(segment.mode));
        button->setAccessibleName(EditorHeaderModel::modeTitle(segment.mode));
        button->setFocusPolicy(Qt::NoFocus);
        // The expanding buttons share the picker's fixed 120 px, about 40 px for each of the three
        // segments.
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setFixedHeight(24);
        button->setChecked(chosen);
        group->addButton(button);
        layout->addWidget(button);
        const EditorMode mode = segment.mode;
        // The click only sets the mode; the editorModeChanged signal that follows rebuilds the
        // picker with the new choice.
        connect(button, &QToolButton::clicked, this,
                [this, mode] { m_appState.setEditorMode(mode); });
    }
    m_row->addWidget(picker);
}

void EditorHeaderView::addNoteItems()
{
    const std::optional<Note> &note = m_model.note();
    const EditorHeaderModel header = EditorHeaderModel::make(note);
    // Without a note, the badge, word count and note buttons are left out, but rebuild still adds
    // the divider that follows them.
    if (!header.hasNote)
        return;

    auto *badge = new QWidget(this);
    badge->setObjectName(QStringLiteral("statusBadge"));
    badge->setToolTip(header.badge.help);
    auto *badgeRow = new QHBoxLayout(badge);
    badgeRow->setContentsMargins(0, 0, 0, 0);
    badgeRow->setSpacing(4);
    auto *badgeIcon = new QLabel(badge);
    // The badge icon is 1.2 times the pixel size of the scaled 9-point font, rounded: a 12 px font
    // gives 14 px.
    const int iconSize = qRound(ScaledFont::pixelSize(ScaledFont::font(9)) * 1.2);
    badgeIcon->setPixmap(
        tinted(header.badge.symbol, badgeColor(header.badge.color, palette()))
            .pixmap(iconSize, iconSize));
    auto *badgeLabel = new QLabel(header.badge.label, badge);
    badgeLabel->setObjectName(QStringLiteral("statusLabel"));
    // Plain text, so label text from the model is never read as rich text.
    badgeLabel->setTextFormat(Qt::PlainText);
    badgeLabel->setForegroundRole(QPalette::PlaceholderText);
    ScaledFont::apply(badgeLabel, 10);
    badgeRow->addWidget(badgeIcon);
    badgeRow->addWidget(badgeLabel);
    m_row->addWidget(badge);

    auto *dot = new QLabel(QStringLiteral("·"), this);
    dot->setForegroundRole(QPalette::PlaceholderText);
    ScaledFont::apply(dot, 10);
    m_row->addWidget(dot);
    auto *words = new QLabel(header.wordCount, this);
    words->setObjectName(QStringLiteral("wordCount"));
    words->setTextFormat(Qt::PlainText);
    words->setForegroundRole(QPalette::PlaceholderText);
    ScaledFont::apply(words, 10);
    m_row->addWidget(words);

    addDivider();
    auto *actions = new QWidget(this);
    auto *actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(2);
    using B = EditorHeaderModel::NoteButton;
    for (const B kind : header.noteButtons) {
        // This dereference relies on hasNote being set only when note holds a value.
        const EditorHeaderModel::Button look = EditorHeaderModel::noteButton(kind, *note);
        // Indexed by the button kind's value, so the order must follow
        // EditorHeaderModel::NoteButton.
        static const char *const names[] = {"pinButton", "archiveButton", "trashButton",
                                            "revealButton"};
        QToolButton *button =
            iconButton(actions, plain(look.symbol), look.help, QLatin1String(names[int(kind)]));
        connect(button, &QToolButton::clicked, this, [this, kind] {
            // The note is read at click time, not when the button was built, so the action applies
            // to the note shown at that moment.
            const std::optional<Note> current = m_model.note();
            switch (kind) {
            case B::pin:
                EditorHeaderModel::postNoteAction(current, NoteActionType::togglePin,
                                                  m_notifications);
                break;
            case B::archive:
                EditorHeaderModel::postNoteAction(current, NoteActionType::toggleArchive,
                                                  m_notifications);
                break;
            case B::trash:
                EditorHeaderModel::moveNoteToTrash(current, m_notifications, m_appState);
                break;
            case B::reveal:
                // Reveal only works for a note with a source file path; for any other note the
                // click does nothing.
                if (current && current->sourceFilePath)
                    emit revealRequested(*current->sourceFilePath);
                break;
            }
        });
        actionRow->addWidget(button);
    }
    m_row->addWidget(actions);
}

void EditorHeaderView::addRightButtons()
{
    using R = EditorHeaderModel::RightButton;
    for (const R kind : EditorHeaderModel::rightButtons()) {
        const EditorHeaderModel::Button look = EditorHeaderModel::rightButton(kind);
        // Indexed by kind as well, so the order must follow EditorHeaderModel::RightButton.
        static const char *const names[] = {"assistantButton", "readerButton", "emailButton",
                                            "exportButton"};
        // The assistant button is purple while the panel is visible; the visibility signal
        // rebuilds the header, which redraws the button.
        const bool assistantShown = kind == R::assistant && m_appState.isAIAssistantVisible();
        QToolButton *button = iconButton(
            this, assistantShown ? tinted(look.symbol, QColor(0xaf, 0x52, 0xde)) : plain(look.symbol),
            look.help, QLatin1String(names[int(kind)]));
        // Disabled while an e-mail is being written; the constructor's handler keeps this in step
        // between rebuilds.
        if (kind == R::email)
            button->setEnabled(!m_appState.isComposingEmail());
        connect(button, &QToolButton::clicked, this, [this, kind] {
            switch (kind) {
            case R::assistant:
                EditorHeaderModel::toggleAssistantPanel(m_appState);
                break;
            case R::reader:
                emit readerRequested();
                break;
            case R::email:
                emit emailRequested();
                break;
            case R::exportNote:
                EditorHeaderModel::presentExportSheet(m_appState);
                break;
            }
        });
        m_row->addWidget(button);
    }
}
