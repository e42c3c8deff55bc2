/*
 * Turns an editor notice into the message it shows, the actions it offers and whether it may be
 * closed. text() builds the message in the interface language from one of three sources, depending
 * on the kind. These are detail (a file name or a failure reason), storeCause (formatted by
 * StoreFailureReason) and the text-file size limit. actions() chooses the buttons, and
 * actionLabel() names each one; the label depends on the notice's kind as well as on the action.
 * canBeDismissed() keeps open every notice that asks for a decision about the file or concerns the
 * store.
 */
#include "Editor/EditorNotice.h"

#include "Base/AppLanguage.h"
#include "Platform/FileSizeLimits.h"

QString EditorNotice::text() const
{
    // Kind::none yields an empty message. The return after the switch does the same for a value
    // outside the enum.
    switch (kind) {
    case Kind::none:
        return QString();
    // Only the store-failure kinds, this one and imageSaveFailed, read storeCause. Most of the
    // other kinds fill their message from detail instead.
    case Kind::saveFailed:
        return AppLanguage::pick(
            QStringLiteral("Nie udało się zapisać notatki (%1). Tekst pozostaje w edytorze i "
                           "zostanie zapisany, gdy tylko baza notatek go przyjmie.")
                .arg(StoreFailureReason::text(storeCause)),
            QStringLiteral("The note could not be saved (%1). The text stays in the editor and "
                           "is saved as soon as the notes store takes it.")
                .arg(StoreFailureReason::text(storeCause)));
    // This message takes neither detail nor storeCause; it is the same wherever the store went.
    case Kind::storeReplaced:
        return AppLanguage::pick(
            QStringLiteral("Baza notatek została usunięta lub zastąpiona przez inny program, "
                           "więc tekst nie został zapisany. Pozostaje w edytorze; skopiuj go w "
                           "bezpieczne miejsce."),
            QStringLiteral("The notes store was removed or replaced by another program, so the "
                           "text was not saved. It stays in the editor; copy it somewhere safe."));
    // Here detail fills the parentheses as the read failure's reason, not as a file name.
    case Kind::fileNotLoaded:
        return AppLanguage::pick(
            QStringLiteral("Nie udało się odczytać pliku (%1). Pokazano zapisaną kopię, a plik "
                           "nie będzie zmieniany.")
                .arg(detail),
            QStringLiteral("The file could not be read (%1). The stored copy is shown and the "
                           "file will not be changed.")
                .arg(detail));
    case Kind::fileWriteFailed:
        return AppLanguage::pick(
            QStringLiteral("Nie udało się zapisać pliku (%1). Tekst pozostaje w edytorze i w "
                           "notatce.")
                .arg(detail),
            QStringLiteral("The file could not be written (%1). The text stays in the editor and "
                           "in the note.")
                .arg(detail));
    case Kind::fileChangedOnDisk:
        return AppLanguage::pick(
            QStringLiteral("Plik %1 został zmieniony przez inny program, a w edytorze są "
                           "niezapisane zmiany. Wczytaj plik ponownie albo zachowaj tekst z "
                           "edytora.")
                .arg(detail),
            QStringLiteral("The file %1 was changed by another program while the editor has "
                           "unsaved changes. Reload the file, or keep the editor's text.")
                .arg(detail));
    case Kind::fileMissing:
        return AppLanguage::pick(
            QStringLiteral("Plik %1 został usunięty lub przeniesiony. Tekst pozostaje w "
                           "notatce; zapisz go ponownie w tym miejscu albo przestań śledzić "
                           "plik.")
                .arg(detail),
            QStringLiteral("The file %1 was moved or deleted. The text stays in the note; save "
                           "it again there, or stop tracking the file.")
                .arg(detail));
    case Kind::fileReplaced:
        return AppLanguage::pick(
            QStringLiteral("Plik %1 został zastąpiony innym plikiem lub dowiązaniem i nie "
                           "będzie przez nie zapisywany. Tekst pozostaje w notatce; zapisz go "
                           "ponownie w tym miejscu albo przestań śledzić plik.")
                .arg(detail),
            QStringLiteral("The file %1 was replaced by another file or a link and is not "
                           "written through it. The text stays in the note; save it again "
                           "there, or stop tracking the file.")
                .arg(detail));
    case Kind::fileNotTextOnDisk:
        return AppLanguage::pick(
            QStringLiteral("Plik %1 został zmieniony przez inny program i nie jest już tekstem "
                           "UTF-8, więc nie został wczytany. Tekst pozostaje w notatce; zapisz "
                           "go w pliku w miejsce jego nowej treści albo przestań śledzić plik.")
                .arg(detail),
            QStringLiteral("The file %1 was changed by another program and is no longer UTF-8 "
                           "text, so it was not read in. The text stays in the note; write it "
                           "to the file in place of its new content, or stop tracking the "
                           "file.")
                .arg(detail));
    // The two arg() calls fill the placeholders in turn: detail replaces %1, then the megabyte
    // limit replaces %2.
    case Kind::fileTooLargeOnDisk:
        return AppLanguage::pick(
            QStringLiteral("Plik %1 został zmieniony przez inny program i ma teraz ponad %2 MB, "
                           "więc nie został wczytany. Tekst pozostaje w notatce; zapisz go w "
                           "pliku w miejsce jego nowej treści albo przestań śledzić plik.")
                .arg(detail)
                .arg(FileSizeLimits::maxTextFileMegabytes),
            QStringLiteral("The file %1 was changed by another program and is now larger than "
                           "%2 MB, so it was not read in. The text stays in the note; write it "
                           "to the file in place of its new content, or stop tracking the "
                           "file.")
                .arg(detail)
                .arg(FileSizeLimits::maxTextFileMegabytes));
    case Kind::unsavedFileText:
        return AppLanguage::pick(
            QStringLiteral("Zmiany z edytora nie zostały jeszcze zapisane w pliku %1; notatka "
                           "je przechowała. Zapisz je w pliku albo wczytaj plik.")
                .arg(detail),
            QStringLiteral("The editor's changes have not been written to the file %1 yet; the "
                           "note kept them. Write them to the file, or reload the file.")
                .arg(detail));
    case Kind::imageNotSupported:
        return AppLanguage::pick(
            QStringLiteral("Plik %1 nie jest obrazem PNG, JPEG, GIF ani WebP i nie został "
                           "wstawiony.")
                .arg(detail),
            QStringLiteral("%1 is not a PNG, JPEG, GIF or WebP image and was not inserted.")
                .arg(detail));
    case Kind::imageUnreadable:
        return AppLanguage::pick(QStringLiteral("Nie udało się odczytać obrazu %1.").arg(detail),
                                 QStringLiteral("The image %1 could not be read.").arg(detail));
    case Kind::imageSaveFailed:
        return AppLanguage::pick(QStringLiteral("Nie udało się zapisać obrazu (%1).")
                                     .arg(StoreFailureReason::text(storeCause)),
                                 QStringLiteral("The image could not be saved (%1).")
                                     .arg(StoreFailureReason::text(storeCause)));
    // Only the size limit is filled in; no file or text is named.
    case Kind::insertionTooLarge:
        return AppLanguage::pick(
            QStringLiteral("Wklejony lub upuszczony tekst nie został wstawiony: notatka miałaby "
                           "ponad %1 MB.")
                .arg(FileSizeLimits::maxTextFileMegabytes),
            QStringLiteral("The pasted or dropped text was not inserted: the note would be "
                           "larger than %1 MB.")
                .arg(FileSizeLimits::maxTextFileMegabytes));
    }
    return QString();
}

