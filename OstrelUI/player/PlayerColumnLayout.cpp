/*
 * Lays out the player's vertical column and a one-child wrapper of limited width. Pure functions
 * turn the fold, the bounds and the children's heights into frames or a width; the two items feed
 * them and apply the result in updatePolish(). Changed parameters and children only schedule a
 * pass with polish(), so several changes before a frame share one. The result goes two ways: up to
 * the parent as the implicit size, and down to the children as positions and sizes.
 */
#include "OstrelUI/player/PlayerColumnLayout.h"

#include "OstrelUI/environment/OstrelEnvironment.h"
#include "OstrelUI/environment/QmlValues.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {
constexpr double wideCover = 493;
constexpr double wideGapMax = 56;
constexpr double standardCover = 340;
constexpr double standardColumn = 420;
} // namespace

ColumnLayoutParameters playerColumnParameters(const std::optional<OstrelFold> &fold, std::optional<double> maxCover)
{
    ColumnLayoutParameters parameters;
    // Tested before the plain presence of a fold, which would match a virtual one as well.
    if (fold && fold->isVirtual()) {
        parameters = {wideCover, wideCover, wideGapMax};
    } else if (fold) {
        parameters = {standardCover, std::nullopt, std::nullopt};
    } else {
        parameters = {standardCover, standardColumn, std::nullopt};
    }
    // Replaces only the cover's own limit. columnMax stays, so maxCover 600 with a virtual fold
    // still gives a cover of at most 493.
    if (maxCover)
        parameters.maxCover = *maxCover;
    return parameters;
}

QSizeF playerColumnSize(const ColumnLayoutParameters &parameters, std::optional<double> width,
                        std::optional<double> height)
{
    return {width.value_or(parameters.maxCover), height.value_or(2 * parameters.maxCover)};
}

ColumnPlacement placePlayerColumn(const ColumnLayoutParameters &parameters, const QRectF &bounds, int count,
                                  const std::function<double(int, double)> &heightAt)
{
    ColumnPlacement placement;
    const double width = bounds.width();
    const double height = bounds.height();
    const double narrowWidth = std::min(parameters.columnMax.value_or(width), width);

    // A negative count gives an empty list. The cover's entry stays 0, so the sum below holds only
    // the other children's heights.
    std::vector<double> heights(std::size_t(std::max(count, 0)), 0.0);
    for (int i = 0; i < count; ++i) {
        if (i == 1)
            continue; // the cover is sized by the layout
        heights[std::size_t(i)] = heightAt(i, i == 0 ? width : narrowWidth);
    }
    double sum = 0;
    for (const double h : heights)
        sum += h;
    // At least 1, because the gap is divided by it even with one child or none.
    const double gaps = std::max(count - 1, 1);
    const double free = height - sum - ColumnPlacement::minimumGap * gaps;

    // Example: bounds 400 × 800, maxCover 340, columnMax 420, five children whose heights without
    // the cover add up to 224. free is 800 - 224 - 4 × 16 = 512, the cover min(340, 400, 512) =
    // 340 and the gap (512 - 340) / 4 + 16 = 59, which fills the 800 exactly.
    double cover = 0;
    if (count >= 2)
        cover = std::max(std::min({parameters.maxCover, narrowWidth, free}), 0.0);
    double gap = 0;
    if (free >= 0) {
        gap = std::max(free - cover, 0.0) / gaps + ColumnPlacement::minimumGap;
    } else {
        // With height 300, sum 260 and four gaps, free is -24 and each gap shrinks to 10. With sum
        // 320 the gaps are 0 and the last child ends 20 below the bounds.
        cover = 0;
        gap = std::max((height - sum) / gaps, 0.0);
    }
    // Capping a gap of 59 at 56 over four gaps leaves 12: 6 are added below the header, and the
    // other 6 stay empty because nothing is placed there.
    double surplus = 0;
    if (parameters.gapMax && gap > *parameters.gapMax) {
        surplus = (gap - *parameters.gapMax) * gaps;
        gap = *parameters.gapMax;
    }

    placement.cover = cover;
    placement.gap = gap;
    placement.surplus = surplus;
    double y = bounds.top();
    const double centreX = bounds.center().x();
    for (int i = 0; i < count; ++i) {
        QSizeF size;
        if (i == 1)
            size = {cover, cover};
        else if (i == 0)
            size = {width, heights[0]};
        else
            size = {narrowWidth, heights[std::size_t(i)]};
        placement.frames.emplace_back(centreX - size.width() / 2, y, size.width(), size.height());
        y += (i == 1 ? cover : heights[std::size_t(i)]) + gap;
        if (i == 0)
            y += surplus / 2;
    }
    return placement;
}

double huggingWidth(double minWidth, double maxWidth, bool followsOffer, std::optional<double> offer, double natural)
{
    // Once there is an offer, minWidth plays no part: offer 100, maxWidth 400 and natural 250 give
    // 100 even if minWidth is 200.
    if (followsOffer)
        return offer ? std::min({*offer, maxWidth, natural}) : minWidth;
    // The maximum is applied last, so it wins if the two limits cross. Between 200 and 400, a
    // natural 120 becomes 200 and 520 becomes 400.
    return std::min(std::max(minWidth, natural), maxWidth);
}

// ---- OstrelPlayerColumn

OstrelPlayerColumn::OstrelPlayerColumn(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, false);
}

