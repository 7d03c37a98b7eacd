#pragma once
// The short texts the settings rows show.
//
//   secondsText(s)          s rounded to a whole number, halves away from zero, then " s" (6.5 → "7 s").
//   tracksText(n)           "1 track", else "<n> tracks".
//   qualityTitle(q)         "Original", "High", "Medium", "Low".
//   qualityDetail(q)        "The file as stored (lossless stays lossless)"; "AAC 256 kbps", 192, 128.
//   limitTitle(limit)       "No limit", else "<gigabytes> GB".
//   sweetFadesSummary(s)    "Off" while Smart crossfade is off; else "<secondsText> · gapless in
//                           albums", or "· fades in albums too" without gapless joins.
//   homeSummary(home)       "<shown rows> of 7".
//   storageSummary(b, l)    "<bytes> used" without a limit, else "<bytes> of <limit bytes> used", the
//                           counts written by byteCountText (OstrelUI/text/ByteCountText.h).
//   serverName(account)     the server's name; else the address's host; else the whole address.
//   homeRowDetail(row)      the second line of a home row's switch (empty for most rows).
//   homeRowDrop(order, dragged, target)
//                           a row dragged onto another: the offsets for moveRows (the dragged row
//                           takes the target's place), or none when the text names no row or the
//                           target is the dragged row or not in the order.
#include "OstrelCore/downloads/StorageLimit.h"
#include "OstrelCore/home/HomeSettings.h"
#include "OstrelCore/playback/PlaybackSettings.h"
#include "OstrelCore/values/Account.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ostrel {

std::string secondsText(double seconds);
std::string tracksText(int64_t count);
std::string qualityTitle(Quality quality);
std::string qualityDetail(Quality quality);
std::string limitTitle(StorageLimit limit);
std::string sweetFadesSummary(const PlaybackSettings &settings);
std::string homeSummary(const HomeSettings &home);
std::string storageSummary(int64_t usedBytes, StorageLimit limit);
std::string serverName(const Account &account);
std::string homeRowDetail(HomeRow row);

struct HomeRowMove {
    int from = 0;
    int destination = 0; // an offset in the order before the move
    bool operator==(const HomeRowMove &) const = default;
};
std::optional<HomeRowMove> homeRowDrop(const std::vector<HomeRow> &order, std::string_view dragged, HomeRow target);
// The order after moving the row at `from` to the offset `destination` (before the move).
std::vector<HomeRow> movedRows(std::vector<HomeRow> order, int from, int destination);

} // namespace ostrel
