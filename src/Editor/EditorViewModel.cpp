/*
 * Holds the open note's editing state and ties together the text view's reported text, the
 * NoteSaver that stores it, the TrackedFileSession for file-backed notes, and the EditorPreview.
 * Each edit marks the note modified and restarts a single-shot pause timer. When the timer fires,
 * the preview is rendered in the background and the text is saved. Leaving a note, clearing or
 * quitting saves a pending edit first. Save results come back through the saver's signals and
 * update the note and the notice, and a recorded store failure reappears whenever the notice is
 * emptied. The view's text is held as a DocumentText and copied into a QString only when content()
 * asks for it.
 */
#include "Editor/EditorViewModel.h"

#include "Base/AppError.h"
#include "Base/AppLanguage.h"
#include "Base/ChangeOnly.h"
#include "Base/Log.h"
#include "Base/Settings.h"
#include "Editor/DocumentText.h"
#include "Editor/EditorTextView.h"
#include "Editor/Images/ImageFileChooser.h"
#include "Editor/Images/ImageFileType.h"
#include "Editor/Text/FormattingMarkup.h"
#include "Platform/FileSizeLimits.h"
#include "Rendering/HtmlImagePasses.h"
#include "Rendering/ThemeManager.h"
#include "State/AppNotifications.h"
#include "Store/Model/Repositories/AttachmentRepository.h"
#include "Store/Text/NoteText.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <exception>

using ChangeOnly::assign;

namespace {

// The length of the text in UTF-8, without encoding it.
qint64 utf8Length(QStringView text)
{
    // Counts per UTF-16 unit: 'A' gives 1, 'é' (0xE9) gives 2, '€' (0x20AC) gives 3, and a
    // surrogate pair 2 + 2 = 4, as UTF-8 takes four bytes for such a character.
    qint64 bytes = 0;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        // A surrogate pair is four bytes: two for each half.
        bytes += unit < 0x80 ? 1 : unit < 0x800 ? 2 : QChar::isSurrogate(unit) ? 2 : 3;
    }
    return bytes;
}

} // namespace

EditorViewModel::EditorViewModel(ThemeManager &themes, Settings &settings,
                                 AppNotifications &notifications, SqliteConnection &store,
                                 QObject *parent)
    : QObject(parent)
    , m_themes(themes)
    , m_settings(settings)
    , m_notifications(notifications)
    , m_store(store)
    , m_fileSession(*this)
    , m_saver(store, m_fileSession)
    , m_preview(themes, store)
    , m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
    connect(&m_fileSession, &TrackedFileSession::checked, this, &EditorViewModel::fileChecked);
    connect(&m_preview, &EditorPreview::pageChanged, this, &EditorViewModel::htmlPreviewChanged);
    connect(&m_preview, &EditorPreview::bodyChanged, this, &EditorViewModel::htmlBodyChanged);
    connect(&m_saver, &NoteSaver::stored, this, &EditorViewModel::onStored);
    connect(&m_saver, &NoteSaver::notStored, this, &EditorViewModel::onNotStored);
    connect(&m_saver, &NoteSaver::noteGone, this, &EditorViewModel::onNoteGone);
    connect(&m_saver, &NoteSaver::unstoredChanged, this, &EditorViewModel::onStoreStateChanged);

    // Single-shot, and each edit restarts it, so the render and the save happen only once typing
    // pauses for debounceMilliseconds.
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(debounceMilliseconds);
    // After the pause the text is rendered and stored off the window's
    // thread; the window goes on meanwhile.
    connect(&m_debounce, &QTimer::timeout, this, [this] {
        m_preview.renderInBackground(content());
        save(NoteSaver::Source::edit);
    });

    // Kept so that onThemeInputsChanged() can tell whether a later change really alters the editor
    // theme.
    m_lastEditorTheme = editorTheme();
    connect(&m_themes, &ThemeManager::currentThemeChanged, this,
            &EditorViewModel::onThemeInputsChanged);
    // The preview's page is rebuilt in the new theme without rendering the body again.
    connect(&m_themes, &ThemeManager::currentThemeChanged, &m_preview, &EditorPreview::restyle);
    connect(&m_settings, &Settings::changed, this, [this](const QString &key) {
        // Only the settings that editorTheme() reads lead to a recomputation; other keys are
        // ignored.
        if (key == Settings::uiSizeKey || key == Settings::editorFontSizeKey ||
            key == Settings::editorLineSpacingKey)
            onThemeInputsChanged();
    });

    // The last edit before the program ends is saved, not dropped.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &EditorViewModel::saveBeforeLeaving);
}

