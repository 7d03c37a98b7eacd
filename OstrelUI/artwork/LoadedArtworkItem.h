#pragma once
// LoadedArtwork (QML): draws server artwork at the bucket of its own pixel size, over a placeholder
// while no image is there: an opaque fill (the shared fill over the dark ground, so nothing under the
// item, a shadow say, shows through) with `placeholderSymbol` ("music.note" unless set) at its centre
// from 32 wide up. The title is not drawn: every cover stands beside its name already. It takes its loader from
// OstrelEnvironment.artworkLoader and measures itself; it does not clip (its containers do).
//
//     LoadedArtwork { artwork: ({item: album.id, tag: album.imageTag}); title: album.name; showsPlaceholder: true }
//
// `artwork` is an object {item, tag} (or null for none). Shown as one image node (renders with the
// software renderer too): what the item shows (the picture in its rounded frame, or the placeholder) is
// drawn once into an image at the item's pixel size when it changes; a loaded picture's framed image is
// kept in a small cache shared by the items, keyed by the picture, the size and the corners, so a cell
// scrolling back into view or a page shown again draws no picture.
#include "OstrelUI/artwork/LoadedArtworkModel.h"

#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace ostrel {

class OstrelEnvironment;

class LoadedArtworkItem : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(LoadedArtwork)
    Q_PROPERTY(QVariant artwork READ artwork WRITE setArtwork NOTIFY artworkChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(bool showsPlaceholder READ showsPlaceholder WRITE setShowsPlaceholder NOTIFY showsPlaceholderChanged)
    Q_PROPERTY(
        QString placeholderSymbol READ placeholderSymbol WRITE setPlaceholderSymbol NOTIFY showsPlaceholderChanged)
    // Corner radius of the clip the picture is drawn in (0: a plain rectangle). Drawn by the painter, so
    // round covers stay round with the software renderer, which has no masks.
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)
    // Which corners cornerRadius rounds: the sum of 1 (top left), 2 (top right), 4 (bottom left) and
    // 8 (bottom right); 15, all four, unless set (the quarters of a collage round their outer corner).
    Q_PROPERTY(int roundedCorners READ roundedCorners WRITE setRoundedCorners NOTIFY cornerRadiusChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)
    Q_PROPERTY(int bucket READ bucket NOTIFY bucketChanged)
    Q_PROPERTY(int shownBucket READ shownBucket NOTIFY imageChanged)

public:
    static constexpr double symbolMinimumSide = 32;

    explicit LoadedArtworkItem(QQuickItem *parent = nullptr);
    ~LoadedArtworkItem() override;

    QVariant artwork() const { return m_artworkValue; }
    void setArtwork(const QVariant &artwork);
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    bool showsPlaceholder() const { return m_showsPlaceholder; }
    void setShowsPlaceholder(bool shows);
    QString placeholderSymbol() const { return m_placeholderSymbol; }
    void setPlaceholderSymbol(const QString &symbol);
    // The placeholder's opaque fill.
    static QColor placeholderFill();
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    int roundedCorners() const { return m_roundedCorners; }
    void setRoundedCorners(int corners);
    bool hasImage() const { return m_model.image().has_value(); }
    int bucket() const { return m_model.bucket(); }
    int shownBucket() const { return m_model.shownBucket(); }

    // Draws what the item shows into its bounding rectangle (the frame's image is made of it).
    void paint(QPainter *painter);

    // {item, tag} to an Artwork; none for null, undefined or anything without an item.
    static std::optional<Artwork> artworkFromVariant(const QVariant &value);

signals:
    void artworkChanged();
    void titleChanged();
    void showsPlaceholderChanged();
    void imageChanged();
    void bucketChanged();
    void cornerRadiusChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void componentComplete() override;
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    void followEnvironment();
    void measure();
    // Asks for a new frame image and a repaint.
    void redraw();
    // What the item shows at `pixels` (its size at `scale`): the cached framed picture or a new drawing.
    QImage frameImage(QSize pixels, double scale);

    QVariant m_artworkValue;
    QString m_title;
    bool m_showsPlaceholder = true;
    QString m_placeholderSymbol = QStringLiteral("music.note");
    double m_cornerRadius = 0;
    int m_roundedCorners = 15;
    int m_lastBucket = 0;
    OstrelEnvironment *m_environment = nullptr;
    LoadedArtworkModel m_model;
    // Set when what the item shows changed since the node's texture was made.
    bool m_frameChanged = true;
};

} // namespace ostrel
