#include "Editor/Files/TrackedFileSession.h"

#include "Base/AppError.h"
#include "Base/Log.h"
#include "Editor/Files/TrackedFile.h"
#include "Store/Bookmarks/BookmarkManager.h"
#include "Store/Model/Note.h"
#include "Store/Text/NoteText.h"

#include <exception>

TrackedFileSession::TrackedFileSession(TrackedFileEditor &editor, QObject *parent)
    : QObject(parent)
    , m_editor(editor)
{
}

TrackedFileSession::~TrackedFileSession() = default;

QString TrackedFileSession::path() const
{
    return m_file ? m_file->path() : QString();
}

bool TrackedFileSession::isWatching() const
{
    return m_file && m_file->isWatching();
}

void TrackedFileSession::open(const Note &note)
{
    try {
        BookmarkAccess access = BookmarkManager::resolve(*note.bookmarkData);
        // The file as this program last read or wrote it (a stale bookmark
        // records another inode, and so differs too).
        const FileFingerprint synced = BookmarkManager::recordedFingerprint(*note.bookmarkData);
        auto file = std::make_unique<TrackedFile>(std::move(access));
        if (m_reloadDelay >= 0)
            file->setReloadDelay(m_reloadDelay);

        const QString text = file->read();
        connect(file.get(), &TrackedFile::diskTextChanged, this,
                &TrackedFileSession::onDiskTextChanged);
        connect(file.get(), &TrackedFile::presenceChanged, this,
                &TrackedFileSession::onPresenceChanged);
        connect(file.get(), &TrackedFile::checked, this, &TrackedFileSession::checked);
        file->startWatching();
        const bool changedMeanwhile =
            file->syncedFingerprint() != synced || m_notesLeftWithDiskChange.contains(note.id);
        m_notesLeftWithDiskChange.remove(note.id);
        m_file = std::move(file);
        m_noteID = note.id;
        m_editor.showText(text);
        showTextTheFileLacks(note, changedMeanwhile);
    } catch (const std::exception &error) {
        // The file stays closed: it is shown from the store and never
        // written, so a file we could not read is not replaced.
        Log::line(QStringLiteral("Error loading local file: ") + AppError::messageOf(error));
        m_editor.showText(note.content);
        m_editor.showNotice({EditorNotice::Kind::fileNotLoaded, AppError::messageOf(error)});
    }
}

void TrackedFileSession::showTextTheFileLacks(const Note &note, bool changedMeanwhile)
{
    const QString fileText = m_editor.editorText();
    const bool hasTypedText = !note.content.isEmpty() && note.content != fileText;
    Note copy = note;
    if (hasTypedText) {
        // The store kept typing the file never took: it is what the user
        // last saw, so it is shown, and the file's text waits for a choice.
        // Whether another program wrote the file since this one last did
        // decides which choice: the note's bookmark recorded the file as
        // it was then, and stays so until the choice is made.
        m_editor.showText(note.content);
        m_diskTextAwaitingChoice = fileText;
        m_editor.showNotice({changedMeanwhile ? EditorNotice::Kind::fileChangedOnDisk
                                              : EditorNotice::Kind::unsavedFileText,
                             m_file->path()});
    } else if (changedMeanwhile) {
        // The text shown is the file's as it is now: remember the file so,
        // as the one the note is in step with (and, after another program
        // replaced it, so the bookmark keeps finding it).
        copy.bookmarkData = m_file->syncedBookmarkData();
        copy.sourceFilePath = m_file->path();
    }

    // The stored note was counted when the file was last saved here (or
    // never, when it was just opened): count what is shown now. A stored
    // copy the file already holds is no longer needed.
    copy.wordCount = NoteText::wordCount(m_editor.editorText());
    if (!note.content.isEmpty() && !hasTypedText)
        copy.content = QString();
    if (!(copy == note))
        m_editor.storeAsIs(copy);
}

void TrackedFileSession::close()
{
    if (!m_file)
        return;
    if (m_diskTextAwaitingChoice && m_editor.notice().kind == EditorNotice::Kind::fileChangedOnDisk)
        m_notesLeftWithDiskChange.insert(m_noteID);
    m_file.reset();
    m_diskTextAwaitingChoice.reset();
}

void TrackedFileSession::recordSync(Note &note) const
{
    if (m_file)
        note.bookmarkData = m_file->syncedBookmarkData();
}

void TrackedFileSession::stopTracking()
{
    m_diskTextAwaitingChoice.reset();
    close();
}

bool TrackedFileSession::writeThrough(const QString &text)
{
    // While the user has not chosen between the editor's text and a newer
    // text on disk, or what to do about a file that went missing or was
    // replaced, the file is left as it is.
    if (!m_file || m_diskTextAwaitingChoice || m_file->presence() != TrackedFile::Presence::present)
        return false;
    try {
        QString diskText;
        const TrackedFile::WriteResult result = m_file->write(text, &diskText);
        switch (result) {
        case TrackedFile::WriteResult::saved:
            if (m_editor.notice().kind == EditorNotice::Kind::fileWriteFailed)
                m_editor.showNotice({});
            return true;
        case TrackedFile::WriteResult::changedOnDisk:
            m_diskTextAwaitingChoice = diskText;
            m_editor.showNotice({EditorNotice::Kind::fileChangedOnDisk, m_file->path()});
            return false;
        case TrackedFile::WriteResult::notPresent:
            return false; // the presence change put up the notice
        }
    } catch (const std::exception &error) {
        reportWriteError(AppError::messageOf(error));
    }
    return false;
}