// A file changed on disk, or text not yet written to the file, offers reload or keep. A failed
// write offers a retry, and the four file-presence kinds offer save again or stop tracking. Every
// other kind offers no action; saveFailed, for example, shows no button.
QList<EditorNotice::Action> EditorNotice::actions() const
{
    switch (kind) {
    case Kind::fileChangedOnDisk:
    case Kind::unsavedFileText:
        return {Action::reloadFile, Action::keepEditorText};
    case Kind::fileWriteFailed:
        return {Action::retryWrite};
    default:
        if (isAboutFilePresence(kind))
            return {Action::saveAgain, Action::stopTracking};
        return {};
    }
}

// These are the four kinds where the tracked file is gone, replaced, or no longer readable as text
// within the limit. They share the save-again and stop-tracking actions, and none of them can be
// dismissed.
bool EditorNotice::isAboutFilePresence(Kind kind)
{
    switch (kind) {
    case Kind::fileMissing:
    case Kind::fileReplaced:
    case Kind::fileNotTextOnDisk:
    case Kind::fileTooLargeOnDisk:
        return true;
    default:
        return false;
    }
}

bool EditorNotice::canBeDismissed() const
{
    // A notice that offers a choice about the file stays until the user makes that choice. The
    // same holds for any kind that isAboutTheStore reports as concerning the store.
    return kind != Kind::fileChangedOnDisk && kind != Kind::unsavedFileText &&
        !isAboutFilePresence(kind) && !isAboutTheStore(kind);
}

QString EditorNotice::actionLabel(Action action) const
{
    // Where the file's own text is not what the user weighs against the
    // editor's (the file kept none of it, or holds none a note can show),
    // the choice is simply to write the text to it.
    const bool writesToTheFile = kind == Kind::unsavedFileText || kind == Kind::fileNotTextOnDisk ||
        kind == Kind::fileTooLargeOnDisk;
    // For unsavedFileText, the keepEditorText button reads "Write to the file" rather than "Keep
    // the editor's text". The same applies to saveAgain on fileNotTextOnDisk or
    // fileTooLargeOnDisk. For fileChangedOnDisk and fileMissing, the regular labels below stay.
    if (writesToTheFile && (action == Action::keepEditorText || action == Action::saveAgain))
        return AppLanguage::pick(QStringLiteral("Zapisz w pliku"),
                                 QStringLiteral("Write to the file"));
    switch (action) {
    case Action::reloadFile:
        return AppLanguage::pick(QStringLiteral("Wczytaj plik"), QStringLiteral("Reload the file"));
    case Action::keepEditorText:
        return AppLanguage::pick(QStringLiteral("Zachowaj tekst z edytora"),
                                 QStringLiteral("Keep the editor's text"));
    case Action::retryWrite:
        return AppLanguage::pick(QStringLiteral("Spróbuj ponownie"), QStringLiteral("Try again"));
    case Action::saveAgain:
        return AppLanguage::pick(QStringLiteral("Zapisz ponownie w tym miejscu"),
                                 QStringLiteral("Save it again there"));
    case Action::stopTracking:
        return AppLanguage::pick(QStringLiteral("Przestań śledzić plik"),
                                 QStringLiteral("Stop tracking the file"));
    }
    // This is reached only for an action value outside the enum, and it gives an empty label.
    return QString();
}