// The writer makes its last attempts as it goes, the edit still inside its
// pause among them.
EditorViewModel::~EditorViewModel()
{
    saveBeforeLeaving();
}

void EditorViewModel::adoptStoredNote(const Note &note)
{
    // No open note, or a different one: the announced note is ignored, so another note's stored
    // state never replaces the open one.
    if (!m_note || m_note->id != note.id)
        return;
    setNote(note);
}

// --- Setters ---------------------------------------------------------------

void EditorViewModel::setNote(const std::optional<Note> &note)
{
    if (assign(m_note, note))
        emit noteChanged();
}

const QString &EditorViewModel::content() const
{
    // The view's text is copied into m_content once per change; m_viewTextTaken stops further
    // copies until textViewDidChange brings a new text.
    if (m_viewText && !m_viewTextTaken) {
        m_content = m_viewText->text();
        m_viewTextTaken = true;
    }
    return m_content;
}

qsizetype EditorViewModel::textLength() const
{
    // Answers from the view's text without copying it while it has not been taken yet.
    return m_viewText && !m_viewTextTaken ? m_viewText->length() : m_content.size();
}

QString EditorViewModel::textPart(qsizetype start, qsizetype length) const
{
    return m_viewText && !m_viewTextTaken ? m_viewText->part({start, length})
                                          : m_content.mid(start, length);
}

void EditorViewModel::setContent(const QString &text)
{
    // Compared before m_viewText is dropped, since content() may still read from it.
    const bool changed = content() != text;
    m_content = text;
    // The view's text is dropped, so content() returns the assigned text from now on.
    m_viewText.reset();
    if (changed)
        emit contentChanged();
}

void EditorViewModel::setModified(bool modified)
{
    if (assign(m_isModified, modified))
        emit isModifiedChanged();
}

void EditorViewModel::setScrollPercent(double percent)
{
    if (assign(m_scrollPercent, percent))
        emit scrollPercentChanged();
}

void EditorViewModel::reportEditorScroll(double fraction)
{
    reportScroll(fraction, ScrollSource::editor);
}

void EditorViewModel::reportPreviewScroll(double fraction)
{
    reportScroll(fraction, ScrollSource::preview);
}

void EditorViewModel::reportScroll(double fraction, ScrollSource source)
{
    // Both fields are stored before anyone hears of either, so an observer
    // never sees the new position still credited to the other side.
    const bool percentChanged = assign(m_scrollPercent, std::clamp(fraction, 0.0, 1.0));
    const bool sourceChanged = assign(m_scrollSource, source);
    if (percentChanged)
        emit scrollPercentChanged();
    if (sourceChanged)
        emit scrollSourceChanged();
}

void EditorViewModel::setSelection(int start, int length)
{
    if (m_selectionStart == start && m_selectionLength == length)
        return;
    m_selectionStart = start;
    m_selectionLength = length;
    emit selectionChanged();
}

QString EditorViewModel::selectedText() const
{
    // An empty, negative or out-of-range selection gives an empty string; for example start 8 with
    // length 5 on a 10-unit text is refused.
    if (m_selectionStart < 0 || m_selectionLength < 1 ||
        qsizetype(m_selectionStart) + m_selectionLength > textLength())
        return QString();
    return textPart(m_selectionStart, m_selectionLength);
}

void EditorViewModel::setNotice(EditorNotice notice)
{
    // Emptying the notice while the open note has a failed save shows that failure instead:
    // storeReplaced when the store file was replaced, otherwise saveFailed, with the store's
    // cause.
    if (!notice.isShown() && m_note) {
        if (const std::optional<NoteSaver::Failure> failure = m_saver.failure(m_note->id))
            notice = {failure->storeReplaced ? EditorNotice::Kind::storeReplaced
                                             : EditorNotice::Kind::saveFailed,
                      QString(), failure->cause};
    }
    if (assign(m_notice, notice))
        emit noticeChanged();
}

void EditorViewModel::dismissNotice()
{
    setNotice({});
}

Theme EditorViewModel::editorTheme() const
{
    Theme theme = m_themes.currentTheme();
    const QString size = m_settings.uiSize();
    // uiSize shifts the editor font: small by −2, large by +3, anything else by 0. The size never
    // goes below 10, so font size 11 with small gives 10, not 9.
    const double delta = size == QLatin1String("small") ? -2.0
        : size == QLatin1String("large")                ? 3.0
                                                        : 0.0;
    theme.typography.baseFontSize = std::max(m_settings.editorFontSize() + delta, 10.0);
    theme.typography.lineHeight = m_settings.editorLineSpacing();
    return theme;
}

