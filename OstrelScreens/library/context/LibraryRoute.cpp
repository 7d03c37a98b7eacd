/*
 * Derives a display title from a category's raw value and a hash from a route's case and payload.
 */
#include "OstrelScreens/library/context/LibraryRoute.h"

#include <QChar>
#include <QString>

namespace ostrel {

std::string libraryCategoryTitle(LibraryCategory category)
{
    // The raw values are single words: capitalising the words is capitalising the first letter.
    QString raw = QString::fromUtf8(rawValue(category).data(), qsizetype(rawValue(category).size()));
    // An empty raw value has no first character to change.
    if (!raw.isEmpty())
        raw[0] = raw[0].toTitleCase();
    return raw.toStdString();
}

std::size_t hashOf(const LibraryRoute &route)
{
    // The index keeps an artist route and a browseArtist route of the same artist apart.
    const std::size_t index = route.value.index();
    return std::visit(
        [index](const auto &c) -> std::size_t {
            // Only cases with a payload have _0; the others hash their index with 0, so mixes
            // gives hashCombine(7, 0).
            if constexpr (requires { c._0; }) {
                if constexpr (std::is_same_v<std::decay_t<decltype(c._0)>, LibraryCategory>)
                    return hashCombine(index, std::hash<std::string_view>{}(rawValue(c._0)));
                else
                    return hashCombine(index, hashOf(c._0));
            } else {
                return hashCombine(index, 0);
            }
        },
        route.value);
}

} // namespace ostrel
