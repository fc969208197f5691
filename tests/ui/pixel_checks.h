#pragma once
// Reading what a window shows from its picture: contrast as the accessibility guidelines define it
// (relative luminance of sRGB colours), and the pixels of a region that stand out from a background.

#include <QColor>
#include <QImage>
#include <QRect>

#include <cmath>

namespace pixels {

inline double Luminance(const QColor& c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

inline double Contrast(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The pixel of `rect` with the highest contrast against `background`.
inline QColor MostContrasting(const QImage& image, const QRect& rect, const QColor& background)
{
    QColor best = background;
    double bestRatio = 1.0;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const double ratio = Contrast(c, background);
            if (ratio > bestRatio) {
                bestRatio = ratio;
                best = c;
            }
        }
    return best;
}

// How many pixels of `rect` in `shown` differ from the same pixel of `behind` by at least `ratio`.
inline int StandingOut(const QImage& shown, const QImage& behind, const QRect& rect, double ratio)
{
    int n = 0;
    const QRect r = rect.intersected(shown.rect()).intersected(behind.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (Contrast(shown.pixelColor(x, y), behind.pixelColor(x, y)) >= ratio)
                ++n;
    return n;
}

} // namespace pixels
