/*
 * Escapes control and line-separator characters in a text and writes it, as UTF-8, as one flushed
 * line on standard output.
 */
#include "Base/Log.h"

#include <cstdio>

namespace Log {

QString escaped(const QString &text)
{
    QString result;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        // C0 controls below 0x20, DEL and the C1 range 0x80–0x9F count as control; U+2028 and
        // U+2029 are escaped too.
        const bool control = unit < 0x20 || (unit >= 0x7F && unit < 0xA0);
        if (!control && unit != 0x2028 && unit != 0x2029) {
            result.append(c);
            continue;
        }
        if (result.isEmpty())
            result.reserve(text.size() + 8);
        switch (unit) {
        case u'\n':
            result.append(QLatin1String("\\n"));
            break;
        case u'\r':
            result.append(QLatin1String("\\r"));
            break;
        case u'\t':
            result.append(QLatin1String("\\t"));
            break;
        default:
            result.append(control ? QStringLiteral("\\x%1").arg(unit, 2, 16, QLatin1Char('0'))
                                  : QStringLiteral("\\u%1").arg(unit, 4, 16, QLatin1Char('0')));
        }
    }
    return result;
}

void line(const QString &text)
{
    const QByteArray bytes = escaped(text).toUtf8();
    // The newline is added after escaping, so it is the only line break the text ends up with.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace Log
