/*
 * Gives each note action's label from AppLanguage::pick, with the Polish wording first and the
 * English second, built afresh on every call.
 */
#include "Base/NoteActionLabels.h"

#include "Base/AppLanguage.h"

namespace NoteActionLabels {

QString pin()
{
    return AppLanguage::pick(QStringLiteral("Przypnij"), QStringLiteral("Pin"));
}

QString unpin()
{
    return AppLanguage::pick(QStringLiteral("Odepnij"), QStringLiteral("Unpin"));
}

QString archive()
{
    return AppLanguage::pick(QStringLiteral("Archiwizuj"), QStringLiteral("Archive"));
}

QString unarchive()
{
    // Worded apart from restoreFromTrash(), so an archived note's action does not read like one in
    // the trash.
    return AppLanguage::pick(QStringLiteral("Przywróć z archiwum"), QStringLiteral("Unarchive"));
}

QString moveToTrash()
{
    return AppLanguage::pick(QStringLiteral("Przenieś do kosza"), QStringLiteral("Move to Trash"));
}

QString revealInFileManager()
{
    return AppLanguage::pick(QStringLiteral("Pokaż w menedżerze plików"),
                             QStringLiteral("Show in File Manager"));
}

QString stopTracking()
{
    return AppLanguage::pick(QStringLiteral("Przestań śledzić"), QStringLiteral("Stop Tracking"));
}

QString restoreFromTrash()
{
    return AppLanguage::pick(QStringLiteral("Przywróć"), QStringLiteral("Restore"));
}

QString deletePermanently()
{
    return AppLanguage::pick(QStringLiteral("Usuń na stałe"), QStringLiteral("Delete Permanently"));
}

} // namespace NoteActionLabels
