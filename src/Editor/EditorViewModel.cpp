#include "Editor/EditorViewModel.h"

#include "Base/AppError.h"
#include "Base/AppLanguage.h"
#include "Base/ChangeOnly.h"
#include "Base/Log.h"
#include "Base/Settings.h"
#include "Editor/EditorTextView.h"
#include "Editor/ImageFileChooser.h"
#include "Editor/ImageFileType.h"
#include "Editor/LocalFileError.h"
#include "Editor/TrackedFile.h"
#include "Preview/PreviewPage.h"
#include "Rendering/ThemeManager.h"
#include "State/AppNotifications.h"
#include "Store/Bookmarks/BookmarkManager.h"
#include "Store/Model/HtmlImagePasses.h"
#include "Store/Text/NoteText.h"
#include "Store/Text/TagExtraction.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <exception>

using ChangeOnly::assign;

namespace {

QString errorText(const std::exception &error)
{
    if (const auto *appError = dynamic_cast<const AppError *>(&error))
        return appError->message();
    return QString::fromUtf8(error.what());
}

bool tracksFile(const Note &note)
{
    return note.sourceFilePath.has_value() && note.bookmarkData.has_value();
}

// A tag of a saved note: the last non-empty level as its name.
Tag tagForPath(const QString &path)
{
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    return Tag(parts.isEmpty() ? path : parts.last(), path);
}

} // namespace

EditorViewModel::EditorViewModel(ThemeManager &themes, Settings &settings,
                                 AppNotifications &notifications, QObject *parent)
    : QObject(parent)
    , m_themes(themes)
    , m_settings(settings)
    , m_notifications(notifications)
    , m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(debounceMilliseconds);
    connect(&m_debounce, &QTimer::timeout, this, [this] {
        renderPreview();
        saveNow();
    });

    m_lastEditorTheme = editorTheme();
    connect(&m_themes, &ThemeManager::currentThemeChanged, this,
            &EditorViewModel::onThemeInputsChanged);
    connect(&m_themes, &ThemeManager::currentThemeChanged, this,
            &EditorViewModel::restylePreview);
    connect(&m_settings, &Settings::changed, this, [this](const QString &key) {
        if (key == Settings::uiSizeKey || key == Settings::editorFontSizeKey ||
            key == Settings::editorLineSpacingKey)
            onThemeInputsChanged();
    });

    // The last edit before the program ends is saved, not dropped.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &EditorViewModel::flushPendingEdit);
}

EditorViewModel::~EditorViewModel() = default;

