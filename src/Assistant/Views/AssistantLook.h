#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class BundledIconLabel;
class QWidget;

// Colours and symbols the assistant's views share. The symbols are the
// program's own drawings, so they look the same whatever the desktop's icon
// theme, and are drawn at the screen's device pixel ratio.
namespace AssistantLook {

QColor purple();
QColor red();
QColor green();
QColor orange();
// The dimmed text colour of the widget's palette.
QColor secondary(const QWidget *widget);
// The resource path of the symbol's drawing.
QString symbolPath(const QString &name);
// A symbol shown on its own, `size` logical pixels, in the palette's text
// colour until told otherwise.
BundledIconLabel *symbolLabel(const QString &name, int size, QWidget *parent);
// A symbol in the palette's text colour of the moment (its disabled shade
// when disabled); its name is that of its drawing under ":/icons/assistant/".
QIcon symbol(const QString &name);
// The symbol in a colour of its own.
QIcon symbol(const QString &name, const QColor &colour);
// Opens a link from model output outside the program, for http, https and
// mailto only.
void openLink(const QString &link);

} // namespace AssistantLook
