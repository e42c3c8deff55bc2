#include "Editor/Views/EditorView.h"

#include "Base/AppLanguage.h"
#include "Base/Views/Divider.h"
#include "Base/Views/FileManagerReveal.h"
#include "Base/Views/ScaledFont.h"
#include "Base/Views/SplitterSharing.h"
#include "Base/Views/YieldingWidth.h"
#include "Editor/EditorScreenRules.h"
#include "Editor/EditorViewModel.h"
#include "Editor/Text/FormattingControl.h"
#include "Editor/Views/EditorHeaderView.h"
#include "Editor/Views/EditorIcon.h"
#include "Editor/Views/EditorNoticeBar.h"
#include "Editor/Views/ImageFileDialog.h"
#include "Editor/Views/MarkdownTextView.h"
#include "Editor/Views/MarkdownTextViewBinding.h"
#include "Editor/Views/OverflowRow.h"
#include "Editor/Views/ReaderWindow.h"
#include "Editor/Views/ReaderWindowController.h"
#include "Editor/Views/SplitEditorView.h"
#include "Platform/Views/BundledIconLabel.h"
#include "Preview/Views/PreviewView.h"
#include "Preview/Views/WebEnginePreview.h"
#include "Rendering/ThemeManager.h"
#include "State/AppNotifications.h"
#include "State/AppState.h"
#include "State/MenuShortcuts.h"

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QSplitter>
#include <QStackedWidget>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The preview alone: the model's page, neither reporting nor following the
// split mode's scroll position.
PreviewView *makePreview(EditorViewModel &model, QWidget *parent)
{
    const auto fields = [&model] {
        PreviewViewFields f;
        f.html = model.htmlPreview();
        f.bodyHTML = model.htmlBody();
        f.bodyUtf8 = model.htmlBodyUtf8();
        f.theme = model.editorTheme();
        return f;
    };
    auto *preview = new PreviewView(fields(), parent);
    // The note read here as it is written in the other modes: on a small
    // screen the other columns give way first.
    new YieldingWidth(preview, SplitEditorView::minimumPaneWidth, SplitEditorView::floorPaneWidth,
                      YieldingWidth::noteTextTier);
    const auto refresh = [preview, fields] { preview->apply(fields()); };
    QObject::connect(&model, &EditorViewModel::htmlPreviewChanged, preview, refresh);
    QObject::connect(&model, &EditorViewModel::htmlBodyChanged, preview, refresh);
    QObject::connect(&model, &EditorViewModel::editorThemeChanged, preview, refresh);
    return preview;
}

// The source editor alone.
MarkdownTextView *makeTextView(EditorViewModel &model, QWidget *parent)
{
    auto *text = new MarkdownTextView({}, parent);
    text->keepReadableWidth();
    new MarkdownTextViewBinding(*text, model, nullptr);
    return text;
}

} // namespace

