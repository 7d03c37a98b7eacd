#pragma once
// Ostrel's icon for the desktop: the brand mark in its own colours standing in a rounded square of
// cream, the "Pandan" application icon that the running window shows by default
// (OstrelScreens/settings/AppIcon.cpp). The theme's PNG files are painted by the same code as the
// window's icon; the SVG file is written from the mark's geometry as filled outlines.
//
//   paintAppIcon(size)     the icon at size × size pixels, as the window's icon is painted
//   appIconShapes(side)    the icon as filled outlines in a side × side square, back to front
//   appIconSvg(side)       those outlines as an SVG document of side × side units
#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainterPath>
#include <QString>

#include <vector>

namespace ostrel {

// The file name of the icon in the theme, without extension: the desktop entry's Icon key.
inline constexpr const char *appIconName = "dev.tolvane.ostrel";
// The sizes of the theme's PNG files.
inline constexpr int appIconSizes[] = {16, 32, 48, 64, 128, 256, 512};

QImage paintAppIcon(int size);

struct AppIconShapes {
    QPainterPath ground; // the rounded square
    QLinearGradient groundFill;
    struct Shape {
        QPainterPath path;
        QColor colour;
    };
    std::vector<Shape> mark; // shadow, then stem, ball, body and stripe
};
AppIconShapes appIconShapes(double side);

QString appIconSvg(double side);

} // namespace ostrel
