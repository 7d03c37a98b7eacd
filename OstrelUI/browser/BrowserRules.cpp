/*
 * Works out the column browser's height, keyboard steps and scrolling in plain C++ types, then
 * wraps the results for QML. The functions in browserRules hold the logic; the BrowserRules
 * methods convert lists, ids and negative indices on the way in and positions on the way out.
 * Positions from stepTarget count the first row as 0, so step subtracts one before it looks up an
 * id.
 */
#include "OstrelUI/browser/BrowserRules.h"

#include "OstrelUI/environment/QmlValues.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace browserRules {

double shownHeight(double height, double maxHeight)
{
    // NaN is tested first because std::max would return it when it is the first argument. The
    // ceiling is itself at least the minimum, so a height of 500 with a maxHeight of 100 still
    // gives 140.
    const double ceiling = std::isnan(maxHeight) ? minimumHeight : std::max(maxHeight, minimumHeight);
    const double wanted = std::isnan(height) ? minimumHeight : std::max(height, minimumHeight);
    return std::min(ceiling, wanted);
}

std::optional<std::size_t> stepTarget(const std::optional<std::string> &selection,
                                      const std::vector<std::string> &pinned, const std::vector<std::string> &items,
                                      int delta)
{
    std::vector<std::string> order;
    order.reserve(1 + pinned.size() + items.size());
    order.emplace_back();
    order.insert(order.end(), pinned.begin(), pinned.end());
    order.insert(order.end(), items.begin(), items.end());
    std::size_t current = 0;
    if (selection) {
        // The search skips the first row's empty entry. An id that is both pinned and listed is
        // found at its pinned position, the earlier one.
        const auto found = std::find(order.begin() + 1, order.end(), *selection);
        current = found == order.end() ? 0 : std::size_t(found - order.begin());
    }
    const auto last = int64_t(order.size()) - 1;
    // Signed arithmetic, so a step up from position 0 clamps instead of wrapping. With two pinned
    // ids and three items the last position is 5; stepping down from there stays at 5 and yields
    // none.
    const auto target = std::size_t(std::clamp<int64_t>(int64_t(current) + delta, 0, last));
    if (target == current)
        return std::nullopt;
    return target;
}

Scroll scrollToSelection(std::optional<std::size_t> selected, std::optional<std::size_t> firstVisible,
                         std::optional<std::size_t> lastVisible, int stepped)
{
    if (!selected)
        return {};
    const bool visible = firstVisible && lastVisible && *selected >= *firstVisible && *selected <= *lastVisible;
    if (visible)
        return {};
    // Item 7 puts item 5 at the top; items 0 and 1 scroll to item 0, since the index is unsigned
    // and must not go below it.
    if (stepped == 0)
        return {Scroll::Kind::top, *selected >= 2 ? *selected - 2 : 0};
    if (firstVisible)
        return {*selected < *firstVisible ? Scroll::Kind::top : Scroll::Kind::bottom, *selected};
    // With no visible range to compare against, the direction of the step picks the edge.
    return {stepped < 0 ? Scroll::Kind::top : Scroll::Kind::bottom, *selected};
}

} // namespace browserRules

namespace {

std::vector<std::string> stdList(const QStringList &list)
{
    std::vector<std::string> result;
    result.reserve(std::size_t(list.size()));
    for (const QString &text : list)
        result.push_back(text.toStdString());
    return result;
}

std::optional<std::size_t> index(int value)
{
    return value >= 0 ? std::optional(std::size_t(value)) : std::nullopt;
}

} // namespace

double BrowserRules::shownHeight(double height, double maxHeight) const
{
    return browserRules::shownHeight(height, maxHeight);
}

QVariant BrowserRules::step(const QVariant &selection, const QStringList &pinned, const QStringList &items,
                            int delta) const
{
    const QVariant plain = plainValue(selection);
    const std::optional<std::string> selected =
        plain.isValid() ? std::optional(plain.toString().toStdString()) : std::nullopt;
    const std::optional<std::size_t> target =
        browserRules::stepTarget(selected, stdList(pinned), stdList(items), delta);
    if (!target)
        return {};
    if (*target == 0)
        return QString();
    const auto position = qsizetype(*target) - 1;
    // With two pinned ids, target 3 is position 2, the first item.
    return position < pinned.size() ? pinned[position] : items[position - pinned.size()];
}

QVariantMap BrowserRules::scroll(int selected, int firstVisible, int lastVisible, int stepped) const
{
    const browserRules::Scroll result =
        browserRules::scrollToSelection(index(selected), index(firstVisible), index(lastVisible), stepped);
    // Indexed by Scroll::Kind, so the names must stay in the order of its enumerators.
    static const char *const kinds[] = {"none", "top", "bottom"};
    return {{QStringLiteral("kind"), QString::fromLatin1(kinds[int(result.kind)])},
            {QStringLiteral("index"), int(result.index)}};
}

} // namespace ostrel
