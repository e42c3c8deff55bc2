/*
 * Builds the script snippets the host runs in a preview page, each of which calls one of the page
 * script's functions or sets one of its elements. Every value embedded in a snippet is quoted for
 * its place: strings through JSON, CSS through template literal escaping and numbers through
 * number(). number() gives fixed-point digits for ordinary magnitudes and exponent form for very
 * small or very large ones.
 */
#include "Preview/PreviewScripts.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace PreviewScripts {

QString escapeForTemplateLiteral(const QString &body)
{
    QString escaped = body;
    // Backslashes are doubled first; otherwise the backslashes added before ` and ${ would be
    // doubled too. For example, a`b becomes a\`b.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('`'), QStringLiteral("\\`"));
    // Escaping ${ keeps the CSS from opening an interpolation inside the template literal.
    escaped.replace(QStringLiteral("${"), QStringLiteral("\\${"));
    return escaped;
}

namespace {

// A string as a script literal: a one-element JSON array is the simplest
// way to get QJsonDocument to quote a lone string; the brackets are cut off.
QString stringLiteral(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // For example, the text a"b becomes ["a\"b"], and cutting the brackets leaves "a\"b".
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace

QString fetchContent(const QUrl &address, std::optional<double> scrollPercent)
{
    QString script = QStringLiteral("fetchContent(") +
        stringLiteral(address.toString(QUrl::FullyEncoded));
    if (scrollPercent)
        script += QStringLiteral(", ") + number(*scrollPercent);
    return script + QStringLiteral(");");
}

QString replaceThemeCSS(const QString &css)
{
    return QStringLiteral("document.head.querySelector('style').textContent = `") +
        escapeForTemplateLiteral(css) + QStringLiteral("`;");
}

QString scrollToPercent(double percent)
{
    return QStringLiteral("scrollToPercent(") + number(percent) + QStringLiteral(");");
}

QString scrollToFragment(const QString &fragment)
{
    return QStringLiteral("document.getElementById(") + stringLiteral(fragment) +
        QStringLiteral(")?.scrollIntoView({behavior:'smooth'});");
}

QString number(double value)
{
    // NaN and the infinities get fixed words here, before to_chars, so only finite values reach
    // the digit handling.
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");

    // The shortest round-tripping digits, in scientific form: "d.ddde±x".
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string scientific(buffer, result.ptr);
    const std::size_t e = scientific.find('e');
    std::string mantissa = scientific.substr(0, e);
    // atoi reads the sign and the leading zeros, so "+02" gives 2 and "-05" gives -5.
    const int exponent = std::atoi(scientific.c_str() + e + 1);

    std::string sign;
    if (!mantissa.empty() && mantissa.front() == '-') {
        sign = "-";
        mantissa.erase(0, 1);
    }
    std::string digits;
    for (char c : mantissa) {
        if (c != '.')
            digits.push_back(c);
    }

    std::string text;
    // Exponents below -4 or from 16 upward give exponent form, with at least two exponent digits:
    // 1e-5 gives "1e-05" and 1e16 gives "1e+16". Zero has exponent 0 and falls through to "0.0".
    if (value != 0.0 && (exponent < -4 || exponent >= 16)) {
        text = digits.substr(0, 1);
        if (digits.size() > 1)
            text += "." + digits.substr(1);
        const int magnitude = std::abs(exponent);
        text += exponent < 0 ? "e-" : "e+";
        if (magnitude < 10)
            text += "0";
        text += std::to_string(magnitude);
    } else if (exponent < 0) {
        // Zeros fill the gap before the digits: 0.001 has digits "1" and exponent -3, which gives
        // "0." + "00" + "1" = "0.001".
        text = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
        // For 12.5, the digits are "125" with exponent 1, so there are 2 integer digits and the
        // result is "12.5". For 100, the digits are "1" with exponent 2, padded to "100.0".
        const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= integerDigits) {
            text = digits + std::string(integerDigits - digits.size(), '0') + ".0";
        } else {
            text = digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
        }
    }
    return QString::fromStdString(sign + text);
}

} // namespace PreviewScripts
