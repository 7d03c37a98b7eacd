#pragma once
// RepeatMode: how the queue continues past its end and which queue positions play next. The player
// fills the engine's window of next items with upcoming(); the stream cache chooses what to fetch
// ahead with it. JSON form: the raw text ("off", "all", "one"), as the play-on messages carry it.
#include "OstrelCore/json/Json.h"

#include <cstdint>
#include <vector>

namespace ostrel {

enum class RepeatMode { off, all, one };

constexpr auto enumTable(RepeatMode)
{
    return makeEnumTable<RepeatMode>({{RepeatMode::off, "off"}, {RepeatMode::all, "all"}, {RepeatMode::one, "one"}});
}

// The mode after this one in the repeat button's cycle: off, all, one, off.
RepeatMode next(RepeatMode mode);

// The queue positions that play after `position` in a queue of `length`, at most `limit` of them:
//   - empty when length or limit is 0 or less, or position lies outside 0 ..< length;
//   - off: position+1 ... up to, not including, min(position+1+limit, length);
//   - all: min(length, limit) positions (position+1) mod length, (position+2) mod length, ...
//     (so position itself comes last when limit reaches length);
//   - one: position alone.
std::vector<int64_t> upcoming(int64_t position, int64_t length, RepeatMode mode, int64_t limit);

} // namespace ostrel
