#include "Platform/Views/AppearancePalette.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <memory>

namespace {

// Fusion with three corrections. It draws the frames of check boxes, radio
// buttons and text fields in the window colour made darker, which on a dark
// window is all but black on black: in the dark look this style hands Fusion
// a window colour from which it derives the palette's Mid colour as the
// frame instead. And its push buttons hug their text: they get room on both
// sides. Nor is disabled text engraved in the dark look.
class AppearanceStyle : public QProxyStyle
{
public:
    AppearanceStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    {
        setObjectName(QStringLiteral("qfAppearanceStyle"));
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        switch (element) {
        case PE_IndicatorCheckBox:
        case PE_IndicatorRadioButton:
        case PE_FrameLineEdit:
            if (option && AppearancePalette::isDark(option->palette)) {
                const std::unique_ptr<QStyleOption> copy = framed(*option);
                QProxyStyle::drawPrimitive(element, copy.get(), painter, widget);
                return;
            }
            break;
        default:
            break;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // Fusion draws disabled text twice, a light copy a pixel down and
        // to the right under the text: an engraving on a light window, a
        // doubled shadow on a dark one (a menu's disabled rows, say).
        if (hint == SH_EtchDisabledText) {
            const QPalette &palette =
                option ? option->palette : (widget ? widget->palette() : QApplication::palette());
            if (AppearancePalette::isDark(palette))
                return 0;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_PushButton) {
            const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
            if (button && !button->text.isEmpty())
                result.rwidth() += 2 * AppearancePalette::buttonSidePadding;
        }
        return result;
    }

private:
    static std::unique_ptr<QStyleOption> framed(const QStyleOption &option)
    {
        std::unique_ptr<QStyleOption> copy;
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(&option))
            copy = std::make_unique<QStyleOptionButton>(*button);
        else if (const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(&option))
            copy = std::make_unique<QStyleOptionFrame>(*frame);
        else
            copy = std::make_unique<QStyleOption>(option);
        // Fusion's frame is the window colour darker by 140 %.
        const QColor frame = option.palette.color(QPalette::Mid);
        copy->palette.setColor(QPalette::Window, frame.lighter(140));
        return copy;
    }
};

void setAllGroups(QPalette &palette, QPalette::ColorRole role, const QColor &color)
{
    palette.setColor(QPalette::Active, role, color);
    palette.setColor(QPalette::Inactive, role, color);
    palette.setColor(QPalette::Disabled, role, color);
}

void setEnabledGroups(QPalette &palette, QPalette::ColorRole role, const QColor &color)
{
    palette.setColor(QPalette::Active, role, color);
    palette.setColor(QPalette::Inactive, role, color);
}

} // namespace

namespace AppearancePalette {

QPalette palette(bool dark)
{
    if (!dark) {
        QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion"));
        QPalette light = fusion ? fusion->standardPalette() : QPalette();
        delete fusion;
        return light;
    }
    // Every role of every group is set here: a role left out would fall
    // back to a colour of the light look (a white frame, a black shadow on
    // black, a placeholder nobody can read).
    QPalette result;
    const QColor window(0x2b, 0x2b, 0x2d);
    const QColor base(0x1e, 0x1e, 0x20);
    const QColor text(0xe6, 0xe6, 0xe6);
    const QColor secondaryText(0xa6, 0xa6, 0xab);
    const QColor disabledText(0x7a, 0x7a, 0x80);
    const QColor highlight(0x3d, 0x7b, 0xd9);

    setAllGroups(result, QPalette::Window, window);
    setAllGroups(result, QPalette::Base, base);
    setAllGroups(result, QPalette::AlternateBase, QColor(0x26, 0x26, 0x28));
    setAllGroups(result, QPalette::Button, QColor(0x35, 0x35, 0x38));
    setAllGroups(result, QPalette::ToolTipBase, QColor(0x3a, 0x3a, 0x3d));
    setAllGroups(result, QPalette::ToolTipText, text);
    setAllGroups(result, QPalette::BrightText, Qt::white);
    // The bevel shades, from the lightest to the darkest: Light and Dark draw
    // sunken lines and frames, Mid the frames of fields and check boxes.
    setAllGroups(result, QPalette::Light, QColor(0x55, 0x55, 0x5a));
    setAllGroups(result, QPalette::Midlight, QColor(0x45, 0x45, 0x49));
    setAllGroups(result, QPalette::Mid, QColor(0x6e, 0x6e, 0x74));
    setAllGroups(result, QPalette::Dark, QColor(0x19, 0x19, 0x1b));
    setAllGroups(result, QPalette::Shadow, QColor(0x0a, 0x0a, 0x0b));
    setAllGroups(result, QPalette::Link, QColor(0x6c, 0xa8, 0xff));
    setAllGroups(result, QPalette::LinkVisited, QColor(0xb0, 0x8c, 0xff));

    setEnabledGroups(result, QPalette::WindowText, text);
    setEnabledGroups(result, QPalette::Text, text);
    setEnabledGroups(result, QPalette::ButtonText, text);
    setEnabledGroups(result, QPalette::PlaceholderText, secondaryText);
    setEnabledGroups(result, QPalette::Highlight, highlight);
    setEnabledGroups(result, QPalette::HighlightedText, Qt::white);

    result.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    result.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    result.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    result.setColor(QPalette::Disabled, QPalette::PlaceholderText, QColor(0x5e, 0x5e, 0x63));
    result.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x3a, 0x3a, 0x3e));
    result.setColor(QPalette::Disabled, QPalette::HighlightedText, disabledText);
    return result;
}

bool isDark(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

void apply(bool dark)
{
    if (!QApplication::style() ||
        QApplication::style()->objectName() != QLatin1String("qfAppearanceStyle"))
        QApplication::setStyle(new AppearanceStyle);
    QApplication::setPalette(palette(dark));
}

} // namespace AppearancePalette