void EditorViewModel::onThemeInputsChanged()
{
    if (assign(m_lastEditorTheme, editorTheme()))
        emit editorThemeChanged();
}

EditorTextView *EditorViewModel::activeTextView() const
{
    // The view counts as active only while its object is known; the destroyed handler below clears
    // the view pointer itself.
    return m_activeTextViewObject ? m_activeTextView : nullptr;
}

void EditorViewModel::setActiveTextView(EditorTextView *view)
{
    QObject *object = view ? view->textViewObject() : nullptr;
    // The same view and object handed in again change nothing and emit nothing.
    if (activeTextView() == view && m_activeTextViewObject == object)
        return;
    // The old object's destroyed link is cut, so its later destruction cannot clear the new view.
    if (m_activeTextViewObject)
        disconnect(m_activeTextViewObject, &QObject::destroyed, this, nullptr);
    m_activeTextView = view;
    m_activeTextViewObject = object;
    if (object) {
        connect(object, &QObject::destroyed, this, [this] {
            m_activeTextView = nullptr;
            emit activeTextViewChanged();
        });
    }
    emit activeTextViewChanged();
}

// --- Life cycle ------------------------------------------------------------

void EditorViewModel::load(const Note &note)
{
    // The previous note's last edits belong to it, not to this one; its
    // preview is not shown again, so it is not rendered.
    saveBeforeLeaving();
    // The pending edit was saved just above, while the file session still belonged to the previous
    // note.
    m_fileSession.close();

    // The store may not have this note's newest text yet.
    const Note shown = m_saver.withUnstoredSave(note);
    setNote(shown);
    // Encoded images belong to the previous note, so the cache is emptied.
    m_preview.forgetImages();
    setModified(false);
    setNotice({});

    // A tracked note's text comes from its file through the session; otherwise the stored content
    // is shown.
    if (shown.tracksFile())
        m_fileSession.open(shown);
    else
        setContent(shown.content);

    // Rendered at once on this thread, so the preview matches the new note right away.
    renderPreview();
}

void EditorViewModel::clear()
{
    saveBeforeLeaving();
    m_fileSession.close();
    setNote(std::nullopt);
    setContent(QString());
    m_preview.clear();
    setScrollPercent(0.0);
    setModified(false);
    setNotice({});
}

void EditorViewModel::contentDidChange(const QString &text)
{
    setContent(text);
    setModified(true);
    // Each change restarts the pause, so the save waits until typing stops.
    m_debounce.start();
}

void EditorViewModel::textViewDidChange(std::shared_ptr<const DocumentText> viewText)
{
    // A null text is ignored: nothing is marked modified and no save is planned.
    if (!viewText)
        return;
    // The view reports only real changes of its text.
    m_viewText = std::move(viewText);
    m_viewTextTaken = false;
    // Announced without copying the text; an observer that calls content() makes the copy then.
    emit contentChanged();
    setModified(true);
    m_debounce.start();
}

void EditorViewModel::saveBeforeLeaving()
{
    // With no pause running there is nothing to save. Otherwise the edit is saved now, without the
    // preview render the timer would have done.
    if (!m_debounce.isActive())
        return;
    m_debounce.stop();
    save(NoteSaver::Source::edit);
}

void EditorViewModel::save(NoteSaver::Source source)
{
    if (!m_note)
        return;
    // prepare() builds the save from the open note, the current text, the source and the clock's
    // time. store() hands it on, and the answers come back through onStored, onNotStored and
    // onNoteGone.
    m_saver.store(m_saver.prepare(*m_note, content(), source, m_clock()));
}

void EditorViewModel::onStored(const Note &note, bool newest, bool announce)
{
    // Only the newest save's note is taken: an older one's would undo
    // what came after it.
    if (newest && m_note && m_note->id == note.id) {
        setNote(note);
        // Once the store has taken the text a store notice goes away; notices about the file stay.
        if (EditorNotice::isAboutTheStore(m_notice.kind))
            setNotice({});
    }
    if (announce)
        emit m_notifications.noteDidUpdate(note);
}

void EditorViewModel::onNotStored(const QUuid &id, const NoteSaver::Failure &failure)
{
    // The notice is emptied below so that setNotice() replaces it with the failure the saver
    // recorded for this note.
    Log::line(QStringLiteral("Error saving note: ") + failure.error);
    // A choice the user still has to make about the file stays on screen;
    // the store's failure shows once it is made.
    if (m_note && m_note->id == id &&
        (m_notice.canBeDismissed() || EditorNotice::isAboutTheStore(m_notice.kind)))
        setNotice({});
}

