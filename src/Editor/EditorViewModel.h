#pragma once

#include "Editor/EditorNotice.h"
#include "Editor/EditorPreview.h"
#include "Editor/Files/TrackedFileEditor.h"
#include "Editor/Files/TrackedFileSession.h"
#include "Editor/NoteSaver.h"
#include "Editor/Text/FormattingAction.h"
#include "Preview/ScrollSource.h"
#include "Rendering/Theme.h"
#include "Store/Model/Note.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class AppNotifications;
class DocumentText;
class EditorTextView;
class ImageFileChooser;
class Settings;
class SqliteConnection;
class ThemeManager;

// The editing state of the one note the editor shows: the note, its
// Markdown text, the shared scroll position of split mode, the pending save
// and, for a note that tracks a file on disk, that file. The rendered
// preview is EditorPreview's and the save step NoteSaver's; this model says
// when each runs. Main thread only; every property tells its observers only
// when its value really changed.
//
// The road of an edit: the text view calls textViewDidChange() with its
// text as read from its document, which the model reads only when it needs
// it (a copy per keystroke of a long note would cost more than the
// keystroke); the model
// marks the text modified and (re)starts a pause of 150 ms; when the pause
// ends without a further edit it takes the text as it stands, renders the
// preview (on a thread of its own) and saves: it writes the text through to
// a tracked file, then a thread of the store's re-derives title, word
// count and tags and stores the note, and once it has, the model takes the
// stored note and posts noteDidUpdate. Only a note's newest text is
// written; a save the store refuses stays unstored, is shown as such and
// is tried again until the store takes it. Loading another note, clearing
// and quitting save a pending edit first and go on at once, without
// waiting for the store: a note opened again meanwhile shows its newest
// text and whether it is stored, so no typing is lost, even when the text
// view is gone by then.
//
// A tracked note (one with a source file path and a bookmark) shows the
// file's text and is stored with an empty content; its file is written only
// after it was read, and changes made by other programs come back into the
// editor unless they would overwrite unsaved edits: then the notice asks
// (TrackedFileSession decides; this model shows, saves and stores).
// Whenever the file does not take the editor's text (a failed write, a
// choice left open, a file moved, deleted or replaced), the store keeps
// that text as the note's content until the file has it, and opening the
// note again shows it with the choice to write it or take the file's.
class EditorViewModel : public QObject, private TrackedFileEditor
{
    Q_OBJECT
    Q_PROPERTY(bool hasNote READ hasNote NOTIFY noteChanged)
    Q_PROPERTY(QString content READ content NOTIFY contentChanged)
    Q_PROPERTY(QString htmlPreview READ htmlPreview NOTIFY htmlPreviewChanged)
    Q_PROPERTY(QString htmlBody READ htmlBody NOTIFY htmlBodyChanged)
    Q_PROPERTY(bool isModified READ isModified NOTIFY isModifiedChanged)
    Q_PROPERTY(
        double scrollPercent READ scrollPercent WRITE setScrollPercent NOTIFY scrollPercentChanged)
    Q_PROPERTY(int selectionStart READ selectionStart NOTIFY selectionChanged)
    Q_PROPERTY(int selectionLength READ selectionLength NOTIFY selectionChanged)
    Q_PROPERTY(QString noticeText READ noticeText NOTIFY noticeChanged)

public:
    using Clock = std::function<QDateTime()>;

    // The fixed pause between the last edit and the render and save.
    static constexpr int debounceMilliseconds = 150;

    // The note and its images are stored through `store`.
    EditorViewModel(ThemeManager &themes, Settings &settings, AppNotifications &notifications,
                    SqliteConnection &store, QObject *parent = nullptr);
    ~EditorViewModel() override;

    // --- State ---------------------------------------------------------

    // The note as last loaded or saved (for a tracked note, with the empty
    // stored content).
    const std::optional<Note> &note() const override { return m_note; }
    bool hasNote() const { return m_note.has_value(); }
    // The editor text; the text view shows it. While the model follows a
    // text view's text, this takes the text as it stands now.
    const QString &content() const;
    // Whether the model's text is that text view's own text, followed as it
    // changes (nothing to hand back to the view).
    bool contentFollows(const DocumentText &viewText) const
    {
        return m_viewText && m_viewText.get() == &viewText;
    }
    // The full preview page and the rendered body alone.
    const QString &htmlPreview() const { return m_preview.page(); }
    const QString &htmlBody() const { return m_preview.body(); }
    // The body as UTF-8 when it was made off the window's thread, else empty.
    const QByteArray &htmlBodyUtf8() const { return m_preview.bodyUtf8(); }
    // True from the first edit after a load until the next load or clear.
    bool isModified() const { return m_isModified; }