QVariant OstrelPlayerColumn::maxCover() const
{
    return m_maxCover ? QVariant(*m_maxCover) : QVariant();
}

void OstrelPlayerColumn::setMaxCover(const QVariant &maxCover)
{
    const auto value = optionalNumber(maxCover);
    if (value == m_maxCover)
        return;
    m_maxCover = value;
    emit maxCoverChanged();
    polish();
}

void OstrelPlayerColumn::componentComplete()
{
    QQuickItem::componentComplete();
    m_foldConnection =
        connect(OstrelEnvironment::of(this), &OstrelEnvironment::foldChanged, this, [this] { polish(); });
    // Children may have been watched already in itemChange(); the unique connections in watch()
    // make the second call harmless.
    for (QQuickItem *child : childItems())
        watch(child);
    polish();
}

void OstrelPlayerColumn::watch(QQuickItem *child)
{
    connect(child, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish, Qt::UniqueConnection);
    connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish, Qt::UniqueConnection);
}

// Layout indices count visible children only. While the first child is hidden, the second is laid
// out as the header and the third as the square cover.
std::vector<QQuickItem *> OstrelPlayerColumn::children() const
{
    std::vector<QQuickItem *> items;
    for (QQuickItem *child : childItems()) {
        if (child->isVisible())
            items.push_back(child);
    }
    return items;
}

void OstrelPlayerColumn::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemChildAddedChange && value.item) {
        watch(value.item);
        polish();
    } else if (change == ItemChildRemovedChange) {
        polish();
    }
    QQuickItem::itemChange(change, value);
}

void OstrelPlayerColumn::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Frames are relative to the item, so a mere move needs no new pass.
    if (newGeometry.size() != oldGeometry.size())
        polish();
}

void OstrelPlayerColumn::updatePolish()
{
    // Resizing children below can emit signals that lead back here; a nested pass must not replace
    // m_placement while the outer one is using it.
    if (m_placing)
        return;
    m_placing = true;
    const auto parameters = playerColumnParameters(OstrelEnvironment::of(this)->foldValue(), m_maxCover);
    const QSizeF natural = playerColumnSize(parameters, std::nullopt, std::nullopt);
    // Must come before width() and height() are read: without an explicit size, the item takes its
    // implicit one.
    setImplicitSize(natural.width(), natural.height());
    const auto items = children();
    m_placement =
        placePlayerColumn(parameters, QRectF(0, 0, width(), height()), int(items.size()), [&](int i, double offered) {
            QQuickItem *child = items[std::size_t(i)];
            // The width has to be set before the height is read, since wrapped text gets its
            // implicit height from its width.
            child->setWidth(offered);
            return child->implicitHeight();
        });
    for (std::size_t i = 0; i < items.size(); ++i) {
        const QRectF &frame = m_placement.frames[i];
        items[i]->setPosition(frame.topLeft());
        items[i]->setSize(frame.size());
    }
    m_placing = false;
    // Sent after every pass, changed or not; coverSide and gap notify through it, so m_placement
    // must be complete by now.
    emit placed();
}

// ---- HuggingColumn

HuggingColumn::HuggingColumn(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, false);
}

void HuggingColumn::setMinWidth(double width)
{
    if (width == m_minWidth)
        return;
    m_minWidth = width;
    emit parametersChanged();
    polish();
}

void HuggingColumn::setMaxWidth(double width)
{
    if (width == m_maxWidth)
        return;
    m_maxWidth = width;
    emit parametersChanged();
    polish();
}

void HuggingColumn::setFollowsOffer(bool follows)
{
    if (follows == m_followsOffer)
        return;
    m_followsOffer = follows;
    emit parametersChanged();
    polish();
}

QVariant HuggingColumn::offer() const
{
    return m_offer ? QVariant(*m_offer) : QVariant();
}

void HuggingColumn::setOffer(const QVariant &offer)
{
    const auto value = optionalNumber(offer);
    if (value == m_offer)
        return;
    m_offer = value;
    emit parametersChanged();
    polish();
}

QQuickItem *HuggingColumn::child() const
{
    const auto items = childItems();
    return items.isEmpty() ? nullptr : items.first();
}

void HuggingColumn::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemChildAddedChange && value.item) {
        // A child that leaves and returns keeps its old connections; the unique flag prevents
        // doubles.
        connect(value.item, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish, Qt::UniqueConnection);
        connect(value.item, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish, Qt::UniqueConnection);
        polish();
    }
    QQuickItem::itemChange(change, value);
}

void HuggingColumn::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // The child follows at once. If its implicit height changes with the new width, that signal
    // schedules a pass that updates the implicit size.
    if (QQuickItem *item = child())
        item->setSize(newGeometry.size());
}

void HuggingColumn::updatePolish()
{
    QQuickItem *item = child();
    if (!item) {
        // No child counts as a natural width of 0, so minWidth can still hold the space open, up
        // to maxWidth.
        setImplicitSize(huggingWidth(m_minWidth, m_maxWidth, m_followsOffer, m_offer, 0), 0);
        return;
    }
    const double width = huggingWidth(m_minWidth, m_maxWidth, m_followsOffer, m_offer, item->implicitWidth());
    setImplicitSize(width, item->implicitHeight());
    item->setPosition({0, 0});
    // The item's real size, not the local `width`: the parent may have given it a size other than
    // the implicit one.
    item->setSize({this->width(), this->height()});
}

} // namespace ostrel
