/*
 * Turns the stored row switches and row order into a value that can be queried, and writes them
 * back. Loading and reordering both pass through normalisedOrder, so a list from outside, however
 * short or repetitive, ends as a full permutation of the rows. Hiding a row leaves its place in
 * the order untouched; visibleRows applies the switches and the content filter when asked.
 */
#include "OstrelCore/home/HomeSettings.h"

#include "OstrelPlatform/settings/SettingsStore.h"

#include <algorithm>

namespace ostrel {

std::vector<HomeRow> HomeSettings::normalisedOrder(const std::vector<HomeRow> &rows)
{
    std::vector<HomeRow> result;
    result.reserve(allHomeRows.size());
    const auto taken = [&](HomeRow row) { return std::find(result.begin(), result.end(), row) != result.end(); };
    for (const HomeRow row : rows)
        if (!taken(row))
            result.push_back(row);
    // The named rows are already in the result, so this adds just the rest: {stations, stations}
    // becomes stations, mixesForYou, genreAndDecadeMixes and so on.
    for (const HomeRow row : allHomeRows)
        if (!taken(row))
            result.push_back(row);
    return result;
}

HomeSettings HomeSettings::load(const SettingsStore &store)
{
    HomeSettings settings;
    for (const HomeRow row : allHomeRows) {
        // Only a stored false hides a row; a missing key, or one of another kind, leaves it shown.
        const auto shown = store.boolValue(settingsKey(homeRowSettingsKey(row)));
        if (shown && !*shown)
            settings.off.insert(row);
    }
    std::vector<HomeRow> stored;
    if (const auto array = store.arrayValue(settingsKey(SettingsKey::homeOrder))) {
        // One non-string element discards the whole stored order, whereas an unknown string is
        // skipped alone below.
        const bool allStrings =
            std::all_of(array->begin(), array->end(), [](const SettingsValue &value) { return value.isString(); });
        if (allStrings) {
            for (const SettingsValue &value : *array)
                if (const auto row = fromRawValue<HomeRow>(*value.asString()))
                    stored.push_back(*row);
        }
    }
    // With nothing usable stored, this yields the declaration order.
    settings.order = normalisedOrder(stored);
    return settings;
}

void HomeSettings::save(SettingsStore &store) const
{
    // Shown rows are written as true, so a false stored earlier is overwritten.
    for (const HomeRow row : allHomeRows)
        store.setBool(settingsKey(homeRowSettingsKey(row)), isShown(row));
    SettingsArray rows;
    rows.reserve(order.size());
    for (const HomeRow row : order)
        rows.emplace_back(rawValue(row));
    store.setArray(settingsKey(SettingsKey::homeOrder), std::move(rows));
}

void HomeSettings::setOrder(const std::vector<HomeRow> &rows)
{
    order = normalisedOrder(rows);
}

void HomeSettings::setShown(HomeRow row, bool shown)
{
    if (shown)
        off.erase(row);
    else
        off.insert(row);
}

std::vector<HomeRow> HomeSettings::visibleRows(const std::set<HomeRow> &withContent) const
{
    std::vector<HomeRow> rows;
    for (const HomeRow row : order)
        if (isShown(row) && withContent.contains(row))
            rows.push_back(row);
    return rows;
}

} // namespace ostrel
