#pragma once
// AppGroup: the application group whose settings suite and shared folder the application uses.
// The application model opens the settings store of this suite once and hands it to the stores and
// models it builds; the now-playing snapshot keeps its cover in the group's shared folder.
#include <string_view>

namespace ostrel::AppGroup {

inline constexpr std::string_view identifier = "group.dev.tolvane.ostrel";

} // namespace ostrel::AppGroup
