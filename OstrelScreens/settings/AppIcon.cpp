/*
 * Paints the icon of a choice once per pixel size into a transparent image and gathers the results
 * in one QIcon, which applyAppIcon hands to Qt as the window icon. A choice whose image name
 * matches no look gives an empty icon.
 */
#include "OstrelScreens/settings/AppIcon.h"

#include "OstrelUI/controls/buttons/IconPreviewItem.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace ostrel {

QIcon appIcon(AppIconChoice choice)
{
    const std::string_view name = appIconInfo(choice).imageName;
    const auto look = IconPreviewLook::named(QString::fromUtf8(name.data(), qsizetype(name.size())));
    QIcon icon;
    if (!look)
        return icon;
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The desktop's icon grid: the square fills 10/12 of the cell, its corners a fifth of its side.
        const double inset = size / 12.0;
        // At size 48 the inset is 4, so the square is 40 wide and centred.
        const QRectF area(inset, inset, size - 2 * inset, size - 2 * inset);
        paintIconPreview(painter, area, area.width() * 0.225, *look);
        // The painter must let go of the image before it is converted.
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

void applyAppIcon(AppIconChoice choice)
{
    QGuiApplication::setWindowIcon(appIcon(choice));
}

} // namespace ostrel
