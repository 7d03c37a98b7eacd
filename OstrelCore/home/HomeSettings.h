#pragma once
// HomeSettings: which home rows the user switched off, and the order the rows stand in.
//
// Invariant: `order` holds every HomeRow exactly once. Everything that sets it from outside input
// (load, setOrder) normalises it: the first occurrence of each row is kept, repeats are dropped, and the
// rows not named are appended in declaration order.
//
// Stored in the settings store as one bool per row (homeRowSettingsKey; false hides the row, missing or
// unreadable shows it) and "homeOrder", an array of row raw values. Loading never fails.
#include "OstrelCore/home/HomeRow.h"

#include <set>
#include <vector>

namespace ostrel {

class SettingsStore;

struct HomeSettings {
    // The rows the user switched off.
    std::set<HomeRow> off;
    // The order of the rows on the home page; every row exactly once.
    std::vector<HomeRow> order{allHomeRows.begin(), allHomeRows.end()};

    bool operator==(const HomeSettings &) const = default;

    static HomeSettings load(const SettingsStore &store);
    // Writes all seven row keys and "homeOrder".
    void save(SettingsStore &store) const;

    void setOrder(const std::vector<HomeRow> &rows);
    bool isShown(HomeRow row) const { return !off.contains(row); }
    void setShown(HomeRow row, bool shown);
    // The rows of `order`, in that order, that are shown and have content.
    std::vector<HomeRow> visibleRows(const std::set<HomeRow> &withContent) const;

    // Keeps the first occurrence of each row, then appends the missing rows in declaration order.
    static std::vector<HomeRow> normalisedOrder(const std::vector<HomeRow> &rows);
};

} // namespace ostrel
