/*
 * Helps tests check drawn colours. It finds the pixel whose grey level is furthest from the
 * top-left pixel's, blends a translucent colour over an opaque one, and compares colours channel
 * by channel.
 */
#include "Support/Ink.h"

#include <QtGlobal>

namespace Ink {

QColor strongest(const QImage &image)
{
    if (image.isNull())
        return {};
    // Converting first makes pixel() return ARGB values whatever the source format.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const int background = qGray(argb.pixel(0, 0));
    QRgb best = argb.pixel(0, 0);
    // Starting below zero lets the first pixel win, so a uniform image returns its background
    // colour.
    int bestDistance = -1;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb pixel = argb.pixel(x, y);
            const int distance = qAbs(qGray(pixel) - background);
            // The strict comparison keeps the earliest pixel in row order among those equally far
            // away.
            if (distance > bestDistance) {
                bestDistance = distance;
                best = pixel;
            }
        }
    }
    return QColor::fromRgba(best);
}

QColor over(const QColor &colour, const QColor &background)
{
    const qreal a = colour.alphaF();
    // Source-over blending per channel: 50% red over white gives (1, 0.5, 0.5). The background's
    // alpha is ignored, and the result is opaque.
    return QColor::fromRgbF(float(colour.redF() * a + background.redF() * (1 - a)),
                            float(colour.greenF() * a + background.greenF() * (1 - a)),
                            float(colour.blueF() * a + background.blueF() * (1 - a)));
}

bool near(const QColor &a, const QColor &b, int tolerance)
{
    // Alpha is not compared.
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
        qAbs(a.blue() - b.blue()) <= tolerance;
}

} // namespace Ink
