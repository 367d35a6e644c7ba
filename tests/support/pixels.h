// Reading a grabbed picture of a widget as a reader's eye does: the relative luminance and
// the contrast ratio of two colours by the WCAG 2 formulas, the background of an area (its
// most common colour, or that of its outline), the colour that stands out most from it,
// and how many pixels of an area are ink against a background.
#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QRgb>
#include <algorithm>
#include <cmath>

namespace quorvel::testing {

inline double RelativeLuminance(const QColor& colour) {
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

// From 1 (the same luminance) to 21 (black on white); 4.5 is the least for normal text.
inline double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The most common colour among the pixels of the area that `counted` accepts.
template <typename Counted>
QColor MostCommonColourWhere(const QImage& image, const QRect& area, Counted counted) {
    QHash<QRgb, int> counts;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (counted(inside, x, y)) ++counts[image.pixel(x, y) | 0xff000000u];
        }
    }
    QRgb best = 0;
    int bestCount = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    }
    return QColor(best);
}

inline QColor MostCommonColour(const QImage& image, const QRect& area) {
    return MostCommonColourWhere(image, area, [](const QRect&, int, int) { return true; });
}

// The most common colour on the outline of the area: the face of a control seen inside its
// frame, where a caption in the middle does not reach and a shaded face keeps one colour
// along each row.
inline QColor OutlineColour(const QImage& image, const QRect& area) {
    return MostCommonColourWhere(image, area, [](const QRect& inside, int x, int y) {
        return y == inside.top() || y == inside.bottom() || x == inside.left() ||
               x == inside.right();
    });
}

// The pixel of the area that contrasts most with the background: the core of the text's
// strokes, where anti-aliasing leaves the text's own colour.
inline QColor MostContrastingColour(const QImage& image, const QRect& area,
                                    const QColor& background) {
    QColor best = background;
    double bestRatio = 1.0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor colour(image.pixel(x, y));
            const double ratio = ContrastRatio(colour, background);
            if (ratio > bestRatio) {
                best = colour;
                bestRatio = ratio;
            }
        }
    }
    return best;
}

// Pixels at least half-way in luminance from the background towards the ink's colour.
inline int InkPixels(const QImage& image, const QRect& area, const QColor& background,
                     const QColor& ink) {
    const double back = RelativeLuminance(background);
    const double half = std::abs(RelativeLuminance(ink) - back) / 2;
    int count = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (std::abs(RelativeLuminance(QColor(image.pixel(x, y))) - back) > half) ++count;
        }
    }
    return count;
}

}  // namespace quorvel::testing