EditorView::EditorView(EditorViewModel &model, AppState &appState, AppNotifications &notifications,
                       ThemeManager &themes, ReaderWindowController &reader, QWidget *parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_notifications(notifications)
    , m_themes(themes)
    , m_reader(reader)
    , m_model(model)
    , m_pages(new QStackedWidget(this))
    , m_imageChooser(std::make_unique<ImageFileDialog>(this))
{
    m_model.setImageFileChooser(m_imageChooser.get());
    setObjectName(QStringLiteral("editorView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    m_emptyState = makeEmptyState();
    m_pages->addWidget(m_emptyState);

    // The note's column and, while shown, the assistant's panel beside it;
    // a narrower window takes from the panel (down to its minimum) first.
    m_editorPage = new QSplitter(Qt::Horizontal, m_pages);
    m_editorPage->setObjectName(QStringLiteral("editorPage"));
    m_editorPage->setChildrenCollapsible(false);
    m_editorPage->setHandleWidth(1);
    auto *column = new QWidget(m_editorPage);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    m_header = new EditorHeaderView(m_model, appState, notifications);
    auto *headerRow = new OverflowRow(m_header, column);
    headerRow->setObjectName(QStringLiteral("editorHeaderRow"));
    headerRow->setFixedHeight(m_header->sizeHint().height());
    columnLayout->addWidget(headerRow);
    columnLayout->addWidget(Divider::plain(column, QFrame::HLine));
    auto *notice = new EditorNoticeBar(m_model, themes, column);
    columnLayout->addWidget(notice);
    connect(notice, &EditorNoticeBar::actionTaken, this, [this] {
        if (QWidget *target = noteFocusTarget())
            target->setFocus(Qt::OtherFocusReason);
    });
    m_contentLayout = new QVBoxLayout;
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->addLayout(m_contentLayout, 1);
    m_editorPage->addWidget(column);
    m_editorPage->setStretchFactor(0, 1);
    new SplitterSharing(m_editorPage, {{1}, {0}}, {0});
    m_pages->addWidget(m_editorPage);

    connect(m_header, &EditorHeaderView::readerRequested, this, &EditorView::openReaderMode);
    connect(m_header, &EditorHeaderView::emailRequested, this, &EditorView::sendAsEmail);
    connect(m_header, &EditorHeaderView::revealRequested, this,
            [this](const QString &path) { FileManagerReveal::reveal(path, this); });

    connect(&m_model, &EditorViewModel::noteChanged, this, &EditorView::showNoteOrEmptyState);
    connect(&appState, &AppState::editorModeChanged, this, &EditorView::showContentForMode);
    connect(&appState, &AppState::isAIAssistantVisibleChanged, this,
            &EditorView::showAssistantPanel);

    connect(&notifications, &AppNotifications::reloadCurrentNoteFromDisk, this,
            [this] { EditorScreenRules::reloadCurrentNoteFromDisk(m_model); });
    connect(&notifications, &AppNotifications::openReaderMode, this, &EditorView::openReaderMode);
    connect(&notifications, &AppNotifications::sendAsEmail, this, &EditorView::sendAsEmail);
    // The Format menu's items (and their keys, bound once there) act on the
    // open note like the formatting bar's buttons.
    const auto format = [this](FormattingControl control, int level = 1) {
        if (m_model.hasNote())
            FormattingControls::run(m_model, control, level);
    };
    connect(&notifications, &AppNotifications::formatBold, this,
            [format] { format(FormattingControl::bold); });
    connect(&notifications, &AppNotifications::formatItalic, this,
            [format] { format(FormattingControl::italic); });
    connect(&notifications, &AppNotifications::formatStrikethrough, this,
            [format] { format(FormattingControl::strikethrough); });
    connect(&notifications, &AppNotifications::formatLink, this,
            [format] { format(FormattingControl::link); });
    connect(&notifications, &AppNotifications::formatCodeBlock, this,
            [format] { format(FormattingControl::codeBlock); });
    connect(&notifications, &AppNotifications::formatTaskList, this,
            [format] { format(FormattingControl::taskList); });
    connect(&notifications, &AppNotifications::formatHeading, this,
            [format](int level) { format(FormattingControl::headings, level); });

    showNoteOrEmptyState();
}

EditorView::~EditorView()
{
    setEmailBusy(false);
    // The model outlives the view: it no longer asks this view's dialog.
    m_model.setImageFileChooser(nullptr);
}

QWidget *EditorView::makeEmptyState()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("editorEmptyState"));
    auto *layout = new QVBoxLayout(page);
    layout->setSpacing(16);
    layout->addStretch(1);
    // Drawn in the caption colour of the palette of the moment.
    auto *icon = new BundledIconLabel(EditorIcon::resourcePath(QStringLiteral("doc.text")),
                                      qRound(ScaledFont::pixelSize(ScaledFont::font(48))),
                                      QPalette::PlaceholderText, page);
    icon->setObjectName(QStringLiteral("emptyStateIcon"));
    icon->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_emptyTitle = new QLabel(page);
    m_emptyTitle->setObjectName(QStringLiteral("emptyStateTitle"));
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    m_emptyTitle->setForegroundRole(QPalette::PlaceholderText);
    ScaledFont::apply(m_emptyTitle, 20, QFont::Medium);
    m_emptyHint = new QLabel(page);
    m_emptyHint->setObjectName(QStringLiteral("emptyStateHint"));
    m_emptyHint->setAlignment(Qt::AlignCenter);
    m_emptyHint->setForegroundRole(QPalette::PlaceholderText);
    ScaledFont::apply(m_emptyHint, 12);
    layout->addWidget(icon);
    layout->addWidget(m_emptyTitle);
    layout->addWidget(m_emptyHint);
    layout->addStretch(1);
    retranslate();
    return page;
}

void EditorView::retranslate()
{
    m_emptyTitle->setText(AppLanguage::pick(QStringLiteral("Wybierz lub utwórz notatkę"),
                                            QStringLiteral("Select or create a note")));
    m_emptyHint->setText(
        AppLanguage::pick(QStringLiteral("Naciśnij %1, aby utworzyć nową notatkę"),
                          QStringLiteral("Press %1 to create a new note"))
            .arg(MenuShortcuts::displayText(QStringLiteral("newNote"))));
}

void EditorView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void EditorView::showNoteOrEmptyState()
{
    if (!m_model.hasNote()) {
        if (m_content)
            delete m_content;
        m_pages->setCurrentWidget(m_emptyState);
        return;
    }
    if (!m_content)
        showContentForMode();
    showAssistantPanel();
    m_pages->setCurrentWidget(m_editorPage);
}

// A change of mode replaces the content: the views of the previous mode go,
// the new ones start from the model's current values. Keys that went to the
// note go to its new views; keys that went elsewhere in the window (the
// notes list, the search field, the assistant) stay there.
void EditorView::showContentForMode()
{
    const bool noteHadKeys = noteHasKeys();
    keepSelection();
    if (m_content)
        delete m_content;
    if (!m_model.hasNote())
        return;
    makeContentForMode();
    // The caret and selection come back where the note's last source view
    // left them, so that typing goes on where it stopped.
    const std::optional<Note> note = m_model.currentNote();
    if (MarkdownTextView *text = textView(); text && note && note->id == m_keptSelectionNote)
        text->setSelectedRange(m_keptSelection);
    if (!noteHadKeys)
        return;
    if (QWidget *target = noteFocusTarget())
        target->setFocus(Qt::OtherFocusReason);
}

MarkdownTextView *EditorView::textView() const
{
    if (auto *split = qobject_cast<SplitEditorView *>(m_content.data()))
        return split->textView();
    return qobject_cast<MarkdownTextView *>(m_content.data());
}

void EditorView::keepSelection()
{
    const MarkdownTextView *text = textView();
    const std::optional<Note> note = m_model.currentNote();
    if (!text || !note)
        return;
    m_keptSelection = text->selectedRange();
    m_keptSelectionNote = note->id;
}

bool EditorView::noteHasKeys() const
{
    // The window's focus, kept while another window is active. None at all
    // is what deleting a focused view leaves: typing would reach nothing.
    const QWidget *focus = window()->focusWidget();
    if (!focus)
        return true;
    return m_content && (focus == m_content || m_content->isAncestorOf(focus));
}

void EditorView::makeContentForMode()
{
    switch (m_appState.editorMode()) {
    case EditorMode::editor:
        m_content = makeTextView(m_model, nullptr);
        break;
    case EditorMode::preview:
        m_content = makePreview(m_model, nullptr);
        break;
    case EditorMode::split:
        m_content = new SplitEditorView(m_model);
        break;
    }
    m_contentLayout->addWidget(m_content);
    // Shown now rather than when the layout gets to it: a view made
    // without a parent stays hidden until then, and takes no focus.
    m_content->show();
}

void EditorView::prepareNoteViews()
{
    if (m_content || m_model.hasNote())
        return;
    makeContentForMode();
    // Views made ahead keep to the editor's hidden page until a note opens;
    // their web page starts now rather than when it is first shown.
    if (auto *web = m_content->findChild<WebEnginePreview *>())
        web->startPage();
}

void EditorView::setAssistantPanel(QWidget *panel)
{
    if (m_assistantPanel)
        delete m_assistantPanel;
    m_assistantPanel = panel;
    if (!panel)
        return;
    // On a screen too small for a readable note beside it, the panel
    // narrows before the note's text does.
    new YieldingWidth(panel, assistantMinimumWidth, assistantFloorWidth,
                      YieldingWidth::assistantTier);
    panel->setMaximumWidth(assistantMaximumWidth);
    panel->hide();
    m_editorPage->addWidget(panel);
    m_editorPage->setStretchFactor(1, 0);
    showAssistantPanel();
}

void EditorView::showAssistantPanel()
{
    const bool visible = m_appState.isAIAssistantVisible() && m_assistantPanel;
    if (!m_assistantPanel || visible == m_assistantPanel->isVisibleTo(m_editorPage))
        return;
    if (!visible) {
        m_assistantPanel->hide();
        return;
    }
    // The panel opens at its ideal width where the note's column keeps its
    // minimum beside it, else narrower, never under its own minimum (which
    // a small screen lowers).
    const int total = std::max(m_editorPage->width(), m_editorPage->minimumSizeHint().width());
    const int columnMinimum = m_editorPage->widget(0)->minimumSizeHint().width();
    const int width = std::clamp(total - m_editorPage->handleWidth() - columnMinimum,
                                 std::min(m_assistantPanel->minimumWidth(), assistantIdealWidth),
                                 assistantIdealWidth);
    m_assistantPanel->show();
    m_editorPage->setSizes({total - m_editorPage->handleWidth() - width, width});
}

QWidget *EditorView::noteFocusTarget() const
{
    if (!m_model.hasNote() || !m_content)
        return nullptr;
    if (MarkdownTextView *text = textView())
        return text;
    if (auto *preview = qobject_cast<PreviewView *>(m_content.data()))
        return preview->webView();
    return m_content;
}

void EditorView::focusNoteText()
{
    // A new note has nothing to preview and everything to type: preview
    // alone gives way to the source editor, which the preview command
    // brings back from.
    if (m_model.hasNote() && m_appState.editorMode() == EditorMode::preview)
        m_appState.setEditorMode(EditorMode::editor);
    QWidget *target = noteFocusTarget();
    if (!target)
        return;
    // Ready for the title: the caret ends the first line (a new note's
    // starts with the heading mark).
    if (auto *text = qobject_cast<MarkdownTextView *>(target)) {
        QTextCursor cursor = text->textCursor();
        cursor.movePosition(QTextCursor::Start);
        cursor.movePosition(QTextCursor::EndOfBlock);
        text->setTextCursor(cursor);
    }
    target->setFocus(Qt::OtherFocusReason);
}

void EditorView::openReaderMode()
{
    if (!m_model.hasNote())
        return;
    const QString body = EditorScreenRules::readerBody(m_model);
    m_reader.show(body, m_model.currentTitle());
}

void EditorView::sendAsEmail()
{
    // One message at a time: the mail program is still being opened.
    if (m_emailBusy || !m_model.hasNote())
        return;
    // The launcher answers a moment after it started (seconds when it looks
    // for a mail program in vain): from the first moment the window shows
    // it is at work, the command waits, and the window stays usable.
    setEmailBusy(true);
    const std::optional<QString> page =
        EditorScreenRules::emailPage(m_model, m_themes.currentTheme());
    if (!page) {
        setEmailBusy(false);
        return;
    }
    if (!m_mailProgram) {
        setEmailBusy(false);
        showEmailFailure(AppLanguage::pick(
            QStringLiteral("Nie udało się otworzyć żadnego programu pocztowego."),
            QStringLiteral("No mail program could be opened.")));
        return;
    }
    QPointer<EditorView> self(this);
    m_mailProgram(m_model.currentTitle(), *page, [self](const QString &failure) {
        if (!self)
            return;
        self->setEmailBusy(false);
        if (!failure.isEmpty())
            self->showEmailFailure(failure);
    });
}

void EditorView::setEmailBusy(bool busy)
{
    if (m_emailBusy == busy)
        return;
    m_emailBusy = busy;
    m_appState.setComposingEmail(busy);
    if (busy) {
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        if (!m_emailBusyLimit) {
            m_emailBusyLimit = new QTimer(this);
            m_emailBusyLimit->setObjectName(QStringLiteral("emailBusyLimit"));
            m_emailBusyLimit->setSingleShot(true);
            m_emailBusyLimit->setInterval(emailBusyMilliseconds);
            connect(m_emailBusyLimit, &QTimer::timeout, this, [this] { setEmailBusy(false); });
        }
        m_emailBusyLimit->start();
    } else {
        QGuiApplication::restoreOverrideCursor();
        if (m_emailBusyLimit)
            m_emailBusyLimit->stop();
    }
}

void EditorView::showEmailFailure(const QString &failure)
{
    QMessageBox alert(QMessageBox::Warning, QStringLiteral("qel Folian"), failure, QMessageBox::Ok,
                      this);
    alert.setObjectName(QStringLiteral("emailUnavailable"));
    alert.setTextFormat(Qt::PlainText);
    alert.exec();
}
