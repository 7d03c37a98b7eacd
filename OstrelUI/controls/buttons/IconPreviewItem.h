#pragma once
// IconPreview (QML): the preview picture of an application-icon choice, drawn rather than loaded: a
// rounded square of the choice's ground, shaded from top to bottom, with the brand mark standing in it
// in the choice's colours. The singing choice leans its mark and sends three sound arcs from it.
//
//     IconPreview { width: 56; height: 56; imageName: "IconTalas"; cornerRadius: 13 }
//
// The names are the choices' image names: "IconPandan" (the brand's own colours), "IconTalas",
// "IconOmbak", "IconSantan", "IconJambu" and "IconJambuSinging". Any other name draws nothing. The
// corners are clipped by the painter, so they stay round with the software renderer.
#include "OstrelUI/brand/PavrinMark.h"

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ostrel {

struct IconPreviewLook {
    PavrinPalette palette;
    QColor groundBottom; // the ground's colour at the bottom edge (palette.ground at the top)
    double lean = 8;     // the mark's lean in degrees
    bool singing = false;

    // The look of a choice's image name; none for a name that is not a choice's.
    static std::optional<IconPreviewLook> named(QStringView imageName);
};

// Paints the preview in `area`, its corners rounded by `cornerRadius`.
void paintIconPreview(QPainter &painter, const QRectF &area, double cornerRadius, const IconPreviewLook &look);

class IconPreviewItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(IconPreview)
    Q_PROPERTY(QString imageName READ imageName WRITE setImageName NOTIFY imageNameChanged)
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)
    // Whether imageName names a choice (and so something is drawn).
    Q_PROPERTY(bool known READ known NOTIFY imageNameChanged)

public:
    explicit IconPreviewItem(QQuickItem *parent = nullptr);

    QString imageName() const { return m_imageName; }
    void setImageName(const QString &name);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius); // not finite or negative reads 0
    bool known() const { return m_look.has_value(); }

    void paint(QPainter *painter) override;

signals:
    void imageNameChanged();
    void cornerRadiusChanged();

private:
    QString m_imageName;
    double m_cornerRadius = 0;
    std::optional<IconPreviewLook> m_look;
};

} // namespace ostrel