void EditorViewModel::onNoteGone(const QUuid &id, const QString &error)
{
    // Deleted meanwhile (the user deleted it from the list): its save is
    // not tried again. Should it still be open, the text stays on screen.
    Log::line(QStringLiteral("Error saving note: ") + error);
    // Set only when the current notice may be dismissed, so a pending choice about the file stays
    // visible.
    if (m_note && m_note->id == id && m_notice.canBeDismissed())
        setNotice(
            {EditorNotice::Kind::saveFailed, QString(), StoreFailureReason::Cause::noteMissing});
}

void EditorViewModel::onStoreStateChanged()
{
    const QList<QUuid> notStored = m_saver.notesNotStored();
    // Others hear of the unstored notes only when that list changes; storeStateChanged is emitted
    // every time.
    if (assign(m_toldNotStored, notStored))
        emit m_notifications.unsavedNotesChanged(notStored);
    emit storeStateChanged();
}

void EditorViewModel::storeAsIs(const Note &note)
{
    // The note is stored exactly as given, text included, without being prepared from the editor's
    // content.
    setNote(note);
    m_saver.store(NoteSaver::asIs(note));
}

void EditorViewModel::takeFileText(const QString &text)
{
    // The pending pause is stopped: the file's text replaces the editor's and is saved with the
    // file as its source.
    m_debounce.stop();
    setContent(text);
    renderPreview();
    save(NoteSaver::Source::file);
}

void EditorViewModel::saveAfterChoice()
{
    // Saved now, without waiting for a pause, once the user's choice is made.
    m_debounce.stop();
    save(NoteSaver::Source::edit);
}

void EditorViewModel::saveAfterPause()
{
    // A running pause is not restarted, so repeated calls do not push the save further away.
    if (!m_debounce.isActive())
        m_debounce.start();
}

std::optional<Note> EditorViewModel::currentNote() const
{
    if (!m_note)
        return std::nullopt;
    Note note = *m_note;
    // The editor's text replaces the stored content, since it may be newer.
    note.content = content();
    return note;
}

QString EditorViewModel::currentTitle() const
{
    if (!m_note)
        return QString();
    // While modified, the title comes from the text being edited; otherwise it is the stored
    // title.
    return m_isModified ? NoteText::extractTitle(content()) : m_note->title;
}

// --- Preview ---------------------------------------------------------------

void EditorViewModel::renderPreview()
{
    m_preview.render(content());
}

// --- Tracked file ------------------------------------------------------------

void EditorViewModel::reloadFromDisk()
{
    m_fileSession.reloadFromDisk();
}

void EditorViewModel::retryFileWrite()
{
    m_fileSession.retryWrite();
}

void EditorViewModel::saveFileAgain()
{
    m_fileSession.saveAgain();
}

void EditorViewModel::stopTrackingFile()
{
    // Tracking can stop only for an open note whose file session is open.
    if (!m_note || !m_fileSession.isOpen())
        return;
    // The pending pause is stopped because the save below covers it.
    m_debounce.stop();
    Note copy = *m_note;
    copy.bookmarkData.reset();
    m_fileSession.stopTracking();
    setNote(copy);
    setNotice({});
    // No longer tracked: the store keeps the editor's text as the note's.
    save(NoteSaver::Source::edit);
}

void EditorViewModel::runNoticeAction(EditorNotice::Action action)
{
    switch (action) {
    case EditorNotice::Action::reloadFile:
        reloadFromDisk();
        break;
    case EditorNotice::Action::keepEditorText:
        m_fileSession.keepEditorText();
        break;
    case EditorNotice::Action::retryWrite:
        retryFileWrite();
        break;
    case EditorNotice::Action::saveAgain:
        saveFileAgain();
        break;
    case EditorNotice::Action::stopTracking:
        stopTrackingFile();
        break;
    }
}

// --- Images and formatting ---------------------------------------------------

bool EditorViewModel::admitsInsertion(qsizetype start, qsizetype length, const QString &text)
{
    const qsizetype size = textLength();
    // Both are clamped to the text: on 100 units, start 120 becomes 100 and the length becomes 0.
    start = std::clamp<qsizetype>(start, 0, size);
    length = std::clamp<qsizetype>(length, 0, size - start);
    const qint64 removed = utf8Length(textPart(start, length));
    const qint64 added = utf8Length(text);
    // A change that makes the note no larger is always let in. The rest of
    // the text is counted only when it may matter: no UTF-16 unit takes
    // more than three bytes of UTF-8.
    if (added <= removed || 3 * qint64(size - length) + added <= FileSizeLimits::maxTextFileBytes)
        return true;
    // Exact check, counting the whole text; reached only when the quick bound above could not
    // admit the change.
    if (utf8Length(content()) - removed + added <= FileSizeLimits::maxTextFileBytes)
        return true;
    // A choice the user still has to make stays on screen.
    if (m_notice.canBeDismissed())
        setNotice({EditorNotice::Kind::insertionTooLarge, QString()});
    // Refused: the caller leaves the text unchanged.
    return false;
}

