#pragma once
// Small builders the core tests share.
#include "OstrelCore/ItemID.h"

#include <string>

namespace ostrel::test {

// A Jellyfin item id with this raw value.
inline ItemID id(std::string raw) { return ItemID::jellyfin(std::move(raw)); }

} // namespace ostrel::test
