#pragma once
// The home page's layout rules, pure and tested case by case:
//   isWideHome(w)                 the page is wide from 760 points (0 until measured: never wide).
//   homeArrangedRows(rows, wide)  on a wide page showing both Mixes for you and Stations, the two
//                                 become one paired row at the place of whichever comes first (the
//                                 other is dropped); otherwise the rows unchanged.
//   homePairedMixWidth(w, s)      the card width of the paired row: available = w − 48 − 280 × s − 28;
//                                 n = max(1, round((available + 12) / 272)); width = (available −
//                                 (n − 1) × 12) / n, and one card fewer when that is below 195; 0 when
//                                 not positive.
//   homeMixesColumns(w, s, fold)  the columns of the genre and decade mixes page: OstrelColumns::count
//                                 of w − 48 with tiles of 140 × s under a virtual fold, else 150 × s.
//   homeCardColumns(fold)         the Recently played and On this day pages: 2 with a fold, else 1.
//   stationSymbol(station)        "dot.radiowaves.left.and.right", "binoculars", "heart.fill".
//   homeKeptOrder(shown, ranked)  a row rebuilt while it shows does not reorder itself: the mixes of
//                                 `ranked` that `shown` holds come first in `shown`'s order, then the
//                                 others in `ranked`'s order; a mix `ranked` lacks goes. `ranked` when
//                                 nothing shows.
#include "OstrelCore/home/HomeMix.h"
#include "OstrelCore/home/HomeRow.h"
#include "OstrelCore/home/Station.h"

#include <string_view>
#include <vector>

namespace ostrel {

inline constexpr double homeWideWidth = 760;
inline constexpr double homeStationsColumn = 280;

bool isWideHome(double contentWidth);
std::vector<HomeRow> homeArrangedRows(const std::vector<HomeRow> &rows, bool wide);
double homePairedMixWidth(double contentWidth, double scale);
int homeMixesColumns(double width, double scale, bool virtualFold);
int homeCardColumns(bool hasFold);
std::string_view stationSymbol(Station station);
std::vector<HomeMix> homeKeptOrder(const std::vector<HomeMix> &shown, const std::vector<HomeMix> &ranked);

} // namespace ostrel