std::optional<QString> EditorViewModel::saveImageAttachment(const QByteArray &data,
                                                            const QString &filename)
{
    if (!m_note)
        return std::nullopt;
    // The type is judged from the bytes, not from the file name; unrecognised bytes give
    // imageNotSupported.
    const std::optional<QString> mimeType = ImageFileType::sniffMIMEType(data);
    if (!mimeType) {
        setNotice({EditorNotice::Kind::imageNotSupported, filename});
        return std::nullopt;
    }
    try {
        // A repository on the model's store connection is made for this one insert.
        const Attachment attachment =
            AttachmentRepository(m_store).insert(m_note->id, filename, *mimeType, data);
        // A Markdown image reference to the attachment's id, upper-case and without braces, which
        // the preview later resolves into a data URI.
        return QStringLiteral("![image](attachment://") +
            attachment.id.toString(QUuid::WithoutBraces).toUpper() + u')';
    } catch (const std::exception &error) {
        Log::line(QStringLiteral("Error saving image attachment: ") + AppError::messageOf(error));
        // The notice carries the failure cause taken from the caught error.
        setNotice({EditorNotice::Kind::imageSaveFailed, QString(), StoreFailureReason::of(error)});
        return std::nullopt;
    }
}

void EditorViewModel::insertImage()
{
    // Without a file chooser no image can be picked, so nothing happens.
    if (!m_imageFileChooser)
        return;
    const std::optional<QString> path = m_imageFileChooser->chooseImageFile(
        AppLanguage::pick(QStringLiteral("Wybierz obraz do wstawienia"),
                          QStringLiteral("Choose an image to insert")));
    // A cancelled or empty choice does nothing.
    if (!path || path->isEmpty())
        return;
    const std::optional<QByteArray> data = HtmlImagePasses::readLocalImageFile(*path);
    if (!data) {
        setNotice({EditorNotice::Kind::imageUnreadable, *path});
        return;
    }
    const std::optional<QString> markdown = saveImageAttachment(*data, QFileInfo(*path).fileName());
    if (!markdown)
        return;
    // With a text view the image goes in as a block of its own; otherwise it is appended to the
    // end of the content.
    if (EditorTextView *view = activeTextView())
        view->insertBlock(*markdown);
    else
        appendToContent(*markdown);
}

void EditorViewModel::applyFormatting(const FormattingAction &action)
{
    EditorTextView *view = activeTextView();
    // Without a text view the formatting is appended to the end of the text.
    if (!view) {
        appendFormatting(action);
        return;
    }
    view->focusTextView();
    const FormattingMarkup markup = FormattingMarkup::of(action.kind);
    using Shape = FormattingMarkup::Shape;
    switch (markup.shape) {
    case Shape::heading:
        view->setHeading(action.level);
        break;
    case Shape::wrap:
        view->wrapSelection(markup.open, markup.close, markup.sample);
        break;
    case Shape::linePrefix:
        view->toggleLinePrefix(markup.open);
        break;
    case Shape::block:
        view->insertBlock(markup.sample);
        break;
    case Shape::link:
        view->insertLink();
        break;
    // The image shape opens the file chooser instead of adding markup.
    case Shape::image:
        insertImage();
        break;
    }
}

void EditorViewModel::appendFormatting(const FormattingAction &action)
{
    const FormattingMarkup markup = FormattingMarkup::of(action.kind);
    // Without a view, images still go through the chooser and block samples are appended on a line
    // of their own. Every other shape adds appendedText at the very end as a normal edit.
    if (markup.shape == FormattingMarkup::Shape::image)
        insertImage();
    else if (markup.shape == FormattingMarkup::Shape::block)
        appendToContent(markup.sample);
    else
        contentDidChange(content() + markup.appendedText(action.level));
}

void EditorViewModel::appendToContent(const QString &text)
{
    QString lead;
    const QString &current = content();
    // A line break comes first only when the text does not already end with one: 'abc' with 'X'
    // gives 'abc\nX\n', and an empty text gives 'X\n'.
    if (!current.isEmpty() && !current.endsWith(u'\n'))
        lead = QStringLiteral("\n");
    contentDidChange(current + lead + text + u'\n');
}
