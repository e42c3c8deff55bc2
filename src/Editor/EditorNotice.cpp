#include "Editor/EditorNotice.h"

#include "Base/AppLanguage.h"

QString EditorNotice::text() const
{
    switch (kind) {
    case Kind::none:
        return QString();
    case Kind::saveFailed:
        return AppLanguage::pick(
            QStringLiteral("Nie udało się zapisać notatki (%1). Tekst pozostaje w edytorze.")
                .arg(detail),
            QStringLiteral("The note could not be saved (%1). The text stays in the editor.")
                .arg(detail));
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
            QStringLiteral("Nie udało się zapisać pliku (%1). Tekst pozostaje w edytorze.")
                .arg(detail),
            QStringLiteral("The file could not be written (%1). The text stays in the editor.")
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
            QStringLiteral("Plik %1 został usunięty lub przeniesiony. Następny zapis utworzy go "
                           "ponownie.")
                .arg(detail),
            QStringLiteral("The file %1 was deleted or moved. The next save creates it again.")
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
        return AppLanguage::pick(QStringLiteral("Nie udało się zapisać obrazu (%1).").arg(detail),
                                 QStringLiteral("The image could not be saved (%1).").arg(detail));
    }
    return QString();
}