    // The shared scroll position of split mode (0 to 1) and the side that
    // moved it last.
    double scrollPercent() const { return m_scrollPercent; }
    void setScrollPercent(double percent);
    ScrollSource scrollSource() const { return m_scrollSource; }
    // What the panes report when the user scrolls them: the fraction
    // (limited to 0 to 1) and the side, both stored before either signal.
    void reportEditorScroll(double fraction);
    void reportPreviewScroll(double fraction);

    // The text view's selection, as it reports it (UTF-16 units).
    int selectionStart() const { return m_selectionStart; }
    int selectionLength() const { return m_selectionLength; }
    void setSelection(int start, int length);
    // The selected part of the content; empty for an empty selection or one
    // that does not fit the text.
    QString selectedText() const;

    // The theme the source editor draws with: the current theme with the
    // editor's font size (by interface size, at least 10) and line spacing
    // from the settings. editorThemeChanged() follows the theme and the
    // three settings.
    Theme editorTheme() const;

    // The text view the formatting commands act on; held weakly (forgotten
    // when it is destroyed).
    EditorTextView *activeTextView() const;
    void setActiveTextView(EditorTextView *view);

    // What the editor shows above the text, if anything.
    const EditorNotice &notice() const override { return m_notice; }
    QString noticeText() const { return m_notice.text(); }
    void dismissNotice();

    // --- Life cycle -----------------------------------------------------

    // Saves a pending edit of the current note, closes its file, then
    // shows the given note (reading its file when it tracks one) and
    // renders it at once. A save of the note the store has not taken yet
    // gives its text, and the notice tells when the store refused it.
    void load(const Note &note);
    // Takes a newer stored state of the open note (pinned, archived, title
    // after a save...) without touching the text being edited. Nothing when
    // the note is not the open one.
    void adoptStoredNote(const Note &note);
    // Saves a pending edit, closes the file and empties the editor.
    void clear();
    // Every edit: stores the text, marks it modified and restarts the
    // pause before the render and save.
    void contentDidChange(const QString &text);
    // An edit made in a text view, with the view's text: the same as
    // contentDidChange(), except that the model follows that text as the
    // view goes on changing it and reads it only when it needs it: the
    // whole of it for content(), the selection or the length alone where
    // that is enough.
    void textViewDidChange(std::shared_ptr<const DocumentText> viewText);
    // Leaving the note or the program (another note opened, clearing,
    // quitting, the editor's end): saves an edit still inside its pause
    // now instead of after it. It never waits for the store.
    void saveBeforeLeaving();
    bool hasPendingEdit() const override { return m_debounce.isActive(); }
    // Whether some typing is not in the store yet: a pause still running,
    // a save on its way, or one the store refused.
    bool hasUnstoredText() const { return hasPendingEdit() || m_saver.hasUnstored(); }
    // The program ends without its event loop: the edit inside its pause
    // is saved, the writer makes its last attempt at every save and ends.
    void finishStoring()
    {
        saveBeforeLeaving();
        m_saver.finishWrites();
    }
    // The loaded note with the editor's text as its content.
    std::optional<Note> currentNote() const;
    // The title the note has once its text is saved: the stored title
    // until the text is edited. Empty without a note.
    QString currentTitle() const;
    // The pause, for tests; 150 ms otherwise.
    void setDebounceInterval(int milliseconds) { m_debounce.setInterval(milliseconds); }
    // Where save dates come from; the system clock unless a test sets one.
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // --- Preview --------------------------------------------------------

    // Renders the content into htmlBody and the full page into htmlPreview,
    // at once (after a pause in typing this happens off this thread).
    void renderPreview();

    // --- Tracked file ---------------------------------------------------

    // While the notice says the file changed on disk: take the file's text
    // into the editor (the edits are dropped). Keeping the editor's text
    // instead is one of the notice's actions.
    void reloadFromDisk();
    // After a failed write: write the editor's text to the file again.
    void retryFileWrite();
    // While the file is missing or replaced: write the editor's text at
    // the file's path again, or stop tracking the file (the note keeps the
    // text; the file is left as it is).
    void saveFileAgain();
    void stopTrackingFile();
    // Carries out one of the notice's actions.
    void runNoticeAction(EditorNotice::Action action);

