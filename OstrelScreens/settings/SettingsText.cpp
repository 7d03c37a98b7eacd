/*
 * Builds the short texts of the settings rows from plain values and computes how a dragged home
 * row moves. The functions keep no state. A drop takes two steps: homeRowDrop turns the dragged
 * row and its target into offsets, and movedRows applies such offsets to a copy of the order.
 */
#include "OstrelScreens/settings/SettingsText.h"

#include "OstrelUI/text/ByteCountText.h"

#include <QUrl>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace ostrel {

std::string secondsText(double seconds)
{
    // NaN and infinities become 0 (shown as "0 s"), because converting them to an integer is
    // undefined.
    const double whole = std::isfinite(seconds) ? std::round(seconds) : 0.0;
    return std::to_string(static_cast<int64_t>(whole)) + " s";
}

std::string tracksText(int64_t count)
{
    return count == 1 ? std::string("1 track") : std::to_string(count) + " tracks";
}

std::string qualityTitle(Quality quality)
{
    switch (quality) {
    case Quality::original:
        return "Original";
    case Quality::high:
        return "High";
    case Quality::medium:
        return "Medium";
    case Quality::low:
        return "Low";
    }
    return {};
}

std::string qualityDetail(Quality quality)
{
    if (quality == Quality::original)
        return "The file as stored (lossless stays lossless)";
    const int index = static_cast<int>(quality); // high 1, medium 2, low 3
    // Each step below high takes off 64: medium is 256 - 64 * 1 = 192, low 256 - 64 * 2 = 128. The
    // sum relies on the enumerators' numeric order.
    return "AAC " + std::to_string(256 - 64 * (index - 1)) + " kbps";
}

std::string limitTitle(StorageLimit limit)
{
    const auto gigabytes = storageLimitGigabytes(limit);
    return gigabytes ? std::to_string(*gigabytes) + " GB" : std::string("No limit");
}

std::string sweetFadesSummary(const PlaybackSettings &settings)
{
    if (!settings.sweetFades)
        return "Off";
    return secondsText(settings.fadeSeconds) + " \u00b7 " +
           (settings.gaplessWithinAlbums ? "gapless in albums" : "fades in albums too");
}

std::string homeSummary(const HomeSettings &home)
{
    const auto shown =
        std::count_if(allHomeRows.begin(), allHomeRows.end(), [&](HomeRow row) { return home.isShown(row); });
    return std::to_string(shown) + " of " + std::to_string(allHomeRows.size());
}

std::string storageSummary(int64_t usedBytes, StorageLimit limit)
{
    const std::string used = byteCountText(usedBytes).toStdString();
    const auto limitBytes = storageLimitBytes(limit);
    if (!limitBytes)
        return used + " used";
    return used + " of " + byteCountText(*limitBytes).toStdString() + " used";
}

std::string serverName(const Account &account)
{
    if (account.serverName)
        return *account.serverName;
    // Fully encoded, so an international host name shows in its ASCII form.
    const QString host = account.serverURL.host(QUrl::FullyEncoded);
    if (!host.isEmpty())
        return host.toStdString();
    return account.serverURL.toString(QUrl::FullyEncoded).toStdString();
}

std::string homeRowDetail(HomeRow row)
{
    switch (row) {
    case HomeRow::stations:
        return "Library radio, Deep cuts, Favourites";
    case HomeRow::onThisDay:
        return "Albums released on today's date";
    default:
        return {};
    }
}

std::optional<HomeRowMove> homeRowDrop(const std::vector<HomeRow> &order, std::string_view dragged, HomeRow target)
{
    const auto draggedRow = fromRawValue<HomeRow>(dragged);
    if (!draggedRow)
        return std::nullopt;
    const auto source = std::find(order.begin(), order.end(), *draggedRow);
    const auto into = std::find(order.begin(), order.end(), target);
    if (source == order.end() || into == order.end() || source == into)
        return std::nullopt;
    const int s = int(source - order.begin());
    const int t = int(into - order.begin());
    // Downwards the offset is one past the target, since it counts the dragged row still in place.
    // In A B C D, A dropped on C gives {0, 3} and ends as B C A D; D dropped on B gives {3, 1} and
    // A D B C.
    return HomeRowMove{s, s < t ? t + 1 : t};
}

std::vector<HomeRow> movedRows(std::vector<HomeRow> order, int from, int destination)
{
    // A destination equal to the size is valid and means the end; offsets out of range return the
    // order unchanged.
    if (from < 0 || from >= int(order.size()) || destination < 0 || destination > int(order.size()))
        return order;
    const HomeRow row = order[std::size_t(from)];
    order.erase(order.begin() + from);
    // Erasing shifts later rows up by one, so {0, 3} inserts at 2. A destination of from or from +
    // 1 leaves the order as it was.
    const int at = destination > from ? destination - 1 : destination;
    order.insert(order.begin() + at, row);
    return order;
}

} // namespace ostrel
