#pragma once

#include <QFont>

class InterfaceBinding;
class QWidget;

// Fonts that follow the interface size. Sizes are given in logical pixels at
// scale 1.0 (the "normal" interface size).
namespace ScaledFont {

// The size of caption texts (small notes under a control, names under a
// sample), beside the 13 of body text.
inline constexpr double captionSize = 10;

// The system font at baseSize × the current interface scale.
QFont font(double baseSize, QFont::Weight weight = QFont::Normal);

// Gives the widget (and the children that inherit its font) the scaled
// system font, kept in step with the interface size by refreshAll(). Calling
// it again on the same widget replaces the size.
void apply(QWidget *widget, double baseSize, QFont::Weight weight = QFont::Normal);

// Gives every widget that apply() sized the font of the current interface
// scale; called when the "uiSize" setting changes.
void refreshAll();

// Calls refreshAll() whenever the binding's interface size changes.
void followInterfaceSize(InterfaceBinding &binding);

// The size in logical pixels that a font made by font() has.
double pixelSize(const QFont &font);

} // namespace ScaledFont