    // --- Parts -----------------------------------------------------------

    // What the model runs, for whoever needs more than the model says: the
    // saves on their way to the store and those it refused (with the
    // writer), the rendered preview with the note's stored images, and the
    // open note's file.
    NoteSaver &saver() { return m_saver; }
    const NoteSaver &saver() const { return m_saver; }
    EditorPreview &preview() { return m_preview; }
    TrackedFileSession &fileSession() { return m_fileSession; }

    // --- Images and formatting ------------------------------------------

    // Stores image bytes as an attachment of the loaded note and returns the
    // Markdown that shows it, or nothing (no note, not an image, store
    // failure: the notice says which).
    std::optional<QString> saveImageAttachment(const QByteArray &data, const QString &filename);
    // Asks for an image file and inserts it at the cursor (or at the end).
    void insertImage();
    void setImageFileChooser(ImageFileChooser *chooser) { m_imageFileChooser = chooser; }
    // Carries the action out on the text view, or appends a sample of it
    // when there is none.
    void applyFormatting(const FormattingAction &action);
    void appendFormatting(const FormattingAction &action);
    // Appends the text on a line of its own; an edit like any other.
    void appendToContent(const QString &text);
    // Whether pasted or dropped text may replace that range of the content
    // (UTF-16 units): not when it would make the note larger than a note
    // may be (5 MB of UTF-8), unless it makes it smaller; the notice then
    // says why nothing was inserted.
    bool admitsInsertion(qsizetype start, qsizetype length, const QString &text);

signals:
    void noteChanged();
    void contentChanged();
    void htmlPreviewChanged();
    void htmlBodyChanged();
    void isModifiedChanged();
    void scrollPercentChanged();
    void scrollSourceChanged();
    void selectionChanged();
    void editorThemeChanged();
    void activeTextViewChanged();
    // The tracked file was read again after an event (changed or not).
    void fileChecked();
    void noticeChanged();
    // hasUnstoredText(), or the saver's notesNotStored() or anyFailure(), changed.
    void storeStateChanged();

private:
    // Stores the text off this thread; the saver tells how it went.
    void save(NoteSaver::Source source);
    void onStored(const Note &note, bool newest, bool announce);
    void onNotStored(const QUuid &id, const NoteSaver::Failure &failure);
    void onNoteGone(const QUuid &id, const QString &error);
    void onStoreStateChanged();

    // TrackedFileEditor
    const QString &editorText() const override { return content(); }
    void showText(const QString &text) override { setContent(text); }
    void showNotice(EditorNotice notice) override { setNotice(std::move(notice)); }
    void storeAsIs(const Note &note) override;
    void takeFileText(const QString &text) override;
    void saveAfterChoice() override;
    void saveAfterPause() override;

    void setNote(const std::optional<Note> &note);
    void setContent(const QString &content);
    // The length of the text as it stands, and a part of it, read where it
    // is without taking the whole.
    qsizetype textLength() const;
    QString textPart(qsizetype start, qsizetype length) const;
    void setModified(bool modified);
    // Shows the notice; none shows why the store has not taken the open
    // note's text, when it refused it.
    void setNotice(EditorNotice notice);
    void reportScroll(double fraction, ScrollSource source);
    void onThemeInputsChanged();

    ThemeManager &m_themes;
    Settings &m_settings;
    AppNotifications &m_notifications;

    std::optional<Note> m_note;
    // The text as last set or taken. While the model follows a text view's
    // own text (m_viewText), the view's text is the newer one unless it was
    // taken since the view last changed it.
    mutable QString m_content;
    std::shared_ptr<const DocumentText> m_viewText;
    mutable bool m_viewTextTaken = false;
    bool m_isModified = false;
    double m_scrollPercent = 0.0;
    ScrollSource m_scrollSource = ScrollSource::none;
    int m_selectionStart = 0;
    int m_selectionLength = 0;
    EditorTextView *m_activeTextView = nullptr;
    QPointer<QObject> m_activeTextViewObject;
    SqliteConnection &m_store;
    QTimer m_debounce;
    EditorNotice m_notice;
    TrackedFileSession m_fileSession;
    NoteSaver m_saver;
    // The notes told as not stored, last time it was told.
    QList<QUuid> m_toldNotStored;
    EditorPreview m_preview;
    ImageFileChooser *m_imageFileChooser = nullptr;
    Clock m_clock;
    Theme m_lastEditorTheme;
};
