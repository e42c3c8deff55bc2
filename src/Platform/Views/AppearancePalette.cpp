#include "Platform/Views/AppearancePalette.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace AppearancePalette {

QPalette palette(bool dark)
{
    if (!dark) {
        QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion"));
        QPalette light = fusion ? fusion->standardPalette() : QPalette();
        delete fusion;
        return light;
    }
    QPalette result;
    const QColor window(0x2b, 0x2b, 0x2d);
    const QColor base(0x1e, 0x1e, 0x20);
    const QColor text(0xe6, 0xe6, 0xe6);
    const QColor disabledText(0x80, 0x80, 0x84);
    const QColor highlight(0x3d, 0x7b, 0xd9);
    result.setColor(QPalette::Window, window);
    result.setColor(QPalette::WindowText, text);
    result.setColor(QPalette::Base, base);
    result.setColor(QPalette::AlternateBase, window);
    result.setColor(QPalette::ToolTipBase, base);
    result.setColor(QPalette::ToolTipText, text);
    result.setColor(QPalette::PlaceholderText, disabledText);
    result.setColor(QPalette::Text, text);
    result.setColor(QPalette::Button, window);
    result.setColor(QPalette::ButtonText, text);
    result.setColor(QPalette::BrightText, Qt::white);
    result.setColor(QPalette::Light, QColor(0x45, 0x45, 0x48));
    result.setColor(QPalette::Midlight, QColor(0x3a, 0x3a, 0x3d));
    result.setColor(QPalette::Mid, QColor(0x25, 0x25, 0x27));
    result.setColor(QPalette::Dark, QColor(0x18, 0x18, 0x1a));
    result.setColor(QPalette::Shadow, Qt::black);
    result.setColor(QPalette::Highlight, highlight);
    result.setColor(QPalette::HighlightedText, Qt::white);
    result.setColor(QPalette::Link, QColor(0x6c, 0xa8, 0xff));
    result.setColor(QPalette::LinkVisited, QColor(0xb0, 0x8c, 0xff));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        result.setColor(QPalette::Disabled, role, disabledText);
    return result;
}

bool isDark(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

void apply(bool dark)
{
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(palette(dark));
}

} // namespace AppearancePalette
