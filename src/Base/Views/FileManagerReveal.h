#pragma once

#include <QString>

class FileManager;
class QWidget;

// "Show in File Manager" as the windows do it: the file shown by the
// desktop's file manager, else its folder opened; when neither could be
// done, an alert over the window says so and where the file is.
namespace FileManagerReveal {

// Returns at once; the alert, when one is needed, comes once the desktop
// has answered, over `parent` while it still exists.
void reveal(const QString &path, QWidget *parent);
void reveal(const QString &path, QWidget *parent, const FileManager &fileManager);

// The alert's text and its detail, in the interface language.
QString failureText();
QString failureDetail(const QString &path);

} // namespace FileManagerReveal
