#pragma once
// OstrelMetrics: the window's layout scale and every size derived from it. Artwork, cards, tiles and
// titles grow with the width of the window: scale = width / 951 raised to at least 1 and lowered to at
// most 1.45; a width that is not a number gives 1. Two metrics are equal when their scales are.
//
// OstrelColumns::count: how many columns of cover tiles fit a width. A tile width that is not positive
// or not finite, or a width that is not finite, gives the smallest count (2) instead of a division by
// zero or an overflowing cast.
#include <QMetaType>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ostrel {

class OstrelMetrics {
    Q_GADGET
    QML_VALUE_TYPE(ostrelMetrics)
    Q_PROPERTY(double scale READ scale CONSTANT)
    Q_PROPERTY(double gridCellWidth READ gridCellWidth CONSTANT)
    Q_PROPERTY(double mixCardWidth READ mixCardWidth CONSTANT)
    Q_PROPERTY(double mixCardArtHeight READ mixCardArtHeight CONSTANT)
    Q_PROPERTY(double mixCardCaption READ mixCardCaption CONSTANT)
    Q_PROPERTY(double genreTileHeight READ genreTileHeight CONSTANT)
    Q_PROPERTY(double wideCardArtwork READ wideCardArtwork CONSTANT)
    Q_PROPERTY(double heroHeight READ heroHeight CONSTANT)
    Q_PROPERTY(double homeRowSmall READ homeRowSmall CONSTANT)
    Q_PROPERTY(double homeRowLarge READ homeRowLarge CONSTANT)
    Q_PROPERTY(double homeCardWidth READ homeCardWidth CONSTANT)
    Q_PROPERTY(double scaled72 READ scaled72 CONSTANT)
    Q_PROPERTY(double scaled92 READ scaled92 CONSTANT)
    Q_PROPERTY(double scaled104 READ scaled104 CONSTANT)
    Q_PROPERTY(double scaled124 READ scaled124 CONSTANT)
    Q_PROPERTY(double scaled220 READ scaled220 CONSTANT)
    Q_PROPERTY(double playerColumnWidth READ playerColumnWidth CONSTANT)
    Q_PROPERTY(bool usesLargeTitle READ usesLargeTitle CONSTANT)

public:
    static constexpr double baseWidth = 951;
    static constexpr double minimumScale = 1;
    static constexpr double maximumScale = 1.45;
    static constexpr double largeTitleScale = 1.25;

    OstrelMetrics() = default;
    // The metrics of a given scale, taken as it is (the environment's ostrelScale).
    static OstrelMetrics withScale(double scale);
    // The metrics for an available width (the scale rule above).
    static OstrelMetrics forWidth(double width);
    static double scaleForWidth(double width);

    double scale() const { return m_scale; }
    double gridCellWidth() const { return 150 * m_scale; }
    double mixCardWidth() const { return 260 * m_scale; }
    double mixCardArtHeight() const { return 150 * m_scale + 72 * (m_scale - 1); }
    double mixCardCaption() const { return 72; }
    double genreTileHeight() const { return 70 * m_scale; }
    double wideCardArtwork() const { return 78 * m_scale; }
    double heroHeight() const { return 240 * m_scale; }
    double homeRowSmall() const { return 108 * m_scale; }
    double homeRowLarge() const { return 140 * m_scale; }
    double homeCardWidth() const { return 280 * m_scale; }
    double scaled72() const { return 72 * m_scale; }
    double scaled92() const { return 92 * m_scale; }
    double scaled104() const { return 104 * m_scale; }
    double scaled124() const { return 124 * m_scale; }
    double scaled220() const { return 220 * m_scale; }
    double playerColumnWidth() const { return 493; }
    // The title font is OstrelFont.titleLarge from this on, else OstrelFont.titleRegular.
    bool usesLargeTitle() const { return m_scale >= largeTitleScale; }

    // Height of one station tile in a stack of stackCount tiles 12 apart (count clamped to 1...3); the
    // stack is exactly as tall as a mix card.
    Q_INVOKABLE double stationTileHeight(int stackCount) const;

    bool operator==(const OstrelMetrics &other) const { return m_scale == other.m_scale; }

private:
    explicit OstrelMetrics(double scale) : m_scale(scale) {}
    double m_scale = 1;
};

namespace OstrelColumns {
constexpr double spacing = 16;
constexpr int minimumCount = 2;
// max(2, floor((width + 16) / (tile + 16))) with tile = tileWidth when given, else 150 × scale; when an
// even count is asked for, an odd result is lowered by one.
int count(bool even, std::optional<double> tileWidth, double width, double scale);
} // namespace OstrelColumns

} // namespace ostrel

Q_DECLARE_METATYPE(ostrel::OstrelMetrics)
