/*
 * Converts between a playlist, album or artist reference and the JSON text that serves as its
 * identifier. Neither direction lets a JsonError out: writing falls back to an empty string,
 * reading to no value.
 */
#include "Ostrel/commands/LibraryItemEntity.h"

#include <QDebug>

namespace ostrel {

std::string_view LibraryItemEntity::subtitle(Kind kind)
{
    switch (kind) {
    case Kind::playlist:
        return "Playlist";
    case Kind::album:
        return "Album";
    case Kind::artist:
        break;
    }
    return "Artist";
}

std::string LibraryItemEntity::identifier(const Ref &ref)
{
    // The codec writes objects with their keys in ascending order, compact.
    try {
        return encodeJson(ref);
    } catch (const JsonError &error) {
        qDebug("commands: an item reference cannot be written: %s", error.what());
        return {};
    }
}

LibraryItemEntity LibraryItemEntity::make(Ref ref)
{
    // The text is made before ref is moved into the entity; the other order would encode a
    // moved-from reference.
    std::string text = identifier(ref);
    return LibraryItemEntity{std::move(ref), std::move(text)};
}

std::optional<LibraryItemEntity::Ref> LibraryItemEntity::decode(std::string_view identifier)
{
    try {
        return decodeJson<Ref>(identifier);
    } catch (const JsonError &error) {
        qDebug("commands: skipped an item identifier: %s", error.describe().c_str());
        return std::nullopt;
    }
}

} // namespace ostrel
