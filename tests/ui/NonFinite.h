// The values that are not finite numbers, which the layout, drawing and text rules must survive.
#pragma once

#include <limits>

namespace ostrel::test {

inline constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
inline constexpr double inf = std::numeric_limits<double>::infinity();

} // namespace ostrel::test
