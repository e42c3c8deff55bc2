#pragma once

#include "Editor/Text/TextEditPlan.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>

class AppNotifications;
class AppState;
class EditorHeaderView;
class EditorViewModel;
class ImageFileDialog;
class MarkdownTextView;
class QSplitter;
class QTimer;
class QStackedWidget;
class QVBoxLayout;
class ReaderWindowController;
class ThemeManager;

// The editor screen, the main window's third column: a message while no
// note is open, otherwise the header above the source editor, the preview
// or both side by side (by the editor mode), and the assistant's panel to
// the right while it is shown. It shows the editor model it is given (which
// must outlive it) and answers the menus' formatting, reader and e-mail
// commands.
class EditorView : public QWidget
{
    Q_OBJECT
public:
    // Hands a subject and an HTML page to the desktop's mail program and
    // calls done once it is known whether the program took them: with an
    // empty text when it did, else with what the user is told.
    using MailProgram = std::function<void(const QString &subject, const QString &html,
                                           std::function<void(const QString &failure)> done)>;
    // How long the window shows that the mail program is being opened
    // before it stops waiting (a mail program may keep its launcher
    // running until it is closed); a later failure is still told.
    static constexpr int emailBusyMilliseconds = 10000;

    EditorView(EditorViewModel &model, AppState &appState, AppNotifications &notifications,
               ThemeManager &themes, ReaderWindowController &reader, QWidget *parent = nullptr);
    ~EditorView() override;

    static constexpr int assistantMinimumWidth = 280;
    // The narrowest the panel gets, on a screen too small for it and a
    // readable note side by side.
    static constexpr int assistantFloorWidth = 200;
    static constexpr int assistantIdealWidth = 340;
    static constexpr int assistantMaximumWidth = 450;

    void setMailProgram(MailProgram program) { m_mailProgram = std::move(program); }
    // The assistant's panel, shown to the right while the assistant is
    // visible; the view takes it over.
    void setAssistantPanel(QWidget *panel);

    void openReaderMode();
    void sendAsEmail();
    // Gives the keys to the open note, as one just made is written at once:
    // its source text (split mode: the source pane) with the caret at the
    // end of the first line. Preview-only mode, which has no text to type
    // into, changes to the source editor first.
    void focusNoteText();
    // Makes the note's views for the current mode while no note is open,
    // their web page included, so that opening the first note only fills
    // them (as switching between notes does) instead of holding the window
    // while they are made. For a moment when the window waits for the user;
    // does nothing once a note is open or the views exist.
    void prepareNoteViews();

protected:
    void changeEvent(QEvent *event) override;

private:
    void showNoteOrEmptyState();
    void showContentForMode();
    void makeContentForMode();
    void showAssistantPanel();
    void showEmailFailure(const QString &failure);
    void setEmailBusy(bool busy);
    // Where the note's keys go: the source text, or the preview alone.
    QWidget *noteFocusTarget() const;
    // Whether the window's keys go to the note's views, or to nothing.
    bool noteHasKeys() const;
    // The note's source view, alone or in the split, if the mode has one.
    MarkdownTextView *textView() const;
    // Notes where the caret and selection of the source view about to go
    // are, for the next source view of the same note.
    void keepSelection();
    void retranslate();
    QWidget *makeEmptyState();

    AppState &m_appState;
    AppNotifications &m_notifications;
    ThemeManager &m_themes;
    ReaderWindowController &m_reader;
    EditorViewModel &m_model;
    MailProgram m_mailProgram;
    // Set while the mail program is being opened: the window shows it is
    // busy, and a second request meanwhile is not started.
    bool m_emailBusy = false;
    QTimer *m_emailBusyLimit = nullptr;

    QStackedWidget *m_pages;
    std::unique_ptr<ImageFileDialog> m_imageChooser;
    QWidget *m_emptyState;
    class QLabel *m_emptyTitle;
    class QLabel *m_emptyHint;
    QSplitter *m_editorPage;
    EditorHeaderView *m_header;
    QVBoxLayout *m_contentLayout;
    QPointer<QWidget> m_content;
    TextRange m_keptSelection;
    QUuid m_keptSelectionNote;
    QPointer<QWidget> m_assistantPanel;
};
