// The desktop icon: its SVG outlines draw what the window's icon paints (the PNG files), and the SVG
// is a well-formed document of those outlines.
#include "share/icons/AppIconArt.h"

#include <QPainter>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace ostrel {
namespace {

QImage paintShapes(int size)
{
    const AppIconShapes shapes = appIconShapes(size);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shapes.groundFill);
    painter.drawPath(shapes.ground);
    for (const AppIconShapes::Shape &shape : shapes.mark) {
        painter.setBrush(shape.colour);
        painter.drawPath(shape.path);
    }
    return image;
}

int largestDifference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                     std::abs(qAlpha(a) - qAlpha(b))});
}

TEST(AppIcon, theOutlinesDrawWhatTheWindowsIconPaints)
{
    for (const int size : {48, 256}) {
        SCOPED_TRACE(size);
        const QImage painted = paintAppIcon(size);
        const QImage outlined = paintShapes(size);
        ASSERT_EQ(painted.size(), QSize(size, size));
        // The rounded square's edge is clipped in one and filled in the other, so only pixels both cover
        // whole are compared; a shape out of place differs over whole areas inside.
        int differing = 0;
        int compared = 0;
        int coloured = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const QRgb a = painted.pixel(x, y);
                const QRgb b = outlined.pixel(x, y);
                if (qAlpha(a) == 255 && qRed(a) < 60)
                    ++coloured; // the dark green of the body
                if (qAlpha(a) != 255 || qAlpha(b) != 255)
                    continue;
                ++compared;
                if (largestDifference(a, b) > 16)
                    ++differing;
            }
        }
        EXPECT_GT(coloured, size * size / 40) << "the mark is missing from the painted icon";
        EXPECT_GT(compared, size * size / 2);
        EXPECT_LT(differing, size * size / 500) << differing << " pixels differ";
    }
}

TEST(AppIcon, theSvgIsADocumentOfTheOutlines)
{
    const QString svg = appIconSvg(128);
    QXmlStreamReader reader(svg);
    int paths = 0;
    int rects = 0;
    QString viewBox;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == u"svg")
            viewBox = reader.attributes().value(QLatin1String("viewBox")).toString();
        if (reader.name() == u"rect")
            ++rects;
        if (reader.name() == u"path") {
            ++paths;
            const QString data = reader.attributes().value(QLatin1String("d")).toString();
            EXPECT_TRUE(data.startsWith(u'M') && data.endsWith(u'Z')) << data.toStdString();
            EXPECT_FALSE(data.contains(u"nan") || data.contains(u"inf")) << data.toStdString();
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ(viewBox, "0 0 128 128");
    EXPECT_EQ(rects, 1);
    EXPECT_EQ(paths, int(appIconShapes(128).mark.size()));
    EXPECT_EQ(paths, 7);
}

} // namespace
} // namespace ostrel
