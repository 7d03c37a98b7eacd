#pragma once
// File names made from outside text (a server's container hint, a stored file name) must name one file
// inside the folder they are joined to, never a path elsewhere.
//
// A safe path component is UTF-8 text that:
//   - is not empty and is at most 255 bytes (the longest file name of Linux file systems);
//   - is not "." or "..";
//   - holds no '/', no NUL and no other control character (U+0000..U+001F, U+007F): a newline or an
//     escape in a file name breaks logs, listings and shell use, and no name we make needs one;
//   - is valid UTF-8.
// Anything else (spaces, dots inside, leading dots such as ".mp4", non-ASCII letters) is allowed.
#include <QString>

#include <optional>
#include <string_view>

namespace ostrel {

bool isSafePathComponent(std::string_view component);

// folder + "/" + component when the component is safe, else none. The folder is trusted.
std::optional<QString> joinSafePathComponent(const QString &folder, std::string_view component);

} // namespace ostrel