void EditorViewModel::adoptStoredNote(const Note &note)
{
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

void EditorViewModel::setContent(const QString &content)
{
    if (assign(m_content, content))
        emit contentChanged();
}

void EditorViewModel::setHtmlPreview(const QString &html)
{
    if (assign(m_htmlPreview, html))
        emit htmlPreviewChanged();
}

void EditorViewModel::setHtmlBody(const QString &html)
{
    if (assign(m_htmlBody, html))
        emit htmlBodyChanged();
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

void EditorViewModel::setScrollSource(ScrollSource source)
{
    if (assign(m_scrollSource, source))
        emit scrollSourceChanged();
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
    if (m_selectionStart < 0 || m_selectionLength < 1 ||
        qsizetype(m_selectionStart) + m_selectionLength > m_content.size())
        return QString();
    return m_content.mid(m_selectionStart, m_selectionLength);
}

void EditorViewModel::setNotice(EditorNotice notice)
{
    if (assign(m_notice, notice))
        emit noticeChanged();
}

void EditorViewModel::dismissNotice()
{
    setNotice({});
}

void EditorViewModel::setWritingFile(bool writing)
{
    if (assign(m_isWritingFile, writing))
        emit isWritingFileChanged();
}

Theme EditorViewModel::editorTheme() const
{
    Theme theme = m_themes.currentTheme();
    const QString size = m_settings.uiSize();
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
    return m_activeTextViewObject ? m_activeTextView : nullptr;
}

void EditorViewModel::setActiveTextView(EditorTextView *view)
{
    QObject *object = view ? view->textViewObject() : nullptr;
    if (activeTextView() == view && m_activeTextViewObject == object)
        return;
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

QString EditorViewModel::activeFilePath() const
{
    return m_trackedFile ? m_trackedFile->path() : QString();
}

bool EditorViewModel::isWatchingFile() const
{
    return m_trackedFile && m_trackedFile->isWatching();
}

// --- Life cycle ------------------------------------------------------------

void EditorViewModel::load(const Note &note, SqliteConnection &context)
{
    // The previous note's last edits belong to it, not to this one.
    flushPendingEdit();
    closeTrackedFile();

    setNote(note);
    m_repository = std::make_unique<NoteRepository>(context);
    m_attachmentRepository = std::make_unique<AttachmentRepository>(context);
    m_imageCache.clear();
    emit repositoryChanged();
    setModified(false);
    setNotice({});

    if (tracksFile(note))
        openTrackedFile(note);
    else
        setContent(note.content);

    renderPreview();
}

void EditorViewModel::openTrackedFile(const Note &note)
{
    try {
        bool isStale = false;
        BookmarkAccess access = BookmarkManager::resolve(*note.bookmarkData, &isStale);
        auto file = std::make_unique<TrackedFile>(std::move(access));
        if (m_fileReloadDelay >= 0)
            file->setReloadDelay(m_fileReloadDelay);

        if (isStale) {
            // Another program replaced the file (a new inode): remember the
            // file as it is now, so the bookmark keeps finding it.
            try {
                Note renewed = note;
                renewed.bookmarkData = BookmarkManager::makeBookmarkData(file->path());
                renewed.sourceFilePath = file->path();
                setNote(renewed);
                try {
                    m_repository->update(renewed);
                } catch (const std::exception &) {
                    // The renewed bookmark is stored with the next save.
                }
            } catch (const std::exception &) {
                // The old bookmark still resolves; loading goes on.
            }
        }

        const QString text = file->read();
        connect(file.get(), &TrackedFile::diskTextChanged, this,
                &EditorViewModel::onDiskTextChanged);
        connect(file.get(), &TrackedFile::presenceChanged, this,
                &EditorViewModel::onFilePresenceChanged);
        connect(file.get(), &TrackedFile::checked, this, &EditorViewModel::fileChecked);
        file->startWatching();
        m_trackedFile = std::move(file);
        setContent(text);
        showTextTheFileLacks(note);
        emit activeFilePathChanged();
        emit fileWatcherChanged();
    } catch (const std::exception &error) {
        // The file stays closed: it is shown from the store and never
        // written, so a file we could not read is not replaced.
        Log::line(QStringLiteral("Error loading local file: ") + errorText(error));
        setContent(note.content);
        setNotice({EditorNotice::Kind::fileNotLoaded, errorText(error)});
    }
}

void EditorViewModel::showTextTheFileLacks(const Note &note)
{
    const QString fileText = m_content;
    const bool hasTypedText = !note.content.isEmpty() && note.content != fileText;
    if (hasTypedText) {
        // The store kept typing the file never took: it is what the user
        // last saw, so it is shown, and the file's text waits for a choice.
        setContent(note.content);
        m_diskTextAwaitingChoice = fileText;
        setNotice({m_notesLeftWithDiskChange.contains(note.id)
                       ? EditorNotice::Kind::fileChangedOnDisk
                       : EditorNotice::Kind::unsavedFileText,
                   m_trackedFile->path()});
    }
    m_notesLeftWithDiskChange.remove(note.id);

    // The stored note was counted when the file was last saved here (or
    // never, when it was just opened): count what is shown now. A stored
    // copy the file already holds is no longer needed.
    const auto words = NoteText::wordCount(m_content);
    const bool copyInFile = !note.content.isEmpty() && !hasTypedText;
    if (!m_note || (m_note->wordCount == words && !copyInFile))
        return;
    Note copy = *m_note;
    copy.wordCount = words;
    if (copyInFile)
        copy.content = QString();
    setNote(copy);
    if (m_repository) {
        try {
            m_repository->update(copy);
        } catch (const std::exception &) {
            // The count is stored again with the next save.
        }
    }
}

void EditorViewModel::closeTrackedFile()
{
    if (!m_trackedFile)
        return;
    if (m_note && m_diskTextAwaitingChoice &&
        m_notice.kind == EditorNotice::Kind::fileChangedOnDisk)
        m_notesLeftWithDiskChange.insert(m_note->id);
    m_trackedFile.reset();
    m_diskTextAwaitingChoice.reset();
    emit activeFilePathChanged();
    emit fileWatcherChanged();
}

void EditorViewModel::clear()
{
    flushPendingEdit();
    closeTrackedFile();
    setNote(std::nullopt);
    setContent(QString());
    setHtmlPreview(QString());
    setHtmlBody(QString());
    setScrollPercent(0.0);
    setModified(false);
    setNotice({});
    m_imageCache.clear();
}

void EditorViewModel::contentDidChange(const QString &text)
{
    setContent(text);
    setModified(true);
    m_debounce.start();
}

void EditorViewModel::flushPendingEdit()
{
    if (!m_debounce.isActive())
        return;
    m_debounce.stop();
    renderPreview();
    saveNow();
}

void EditorViewModel::saveNow()
{
    if (!m_note)
        return;

    Note copy = *m_note;
    copy.title = NoteText::extractTitle(m_content);
    copy.modifiedAt = m_clock();
    copy.wordCount = NoteText::wordCount(m_content);
    copy.tags.clear();
    for (const QString &path : TagExtraction::extractTags(m_content))
        copy.tags.append(tagForPath(path));

    // A tracked note is stored empty once its file holds the text. Until
    // then (no file, a file that could not be read, a write that failed or
    // waits for the user's choice) the store keeps the text, so nothing
    // typed is lost.
    const bool fileHasText = tracksFile(copy) && m_trackedFile && writeThrough();
    copy.content = fileHasText ? QString() : m_content;

    setNote(copy);

    if (m_repository) {
        try {
            m_repository->update(copy);
            if (m_notice.kind == EditorNotice::Kind::saveFailed)
                setNotice({});
        } catch (const std::exception &error) {
            Log::line(QStringLiteral("Error saving note: ") + errorText(error));
            setNotice({EditorNotice::Kind::saveFailed, errorText(error)});
        }
    }

    emit m_notifications.noteDidUpdate(copy);
}

bool EditorViewModel::writeThrough()
{
    // While the user has not chosen between the editor's text and a newer
    // text on disk, or what to do about a file that went missing or was
    // replaced, the file is left as it is.
    if (m_diskTextAwaitingChoice || m_trackedFile->presence() != TrackedFile::Presence::present)
        return false;
    setWritingFile(true);
    try {
        QString diskText;
        const TrackedFile::WriteResult result = m_trackedFile->write(m_content, &diskText);
        setWritingFile(false);
        switch (result) {
        case TrackedFile::WriteResult::saved:
            if (m_notice.kind == EditorNotice::Kind::fileWriteFailed)
                setNotice({});
            return true;
        case TrackedFile::WriteResult::changedOnDisk:
            m_diskTextAwaitingChoice = diskText;
            setNotice({EditorNotice::Kind::fileChangedOnDisk, m_trackedFile->path()});
            return false;
        case TrackedFile::WriteResult::missing:
        case TrackedFile::WriteResult::replaced:
            return false; // the presence change put up the notice
        }
    } catch (const std::exception &error) {
        setWritingFile(false);
        Log::line(QStringLiteral("Error writing to local file: ") + errorText(error));
        setNotice({EditorNotice::Kind::fileWriteFailed, errorText(error)});
    }
    return false;
}

std::optional<Note> EditorViewModel::currentNote() const
{
    if (!m_note)
        return std::nullopt;
    Note note = *m_note;
    note.content = m_content;
    return note;
}

// --- Preview ---------------------------------------------------------------

void EditorViewModel::renderPreview()
{
    const QString css = ThemeManager::css(m_themes.currentTheme());

    // Every top-level block with block directives recognised, rendered in
    // order: renderHTML() gives that body in one pass over the parse.
    const QString rendered = m_markdownParser.renderHTML(m_content);

    // The stored images go in last: each is a data URI of hundreds of
    // kilobytes, and the two other passes would otherwise scan and copy
    // all of them again. The result is the same as in the usual order
    // (attachments, local files, widths), since neither of those passes
    // looks inside an image's source or at the "attachment://" text.
    m_imageCache.beginRender();
    QString body = HtmlImagePasses::applyImageWidths(rendered);
    body = HtmlImagePasses::embedLocalImages(body,
                                             [this](const QString &path, const QString &mimeType) {
                                                 return m_imageCache.localImageURI(path, mimeType);
                                             });
    body = resolveAttachmentImages(body);
    m_imageCache.endRender();

    setHtmlBody(body);
    setHtmlPreview(PreviewPage::build(css, body));
}

void EditorViewModel::restylePreview()
{
    // The shown page takes the new theme at once; its body stays as
    // rendered. Before the first render there is no page to restyle.
    if (m_htmlPreview.isEmpty())
        return;
    setHtmlPreview(PreviewPage::build(ThemeManager::css(m_themes.currentTheme()), m_htmlBody));
}

QString EditorViewModel::resolveAttachmentImages(const QString &html)
{
    if (!m_attachmentRepository)
        return html;
    const AttachmentRepository &repository = *m_attachmentRepository;
    return HtmlImagePasses::resolveAttachmentURIs(html, [this, &repository](const QUuid &id) {
        return m_imageCache.attachmentURI(repository, id);
    });
}

// --- Tracked file ------------------------------------------------------------

void EditorViewModel::onDiskTextChanged(const QString &text)
{
    if (!m_trackedFile)
        return;
    if (m_content == m_trackedFile->syncedText() && !m_debounce.isActive()) {
        applyDiskText(text);
        return;
    }
    if (m_content == text) {
        // Both sides hold the same text: nothing to choose.
        m_trackedFile->acceptDiskText(text);
        m_diskTextAwaitingChoice.reset();
        if (m_notice.kind == EditorNotice::Kind::fileChangedOnDisk)
            setNotice({});
        return;
    }
    // Unsaved edits and a different text on disk: keep both, and ask.
    m_diskTextAwaitingChoice = text;
    setNotice({EditorNotice::Kind::fileChangedOnDisk, m_trackedFile->path()});
}

void EditorViewModel::applyDiskText(const QString &text)
{
    m_trackedFile->acceptDiskText(text);
    m_diskTextAwaitingChoice.reset();
    setContent(text);
    renderPreview();
    if (!m_note)
        return;
    Note copy = *m_note;
    copy.title = NoteText::extractTitle(text);
    copy.wordCount = NoteText::wordCount(text);
    copy.modifiedAt = m_clock();
    copy.content = QString(); // the file holds the text shown
    setNote(copy);
    if (m_repository) {
        try {
            m_repository->update(copy);
        } catch (const std::exception &error) {
            Log::line(QStringLiteral("Error saving note: ") + errorText(error));
            setNotice({EditorNotice::Kind::saveFailed, errorText(error)});
        }
    }
    emit m_notifications.noteDidUpdate(copy);
}

void EditorViewModel::onFilePresenceChanged()
{
    if (!m_trackedFile)
        return;
    const QString path = m_trackedFile->path();
    switch (m_trackedFile->presence()) {
    case TrackedFile::Presence::missing:
        Log::line(QStringLiteral("[EditorViewModel] Local file was deleted/moved: ") + path);
        setNotice({EditorNotice::Kind::fileMissing, path});
        break;
    case TrackedFile::Presence::replaced:
        Log::line(QStringLiteral("[EditorViewModel] Local file was replaced: ") + path);
        setNotice({EditorNotice::Kind::fileReplaced, path});
        break;
    case TrackedFile::Presence::present:
        // A regular file is back at the path (the file's text, if it
        // differs, follows as a change on disk).
        if (m_notice.kind == EditorNotice::Kind::fileMissing ||
            m_notice.kind == EditorNotice::Kind::fileReplaced)
            setNotice({});
        // Typing kept while the file was away goes to it with a save.
        if (!m_diskTextAwaitingChoice && m_content != m_trackedFile->syncedText() &&
            !m_debounce.isActive())
            m_debounce.start();
        break;
    }
}

void EditorViewModel::reloadFromDisk()
{
    if (!m_trackedFile || !m_diskTextAwaitingChoice)
        return;
    const QString text = *m_diskTextAwaitingChoice;
    m_debounce.stop();
    setNotice({});
    applyDiskText(text);
}

void EditorViewModel::keepEditorText()
{
    if (!m_trackedFile || !m_diskTextAwaitingChoice)
        return;
    // The file as it is now is the one the user chose to write over.
    m_trackedFile->acceptDiskText(*m_diskTextAwaitingChoice);
    m_diskTextAwaitingChoice.reset();
    setNotice({});
    m_debounce.stop();
    saveNow();
}

void EditorViewModel::retryFileWrite()
{
    if (!m_trackedFile)
        return;
    if (m_trackedFile->presence() != TrackedFile::Presence::present) {
        saveFileAgain();
        return;
    }
    if (m_diskTextAwaitingChoice) {
        keepEditorText();
        return;
    }
    if (m_notice.kind == EditorNotice::Kind::fileWriteFailed)
        setNotice({});
    m_debounce.stop();
    saveNow();
}

void EditorViewModel::saveFileAgain()
{
    if (!m_trackedFile)
        return;
    m_debounce.stop();
    setWritingFile(true);
    try {
        m_trackedFile->writeAgain(m_content);
        setWritingFile(false);
        m_diskTextAwaitingChoice.reset();
        setNotice({});
    } catch (const std::exception &error) {
        setWritingFile(false);
        Log::line(QStringLiteral("Error writing to local file: ") + errorText(error));
        setNotice({EditorNotice::Kind::fileWriteFailed, errorText(error)});
    }
    saveNow();
}

void EditorViewModel::stopTrackingFile()
{
    if (!m_note || !m_trackedFile)
        return;
    m_debounce.stop();
    Note copy = *m_note;
    copy.bookmarkData.reset();
    m_diskTextAwaitingChoice.reset();
    closeTrackedFile();
    setNote(copy);
    setNotice({});
    // No longer tracked: the store keeps the editor's text as the note's.
    saveNow();
}

void EditorViewModel::runNoticeAction(EditorNotice::Action action)
{
    switch (action) {
    case EditorNotice::Action::reloadFile:
        reloadFromDisk();
        break;
    case EditorNotice::Action::keepEditorText:
        keepEditorText();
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

void EditorViewModel::setFileReloadDelay(int milliseconds)
{
    m_fileReloadDelay = milliseconds;
    if (m_trackedFile)
        m_trackedFile->setReloadDelay(milliseconds);
}

bool EditorViewModel::hasPendingFileReload() const
{
    return m_trackedFile && m_trackedFile->hasPendingReload();
}

void EditorViewModel::flushPendingFileReload()
{
    if (m_trackedFile)
        m_trackedFile->flushPendingReload();
}

// --- Images and formatting ---------------------------------------------------

std::optional<QString> EditorViewModel::saveImageAttachment(const QByteArray &data,
                                                            const QString &filename)
{
    if (!m_note || !m_attachmentRepository)
        return std::nullopt;
    const std::optional<QString> mimeType = ImageFileType::sniffMIMEType(data);
    if (!mimeType) {
        setNotice({EditorNotice::Kind::imageNotSupported, filename});
        return std::nullopt;
    }
    try {
        const Attachment attachment =
            m_attachmentRepository->insert(m_note->id, filename, *mimeType, data);
        return QStringLiteral("![image](attachment://") +
            attachment.id.toString(QUuid::WithoutBraces).toUpper() + u')';
    } catch (const std::exception &error) {
        Log::line(QStringLiteral("Error saving image attachment: ") + errorText(error));
        setNotice({EditorNotice::Kind::imageSaveFailed, errorText(error)});
        return std::nullopt;
    }
}

void EditorViewModel::insertImage()
{
    if (!m_imageFileChooser)
        return;
    const std::optional<QString> path = m_imageFileChooser->chooseImageFile(
        AppLanguage::pick(QStringLiteral("Wybierz obraz do wstawienia"),
                          QStringLiteral("Choose an image to insert")));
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
    if (EditorTextView *view = activeTextView())
        view->insertBlock(*markdown);
    else
        appendToContent(*markdown);
}

void EditorViewModel::applyFormatting(const FormattingAction &action)
{
    EditorTextView *view = activeTextView();
    if (!view) {
        appendFormatting(action);
        return;
    }
    view->focusTextView();
    using Kind = FormattingAction::Kind;
    switch (action.kind) {
    case Kind::heading:
        view->setHeading(action.level);
        break;
    case Kind::bold:
        view->wrapSelection(QStringLiteral("**"), QStringLiteral("**"),
                            QStringLiteral("bold text"));
        break;
    case Kind::italic:
        view->wrapSelection(QStringLiteral("*"), QStringLiteral("*"),
                            QStringLiteral("italic text"));
        break;
    case Kind::strikethrough:
        view->wrapSelection(QStringLiteral("~~"), QStringLiteral("~~"),
                            QStringLiteral("strikethrough"));
        break;
    case Kind::inlineCode:
        view->wrapSelection(QStringLiteral("`"), QStringLiteral("`"), QStringLiteral("code"));
        break;
    case Kind::codeBlock:
        view->insertBlock(QString::fromLatin1(FormattingSamples::codeBlock));
        break;
    case Kind::link:
        view->insertLink();
        break;
    case Kind::image:
        insertImage();
        break;
    case Kind::taskList:
        view->toggleLinePrefix(QStringLiteral("- [ ] "));
        break;
    case Kind::bulletList:
        view->toggleLinePrefix(QStringLiteral("- "));
        break;
    case Kind::numberedList:
        view->toggleLinePrefix(QStringLiteral("1. "));
        break;
    case Kind::blockquote:
        view->toggleLinePrefix(QStringLiteral("> "));
        break;
    case Kind::horizontalRule:
        view->insertBlock(QStringLiteral("---"));
        break;
    case Kind::table:
        view->insertBlock(QString::fromLatin1(FormattingSamples::table));
        break;
    }
}

void EditorViewModel::appendFormatting(const FormattingAction &action)
{
    using Kind = FormattingAction::Kind;
    QString sample;
    switch (action.kind) {
    case Kind::heading:
        sample = u'\n' + QString(std::clamp(action.level, 1, 6), u'#') + u' ';
        break;
    case Kind::bold:
        sample = QStringLiteral("**bold text**");
        break;
    case Kind::italic:
        sample = QStringLiteral("*italic text*");
        break;
    case Kind::strikethrough:
        sample = QStringLiteral("~~strikethrough~~");
        break;
    case Kind::inlineCode:
        sample = QStringLiteral("`code`");
        break;
    case Kind::codeBlock:
        appendToContent(QString::fromLatin1(FormattingSamples::codeBlock));
        return;
    case Kind::link:
        sample = QStringLiteral("[link text](url)");
        break;
    case Kind::image:
        insertImage();
        return;
    case Kind::taskList:
        sample = QStringLiteral("\n- [ ] ");
        break;
    case Kind::bulletList:
        sample = QStringLiteral("\n- ");
        break;
    case Kind::numberedList:
        sample = QStringLiteral("\n1. ");
        break;
    case Kind::blockquote:
        sample = QStringLiteral("\n> ");
        break;
    case Kind::horizontalRule:
        appendToContent(QStringLiteral("---"));
        return;
    case Kind::table:
        appendToContent(QString::fromLatin1(FormattingSamples::table));
        return;
    }
    contentDidChange(m_content + sample);
}

void EditorViewModel::appendToContent(const QString &text)
{
    QString lead;
    if (!m_content.isEmpty() && !m_content.endsWith(u'\n'))
        lead = QStringLiteral("\n");
    contentDidChange(m_content + lead + text + u'\n');
}
