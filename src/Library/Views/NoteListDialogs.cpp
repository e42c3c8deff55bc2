/*
 * Puts the notes list's prompts up as modal Qt dialogs. Each one is built, run with exec() and
 * read back before it returns, so the caller waits for the answer. Every text is picked between
 * Polish and English by AppLanguage::pick at the moment of asking. Dialogs open over the parent
 * held in a QPointer, so once that parent is gone they open with none. The file choosers share one
 * Markdown filter and one prompt label added under the dialog's fields. The message boxes get an
 * object name and go through TitleRoom::widen before they show.
 */
#include "Library/Views/NoteListDialogs.h"

#include "Base/AppLanguage.h"
#include "Base/Views/FileManagerReveal.h"
#include "Base/Views/TitleRoom.h"
#include "Library/LocalFileOpening.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace {

QString untitled(const QString &title)
{
    // An empty title reads as the localized "Untitled" in every prompt that names a note; any
    // other title, blank characters included, is used as it is.
    return title.isEmpty()
        ? AppLanguage::pick(QStringLiteral("Bez tytułu"), QStringLiteral("Untitled"))
        : title;
}

} // namespace

NoteListDialogs::NoteListDialogs(QWidget *parent)
    : m_parent(parent)
{
}

bool NoteListDialogs::confirmDeletePermanently(const QString &noteTitle)
{
    // NoButton leaves the buttons to be added by hand below, each with its own text and role.
    QMessageBox box(QMessageBox::Warning,
                    AppLanguage::pick(QStringLiteral("Usunąć notatkę na stałe?"),
                                      QStringLiteral("Delete the note permanently?")),
                    AppLanguage::pick(QStringLiteral("„%1” zostanie usunięta wraz z obrazami. "
                                                     "Tego nie można cofnąć."),
                                      QStringLiteral("\"%1\" will be deleted with its images. "
                                                     "This cannot be undone."))
                        .arg(untitled(noteTitle)),
                    QMessageBox::NoButton, m_parent);
    // The returned pointer is the only way to tell this button apart from Cancel after exec().
    QPushButton *remove = box.addButton(
        AppLanguage::pick(QStringLiteral("Usuń na stałe"), QStringLiteral("Delete Permanently")),
        QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    // With Cancel as the default, pressing Enter on an untouched box does not delete.
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    // Escape or the window's close button leaves clickedButton different from remove, so both read
    // as no.
    return box.clickedButton() == remove;
}

NoteListPrompts::UpgradeChoice NoteListDialogs::chooseUpgradeText(const QString &noteTitle,
                                                                  const QString &fileName)
{
    // Three answers map onto UpgradeChoice; the file's name goes in as given, while the note's
    // title passes through untitled.
    QMessageBox box(
        QMessageBox::Question,
        AppLanguage::pick(QStringLiteral("Tekst notatki różni się od pliku"),
                          QStringLiteral("The note's text differs from the file")),
        AppLanguage::pick(QStringLiteral("Notatka „%1” została zaimportowana z pliku %2 i od tego "
                                         "czasu różni się od niego. Który tekst zachować? "
                                         "Drugi zostanie zastąpiony."),
                          QStringLiteral("The note \"%1\" was imported from %2 and now differs "
                                         "from it. Which text should be kept? The other one will "
                                         "be replaced."))
            .arg(untitled(noteTitle), fileName),
        QMessageBox::NoButton, m_parent);
    QPushButton *keep = box.addButton(AppLanguage::pick(QStringLiteral("Zachowaj tekst notatki"),
                                                        QStringLiteral("Keep the Note's Text")),
                                      QMessageBox::AcceptRole);
    // Using the file replaces the note's text, hence the destructive role; keeping the note's text
    // is the default button instead.
    QPushButton *file = box.addButton(
        AppLanguage::pick(QStringLiteral("Użyj pliku"), QStringLiteral("Use the File")),
        QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(keep);
    box.exec();
    if (box.clickedButton() == keep)
        return UpgradeChoice::keepNoteText;
    if (box.clickedButton() == file)
        return UpgradeChoice::useFile;
    // Anything other than the two named buttons, whether Cancel, Escape or a closed window, counts
    // as cancel.
    return UpgradeChoice::cancel;
}

namespace {

// The file types the open and import dialogs offer: those the Open dialog
// and an import take. Their patterns spell each letter in both cases, so
// the dialog shows the filter's name only.
void offerMarkdownFiles(QFileDialog &dialog)
{
    // The patterns are joined with spaces, the separator Qt's name-filter syntax expects inside
    // the parentheses.
    const QString patterns =
        LocalFileOpening::namePatterns(LocalFileOpening::Entry::openDialogOrFolder)
            .join(QLatin1Char(' '));
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // The Markdown filter comes first and is the one in use when the dialog opens; the second
    // entry lets any file be picked.
    dialog.setNameFilters({AppLanguage::pick(QStringLiteral("Pliki Markdown i tekstowe"),
                                             QStringLiteral("Markdown and text files")) +
                               QStringLiteral(" (") + patterns + QLatin1Char(')'),
                           AppLanguage::pick(QStringLiteral("Wszystkie pliki (*)"),
                                             QStringLiteral("All files (*)"))});
}

// A file dialog with a short title; the longer prompt is a line of text
// under Qt's own dialog's fields (a desktop's dialog shows the title only).
void setTitleAndPrompt(QFileDialog &dialog, const QString &title, const QString &prompt)
{
    dialog.setWindowTitle(title);
    // When the layout is not a QGridLayout there is no place for the label, and the prompt is
    // dropped without notice.
    auto *grid = qobject_cast<QGridLayout *>(dialog.layout());
    if (!grid)
        return;
    auto *label = new QLabel(prompt, &dialog);
    label->setObjectName(QStringLiteral("fileDialogPrompt"));
    // Plain text, so the prompt is never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // The label takes a new row under every existing one and spans all the columns (-1).
    grid->addWidget(label, grid->rowCount(), 0, 1, -1);
}

QString importTitle()
{
    return AppLanguage::pick(QStringLiteral("Importuj Markdown"),
                             QStringLiteral("Import Markdown"));
}

QString importMessage()
{
    return AppLanguage::pick(
        QStringLiteral("Wybierz pliki Markdown lub folder do importu.\nObrazy z plików zostaną "
                       "zaimportowane automatycznie."),
        QStringLiteral("Select Markdown files or a folder to import.\nImages referenced in files "
                       "will be imported automatically."));
}

} // namespace

QStringList NoteListDialogs::chooseFilesToOpen()
{
    // The dialog is a local: exec() runs it modally, and it is destroyed on return, after
    // selectedFiles has been read.
    QFileDialog dialog(m_parent);
    setTitleAndPrompt(
        dialog,
        AppLanguage::pick(QStringLiteral("Otwórz pliki Markdown"),
                          QStringLiteral("Open Markdown Files")),
        AppLanguage::pick(QStringLiteral("Wybierz pliki Markdown do otwarcia."),
                          QStringLiteral("Select Markdown files to open for editing.")));
    // ExistingFiles allows several files at once, each of which must already exist.
    dialog.setFileMode(QFileDialog::ExistingFiles);
    offerMarkdownFiles(dialog);
    dialog.setLabelText(QFileDialog::Accept,
                        AppLanguage::pick(QStringLiteral("Otwórz"), QStringLiteral("Open")));
    // A cancelled dialog gives an empty list, which the caller takes as nothing chosen.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QStringList NoteListDialogs::chooseImportFiles()
{
    QFileDialog dialog(m_parent);
    // Uses the same title and prompt as chooseImportFolder, so both import choosers read alike.
    setTitleAndPrompt(dialog, importTitle(), importMessage());
    dialog.setFileMode(QFileDialog::ExistingFiles);
    offerMarkdownFiles(dialog);
    dialog.setLabelText(QFileDialog::Accept,
                        AppLanguage::pick(QStringLiteral("Importuj"), QStringLiteral("Import")));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString NoteListDialogs::chooseImportFolder()
{
    QFileDialog dialog(m_parent);
    setTitleAndPrompt(dialog, importTitle(), importMessage());
    // Directory mode with ShowDirsOnly hides files, so only a folder can be accepted; no Markdown
    // filter is set here.
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept,
                        AppLanguage::pick(QStringLiteral("Importuj"), QStringLiteral("Import")));
    // Checking for an empty list keeps first() from being called on nothing; an empty QString
    // means no folder was chosen.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

void NoteListDialogs::showImportSummary(bool stopped, const QString &text)
{
    // The title stays short: the window manager adds the program's name.
    QMessageBox box(
        QMessageBox::Information,
        AppLanguage::pick(QStringLiteral("Import"), QStringLiteral("Import")),
        stopped ? AppLanguage::pick(QStringLiteral("Import przerwany"),
                                    QStringLiteral("Import Stopped"))
                : AppLanguage::pick(QStringLiteral("Import zakończony"),
                                    QStringLiteral("Import Complete")),
        QMessageBox::Ok, m_parent);
    // A fixed object name lets the box be found by name while it is open.
    box.setObjectName(QStringLiteral("importSummary"));
    // The caller's summary goes in the informative text, under the headline that says stopped or
    // complete.
    box.setInformativeText(text);
    TitleRoom::widen(box);
    box.exec();
}

void NoteListDialogs::showFilesNotOpened(const QString &text)
{
    // A warning box: some of the chosen files were not opened, and the caller's text says which
    // and why.
    QMessageBox box(QMessageBox::Warning,
                    AppLanguage::pick(QStringLiteral("Otwórz"), QStringLiteral("Open")),
                    AppLanguage::pick(QStringLiteral("Nie wszystkie pliki zostały otwarte"),
                                      QStringLiteral("Not every file was opened")),
                    QMessageBox::Ok, m_parent);
    box.setObjectName(QStringLiteral("filesNotOpened"));
    box.setInformativeText(text);
    TitleRoom::widen(box);
    box.exec();
}

void NoteListDialogs::showNoteNotCreated(const QString &cause)
{
    // The keys go to the list: once the message is closed, what the user
    // goes on typing for the new note cannot land in the note still open.
    if (m_parent)
        m_parent->setFocus(Qt::OtherFocusReason);
    QMessageBox box(QMessageBox::Warning,
                    AppLanguage::pick(QStringLiteral("Nowa notatka"), QStringLiteral("New Note")),
                    AppLanguage::pick(QStringLiteral("Nie udało się utworzyć notatki."),
                                      QStringLiteral("The note could not be created.")),
                    QMessageBox::Ok, m_parent);
    box.setObjectName(QStringLiteral("noteNotCreated"));
    box.setTextFormat(Qt::PlainText);
    // The cause is put in with arg(), so a % sequence inside it is not expanded again.
    box.setInformativeText(
        AppLanguage::pick(QStringLiteral("Baza notatek jej nie przyjęła (%1). Spróbuj ponownie "
                                         "za chwilę."),
                          QStringLiteral("The notes store did not take it (%1). Try again in a "
                                         "moment."))
            .arg(cause));
    TitleRoom::widen(box);
    box.exec();
}

void NoteListDialogs::showChangeRefused(const QString &cause)
{
    // Shown when a change to an existing note is refused; unlike showNoteNotCreated, focus is left
    // where it is.
    QMessageBox box(QMessageBox::Warning,
                    AppLanguage::pick(QStringLiteral("Notatki"), QStringLiteral("Notes")),
                    AppLanguage::pick(QStringLiteral("Nie udało się zmienić notatki."),
                                      QStringLiteral("The note could not be changed.")),
                    QMessageBox::Ok, m_parent);
    box.setObjectName(QStringLiteral("changeRefused"));
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(
        AppLanguage::pick(QStringLiteral("Baza notatek nie przyjęła zmiany (%1). Notatka "
                                         "pozostaje bez zmian; spróbuj ponownie za chwilę."),
                          QStringLiteral("The notes store did not take the change (%1). The "
                                         "note stays as it was; try again in a moment."))
            .arg(cause));
    TitleRoom::widen(box);
    box.exec();
}

void NoteListDialogs::revealInFileManager(const QString &path)
{
    // Passes the path and the current parent, which is null once that parent has gone, to
    // FileManagerReveal.
    FileManagerReveal::reveal(path, m_parent);
}
