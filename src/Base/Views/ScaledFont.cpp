/*
 * Builds system fonts scaled by the current interface size. On each widget given one, it records
 * the base size and weight as two dynamic properties so the font can be rebuilt later. apply()
 * stores both values and sets the font. refreshAll() walks every widget and rebuilds the font only
 * on those that carry the base-size property. followInterfaceSize() ties that walk to the
 * binding's size signal.
 */
#include "Base/Views/ScaledFont.h"

#include "Base/InterfaceBinding.h"
#include "Base/UISize.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>

namespace {

const char *const baseSizeProperty = "qfScaledFontBaseSize";
const char *const weightProperty = "qfScaledFontWeight";

double logicalDpi()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return screen->logicalDotsPerInchY();
    // With no primary screen, 96 dots per inch is assumed, which keeps a fixed 72:96 ratio between
    // points and pixels.
    return 96.0;
}

void refresh(QWidget *widget)
{
    const double base = widget->property(baseSizeProperty).toDouble();
    const auto weight = static_cast<QFont::Weight>(widget->property(weightProperty).toInt());
    widget->setFont(ScaledFont::font(base, weight));
}

} // namespace

namespace ScaledFont {

QFont font(double baseSize, QFont::Weight weight)
{
    QFont result = QApplication::font();
    // Point sizes keep the fraction (11.05 px at "small"); pixel sizes
    // would round it away.
    result.setPointSizeF(UISize::scaledSize(baseSize) * 72.0 / logicalDpi());
    result.setWeight(weight);
    return result;
}

double pixelSize(const QFont &font)
{
    // This reverses the conversion in font() using the same dpi, so a font made there gives back
    // its scaled pixel size.
    return font.pointSizeF() * logicalDpi() / 72.0;
}

void apply(QWidget *widget, double baseSize, QFont::Weight weight)
{
    widget->setProperty(baseSizeProperty, baseSize);
    widget->setProperty(weightProperty, static_cast<int>(weight));
    refresh(widget);
}

void refreshAll()
{
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        if (widget->property(baseSizeProperty).isValid())
            refresh(widget);
    }
}

void followInterfaceSize(InterfaceBinding &binding)
{
    // The binding is the context object, so the connection ends when the binding is destroyed.
    QObject::connect(&binding, &InterfaceBinding::uiSizeChanged, &binding, &refreshAll);
}

} // namespace ScaledFont