void TrackedFileSession::reportWriteError(const QString &message)
{
    Log::line(QStringLiteral("Error writing to local file: ") + message);
    m_editor.showNotice({EditorNotice::Kind::fileWriteFailed, message});
}

void TrackedFileSession::onDiskTextChanged(const QString &text)
{
    if (!m_file)
        return;
    const QString &editorText = m_editor.editorText();
    if (editorText == m_file->syncedText() && !m_editor.hasPendingEdit()) {
        m_file->acceptDiskText(text);
        m_diskTextAwaitingChoice.reset();
        m_editor.takeFileText(text);
        return;
    }
    if (editorText == text) {
        // Both sides hold the same text: nothing to choose.
        m_file->acceptDiskText(text);
        m_diskTextAwaitingChoice.reset();
        if (m_editor.notice().kind == EditorNotice::Kind::fileChangedOnDisk)
            m_editor.showNotice({});
        return;
    }
    // Unsaved edits and a different text on disk: keep both, and ask.
    m_diskTextAwaitingChoice = text;
    m_editor.showNotice({EditorNotice::Kind::fileChangedOnDisk, m_file->path()});
}

void TrackedFileSession::onPresenceChanged()
{
    if (!m_file)
        return;
    const QString path = m_file->path();
    switch (m_file->presence()) {
    case TrackedFile::Presence::missing:
        Log::line(QStringLiteral("[EditorViewModel] Local file was deleted/moved: ") + path);
        m_editor.showNotice({EditorNotice::Kind::fileMissing, path});
        break;
    case TrackedFile::Presence::replaced:
        Log::line(QStringLiteral("[EditorViewModel] Local file was replaced: ") + path);
        m_editor.showNotice({EditorNotice::Kind::fileReplaced, path});
        break;
    case TrackedFile::Presence::notText:
        m_editor.showNotice({EditorNotice::Kind::fileNotTextOnDisk, path});
        break;
    case TrackedFile::Presence::tooLarge:
        m_editor.showNotice({EditorNotice::Kind::fileTooLargeOnDisk, path});
        break;
    case TrackedFile::Presence::present:
        // A file the note can show is back at the path (the file's text, if
        // it differs, follows as a change on disk).
        if (EditorNotice::isAboutFilePresence(m_editor.notice().kind))
            m_editor.showNotice({});
        // Typing kept while the file was away goes to it with a save.
        if (!m_diskTextAwaitingChoice && m_editor.editorText() != m_file->syncedText() &&
            !m_editor.hasPendingEdit())
            m_editor.saveAfterPause();
        return;
    }
    // The notice says the text stays in the note: until the user chooses,
    // the store holds it, should the program end first.
    const std::optional<Note> &note = m_editor.note();
    if (note && note->content != m_editor.editorText()) {
        Note copy = *note;
        copy.content = m_editor.editorText();
        m_editor.storeAsIs(copy);
    }
}

void TrackedFileSession::reloadFromDisk()
{
    if (!m_file || !m_diskTextAwaitingChoice)
        return;
    const QString text = *m_diskTextAwaitingChoice;
    m_editor.showNotice({});
    m_file->acceptDiskText(text);
    m_diskTextAwaitingChoice.reset();
    m_editor.takeFileText(text);
}

void TrackedFileSession::keepEditorText()
{
    if (!m_file || !m_diskTextAwaitingChoice)
        return;
    // The file as it is now is the one the user chose to write over.
    m_file->acceptDiskText(*m_diskTextAwaitingChoice);
    m_diskTextAwaitingChoice.reset();
    m_editor.showNotice({});
    m_editor.saveAfterChoice();
}

void TrackedFileSession::retryWrite()
{
    if (!m_file)
        return;
    if (m_file->presence() != TrackedFile::Presence::present) {
        saveAgain();
        return;
    }
    if (m_diskTextAwaitingChoice) {
        keepEditorText();
        return;
    }
    if (m_editor.notice().kind == EditorNotice::Kind::fileWriteFailed)
        m_editor.showNotice({});
    m_editor.saveAfterChoice();
}

void TrackedFileSession::saveAgain()
{
    if (!m_file)
        return;
    try {
        m_file->writeAgain(m_editor.editorText());
        m_diskTextAwaitingChoice.reset();
        m_editor.showNotice({});
    } catch (const std::exception &error) {
        reportWriteError(AppError::messageOf(error));
    }
    m_editor.saveAfterChoice();
}

void TrackedFileSession::setReloadDelay(int milliseconds)
{
    m_reloadDelay = milliseconds;
    if (m_file)
        m_file->setReloadDelay(milliseconds);
}

bool TrackedFileSession::hasPendingReload() const
{
    return m_file && m_file->hasPendingReload();
}

void TrackedFileSession::flushPendingReload()
{
    if (m_file)
        m_file->flushPendingReload();
}
