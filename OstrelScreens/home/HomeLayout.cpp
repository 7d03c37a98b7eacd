/*
 * Works out the home page's row order, card widths, column counts and station symbols from the
 * arguments alone. The functions keep no state and need no order of calls; homeArrangedRows
 * expects its wide flag from isWideHome.
 */
#include "OstrelScreens/home/HomeLayout.h"

#include "OstrelUI/layout/OstrelMetrics.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

namespace ostrel {

bool isWideHome(double contentWidth)
{
    return contentWidth >= homeWideWidth;
}

std::vector<HomeRow> homeArrangedRows(const std::vector<HomeRow> &rows, bool wide)
{
    const auto shows = [&](HomeRow row) { return std::find(rows.begin(), rows.end(), row) != rows.end(); };
    if (!wide || !shows(HomeRow::mixesForYou) || !shows(HomeRow::stations))
        return rows;
    std::vector<HomeRow> arranged;
    bool pairedPlaced = false;
    // Rows [stations, recentlyPlayed, mixesForYou] become [stations, recentlyPlayed]: the paired
    // row goes by the name of the member that came first.
    for (HomeRow row : rows) {
        const bool isPairMember = row == HomeRow::mixesForYou || row == HomeRow::stations;
        if (isPairMember && pairedPlaced)
            continue;
        pairedPlaced = pairedPlaced || isPairMember;
        arranged.push_back(row);
    }
    return arranged;
}

double homePairedMixWidth(double contentWidth, double scale)
{
    constexpr double spacing = 12;
    const double available = contentWidth - 48 - homeStationsColumn * scale - 28;
    // At width 810 and scale 1.2, available is 810 − 48 − 336 − 28 = 398 and n is round(410 / 272)
    // = 2. Two cards would be 193 wide, under 195, so one card takes all 398. The max keeps n from
    // reaching 0 or less when little room is left.
    const double n = std::max(1.0, std::round((available + spacing) / 272));
    double width = (available - (n - 1) * spacing) / n;
    if (n > 1 && width < 195)
        width = (available - (n - 2) * spacing) / (n - 1);
    return width > 0 ? width : 0;
}

int homeMixesColumns(double width, double scale, bool virtualFold)
{
    return OstrelColumns::count(false, virtualFold ? std::optional<double>(140 * scale) : std::nullopt, width - 48,
                                scale);
}

int homeCardColumns(bool hasFold)
{
    return hasFold ? 2 : 1;
}

std::string_view stationSymbol(Station station)
{
    switch (station) {
    case Station::library:
        return "dot.radiowaves.left.and.right";
    case Station::deepCuts:
        return "binoculars";
    case Station::favourites:
        return "heart.fill";
    }
    return "";
}

std::vector<HomeMix> homeKeptOrder(const std::vector<HomeMix> &shown, const std::vector<HomeMix> &ranked)
{
    // Shown A, B, C with ranked C, D, A gives A, C, D. For a repeated id, emplace keeps the first
    // rank, and the last loop appends the later ranked copies.
    std::unordered_map<std::string, std::size_t> rankedAt;
    for (std::size_t i = 0; i < ranked.size(); ++i)
        rankedAt.emplace(ranked[i].id(), i);
    std::vector<HomeMix> kept;
    kept.reserve(ranked.size());
    std::vector<bool> placed(ranked.size(), false);
    for (const HomeMix &mix : shown) {
        const auto at = rankedAt.find(mix.id());
        if (at == rankedAt.end() || placed[at->second])
            continue;
        placed[at->second] = true;
        kept.push_back(ranked[at->second]); // the fresh mix (its artwork may be new)
    }
    for (std::size_t i = 0; i < ranked.size(); ++i)
        if (!placed[i])
            kept.push_back(ranked[i]);
    return kept;
}

} // namespace ostrel
