#pragma once
// The account tag that players of one account share: 64-bit FNV-1a over the UTF-8 of the server's ID,
// one zero byte and the UTF-8 of the user's ID, written as 16 upper-case hexadecimal digits.
// The zero byte keeps the two IDs apart ("ab" + "c" and "a" + "bc" give different tags).
#include <cstdint>
#include <string>
#include <string_view>

namespace ostrel {

inline constexpr uint64_t fnv1a64OffsetBasis = 0xcbf29ce484222325ULL;
inline constexpr uint64_t fnv1a64Prime = 0x100000001b3ULL;

// Continues an FNV-1a hash over `bytes`; start from fnv1a64OffsetBasis.
constexpr uint64_t fnv1a64(std::string_view bytes, uint64_t hash = fnv1a64OffsetBasis)
{
    for (const char c : bytes) {
        hash ^= static_cast<uint8_t>(c);
        hash *= fnv1a64Prime;
    }
    return hash;
}

std::string remoteAccountTag(std::string_view serverID, std::string_view userID);

} // namespace ostrel
