#pragma once
// The Now Playing page's column and the mini player's title column, as pure arithmetic and the QML
// items that apply it.
//
// Column (OstrelPlayerColumn): children top to bottom: a header, the cover, then the track texts,
// scrubber and controls. Child 0 is as wide as the column, the cover a square, the others at most
// `columnMax` wide; all centred. The cover takes the free height first (gaps stay at the minimum of
// 16) up to min(maxCover, columnMax, W); then the gaps grow, up to `gapMax`, and what a capped gap
// leaves over goes half between the header and the cover, half below the last child. Children that do
// not fit even with 16-pt gaps get no cover and share what height there is as gaps (none when they
// are taller than the column), overflowing the bottom edge rather than being clipped.
//
//   fold                         maxCover (unless given)  columnMax  gapMax
//   present, virtual (wide)      493                      493        56
//   present, not virtual         340                      none       none
//   absent                       340                      420        none
//
// Asked for its size, the column takes what it is offered; an unknown width reads maxCover and an
// unknown height 2 × maxCover.
//
// HuggingColumn: one child between a minimum and a maximum width. Following the offer: min(offer,
// maxWidth, the child's natural width) (minWidth when nothing is offered); not following it:
// min(max(minWidth, natural), maxWidth). Main thread only for the items.
#include "OstrelUI/layout/OstrelFold.h"

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

namespace ostrel {

struct ColumnLayoutParameters {
    double maxCover = 340;
    std::optional<double> columnMax;
    std::optional<double> gapMax;
    bool operator==(const ColumnLayoutParameters &) const = default;
};

struct ColumnPlacement {
    static constexpr double minimumGap = 16;

    double cover = 0;   // the cover's side
    double gap = 0;     // between two children
    double surplus = 0; // what the gap cap left over (half goes after the header)
    std::vector<QRectF> frames;
};

ColumnLayoutParameters playerColumnParameters(const std::optional<OstrelFold> &fold, std::optional<double> maxCover);
QSizeF playerColumnSize(const ColumnLayoutParameters &parameters, std::optional<double> width,
                        std::optional<double> height);
// `heightAt(i, width)`: child i's height at that width (never asked for the cover, child 1).
ColumnPlacement placePlayerColumn(const ColumnLayoutParameters &parameters, const QRectF &bounds, int count,
                                  const std::function<double(int, double)> &heightAt);

double huggingWidth(double minWidth, double maxWidth, bool followsOffer, std::optional<double> offer, double natural);

class OstrelPlayerColumn : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // undefined: the default of the fold (see above)
    Q_PROPERTY(QVariant maxCover READ maxCover WRITE setMaxCover NOTIFY maxCoverChanged)
    Q_PROPERTY(double coverSide READ coverSide NOTIFY placed)
    Q_PROPERTY(double gap READ gap NOTIFY placed)

public:
    explicit OstrelPlayerColumn(QQuickItem *parent = nullptr);
    QVariant maxCover() const;
    void setMaxCover(const QVariant &maxCover);
    double coverSide() const { return m_placement.cover; }
    double gap() const { return m_placement.gap; }

signals:
    void maxCoverChanged();
    void placed();

protected:
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void componentComplete() override;

private:
    void watch(QQuickItem *child);
    std::vector<QQuickItem *> children() const;

    std::optional<double> m_maxCover;
    ColumnPlacement m_placement;
    QMetaObject::Connection m_foldConnection;
    bool m_placing = false;
};

class HuggingColumn : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double minWidth READ minWidth WRITE setMinWidth NOTIFY parametersChanged)
    Q_PROPERTY(double maxWidth READ maxWidth WRITE setMaxWidth NOTIFY parametersChanged)
    Q_PROPERTY(bool followsOffer READ followsOffer WRITE setFollowsOffer NOTIFY parametersChanged)
    // The width offered by the parent (undefined: none); the item's implicit width is the result.
    Q_PROPERTY(QVariant offer READ offer WRITE setOffer NOTIFY parametersChanged)

public:
    explicit HuggingColumn(QQuickItem *parent = nullptr);
    double minWidth() const { return m_minWidth; }
    void setMinWidth(double width);
    double maxWidth() const { return m_maxWidth; }
    void setMaxWidth(double width);
    bool followsOffer() const { return m_followsOffer; }
    void setFollowsOffer(bool follows);
    QVariant offer() const;
    void setOffer(const QVariant &offer);

signals:
    void parametersChanged();

protected:
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QQuickItem *child() const;
    double m_minWidth = 0;
    double m_maxWidth = 0;
    bool m_followsOffer = false;
    std::optional<double> m_offer;
};

} // namespace ostrel
