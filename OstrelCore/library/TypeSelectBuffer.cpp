/*
 * Gathers keystrokes into a prefix and finds the row it selects. type and continues work on the
 * buffer's own state, while the static searches take the prefix as an argument and read rows
 * through callbacks. Both searches fold the prefix once and share one loop.
 */
#include "OstrelCore/library/TypeSelectBuffer.h"

#include "OstrelCore/library/NameRules.h"
#include "OstrelPlatform/system/TextServices.h"

namespace ostrel {
namespace {

std::optional<int64_t> search(const std::string &foldedPrefix, int64_t lower, int64_t upper,
                              const TypeSelectBuffer::SkipFunction *skip, const TypeSelectBuffer::NameFunction &name)
{
    for (int64_t row = lower; row < upper; ++row) {
        // Tested before name is called, so a skipped row's name is not fetched.
        if (skip != nullptr && (*skip)(row))
            continue;
        const std::optional<std::string> rowName = name(row);
        if (rowName && fold(trimmedWhitespace(*rowName)).starts_with(foldedPrefix))
            return row;
    }
    return std::nullopt;
}

} // namespace

bool TypeSelectBuffer::continues(Date now) const
{
    return !prefix.empty() && lastTyped && (now - *lastTyped) < joinWindowSeconds;
}

const std::string &TypeSelectBuffer::type(std::string_view text, Date now)
{
    if (continues(now))
        prefix += text;
    else
        prefix = std::string(text);
    // Each keystroke restarts the window, so text typed at 0, 0.9 and 1.8 s is still one prefix; a
    // gap of exactly 1.0 s starts over.
    lastTyped = now;
    return prefix;
}

void TypeSelectBuffer::reset()
{
    prefix.clear();
    lastTyped.reset();
}

std::optional<int64_t> TypeSelectBuffer::firstMatch(std::string_view prefix, int64_t lower, int64_t upper,
                                                    const NameFunction &name)
{
    const std::string folded = fold(prefix);
    // Every name starts with the empty string, so without this check the first named row would
    // match.
    if (folded.empty() || lower >= upper)
        return std::nullopt;
    return search(folded, lower, upper, nullptr, name);
}

std::optional<int64_t> TypeSelectBuffer::firstMatchSkipping(std::string_view prefix, int64_t lower, int64_t upper,
                                                            const SkipFunction &skip, const NameFunction &name)
{
    const std::string folded = fold(prefix);
    if (folded.empty() || lower >= upper)
        return std::nullopt;
    if (const std::optional<int64_t> row = search(folded, lower, upper, &skip, name))
        return row;
    return search(folded, lower, upper, nullptr, name);
}

} // namespace ostrel
