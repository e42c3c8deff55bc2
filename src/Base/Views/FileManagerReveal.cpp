/*
 * Asks a FileManager to reveal a path. Only when its asynchronous outcome is failed does it open a
 * warning over the parent window. The first overload uses a default FileManager; the second lets
 * the caller pass one in. The alert's main text and its detail come from the two helper functions,
 * which return the same words to anyone else who needs them.
 */
#include "Base/Views/FileManagerReveal.h"

#include "Base/AppLanguage.h"
#include "Base/NoteActionLabels.h"
#include "Base/Views/TitleRoom.h"
#include "Platform/FileManager.h"

#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace FileManagerReveal {

void reveal(const QString &path, QWidget *parent)
{
    reveal(path, parent, FileManager());
}

void reveal(const QString &path, QWidget *parent, const FileManager &fileManager)
{
    // The QPointer becomes null if the parent is destroyed before the answer arrives, so a late
    // failure for a closed window shows nothing.
    QPointer<QWidget> window(parent);
    fileManager.reveal(path, [window, path](FileManager::Outcome outcome) {
        if (outcome != FileManager::Outcome::failed || !window)
            return;
        auto *box = new QMessageBox(QMessageBox::Warning, NoteActionLabels::revealInFileManager(),
                                    failureText(), QMessageBox::Ok, window);
        box->setObjectName(QStringLiteral("fileManagerUnavailable"));
        // Nothing else holds the box, so it deletes itself once closed.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setInformativeText(failureDetail(path));
        // After the detail, so both take it: a path is never markup.
        box->setTextFormat(Qt::PlainText);
        // Widens the box so the desktop does not cut its title.
        TitleRoom::widen(*box);
        // open() shows the box modal to its window and returns at once, unlike exec().
        box->open();
    });
}

QString failureText()
{
    return AppLanguage::pick(
        QStringLiteral("Nie udało się pokazać pliku: nie odpowiedział żaden menedżer plików ani "
                       "program otwierający foldery."),
        QStringLiteral("The file could not be shown: no file manager or folder opener "
                       "answered."));
}

QString failureDetail(const QString &path)
{
    // Native separators show the path as the platform writes it; for example "C:/a/b.txt" becomes
    // "C:\a\b.txt" on Windows.
    return AppLanguage::pick(QStringLiteral("Plik znajduje się tutaj:\n%1"),
                             QStringLiteral("The file is here:\n%1"))
        .arg(QDir::toNativeSeparators(path));
}

} // namespace FileManagerReveal
