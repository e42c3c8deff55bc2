#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <QStyle>

class QWidget;

// Colours and symbols the assistant's views share.
namespace AssistantLook {

QColor purple();
// An icon of the desktop's theme, else one of the style's own.
QIcon icon(const QWidget *widget, const char *themeName, QStyle::StandardPixmap fallback);
// The sparkles symbol drawn in purple, for titles and avatars.
QIcon sparkles();
// Opens a link from model output outside the program, for http, https and
// mailto only.
void openLink(const QString &link);

} // namespace AssistantLook
