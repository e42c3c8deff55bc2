#include "Rendering/HexColor.h"

#include "Store/Text/Graphemes.h"

#include <limits>

namespace {

int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Reads as many hexadecimal digits as stand at the start (after leading
// whitespace and an optional "0x"), like a number scanner: 0 when there is
// no digit, the largest value when the digits overflow 64 bits.
quint64 scanHex(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    if (i + 2 < text.size() && text.at(i) == u'0' &&
        (text.at(i + 1) == u'x' || text.at(i + 1) == u'X') && hexDigitValue(text.at(i + 2)) >= 0)
        i += 2;

    quint64 value = 0;
    bool overflow = false;
    for (; i < text.size(); ++i) {
        const int digit = hexDigitValue(text.at(i));
        if (digit < 0)
            break;
        if (value > (std::numeric_limits<quint64>::max() >> 4))
            overflow = true;
        value = (value << 4) | static_cast<quint64>(digit);
    }
    return overflow ? std::numeric_limits<quint64>::max() : value;
}

} // namespace

namespace HexColor {

QColor fromHex(const QString &hex)
{
    QString text = hex.trimmed();
    if (text.startsWith(u'#'))
        text.remove(0, 1);

    const quint64 value = scanHex(text);
    int r = 0;
    int g = 0;
    int b = 0;
    int a = 255;
    if (Graphemes::count(text) == 8) {
        r = static_cast<int>((value >> 24) & 0xFF);
        g = static_cast<int>((value >> 16) & 0xFF);
        b = static_cast<int>((value >> 8) & 0xFF);
        a = static_cast<int>(value & 0xFF);
    } else {
        r = static_cast<int>((value >> 16) & 0xFF);
        g = static_cast<int>((value >> 8) & 0xFF);
        b = static_cast<int>(value & 0xFF);
    }
    return QColor(r, g, b, a);
}

QString hexString(const QColor &color)
{
    if (!color.isValid())
        return QStringLiteral("#000000");
    // QColor keeps 16 bits per component (v / 65535). Truncating v * 255 /
    // 65535 = v / 257 in integers avoids a float landing just below a whole
    // number (254/255 must give FE, 0.999 must give FE, not FF). Converting
    // to RGB clamps wide-gamut components into 0..1.
    const QRgba64 rgba = color.toRgb().rgba64();
    const auto byte = [](quint16 v) {
        return QStringLiteral("%1").arg(v / 257, 2, 16, QLatin1Char('0')).toUpper();
    };
    return QLatin1Char('#') + byte(rgba.red()) + byte(rgba.green()) + byte(rgba.blue());
}

} // namespace HexColor
