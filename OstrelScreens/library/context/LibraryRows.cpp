/*
 * Turns library values into what a QML list asks for. LibraryRows<T> calls in here by overload:
 * rowRoleNames() gives the names for a row type, rowValue() reads one role of a row, and rowForm()
 * gives the whole value. The small helpers at the top convert single fields and turn an absent one
 * into an invalid QVariant. The list order in rowRoleNames() and the case numbers in rowValue()
 * are tied only by position, so they must change together. The functions at the end convert load
 * states, letter indexes and id sets for the page models.
 */
#include "OstrelScreens/library/context/LibraryRows.h"

#include "OstrelScreens/library/context/QmlForms.h"

#include <initializer_list>

namespace ostrel {

namespace {

// Numbers the names upwards from Qt::UserRole in the order given. In the Genre list "albumCount"
// stands third, so it gets Qt::UserRole + 2, which rowValue() handles as case 2.
QHash<int, QByteArray> names(std::initializer_list<const char *> roles)
{
    QHash<int, QByteArray> out;
    int role = Qt::UserRole;
    for (const char *name : roles)
        out.insert(role++, QByteArray(name));
    return out;
}

QVariant text(const std::string &value)
{
    // fromStdString() reads the bytes as UTF-8.
    return QString::fromStdString(value);
}

QVariant text(const std::optional<std::string> &value)
{
    // Only a missing text becomes an invalid QVariant; a text that is present but empty stays a
    // valid empty string.
    return value ? text(*value) : QVariant();
}

QVariant id(const ItemID &value)
{
    return QString::fromStdString(value.rawValue);
}

QVariant id(const std::optional<ItemID> &value)
{
    return value ? id(*value) : QVariant();
}

// Keeps the number's own type in the QVariant. A present 0 stays a valid 0, so a page can tell
// "none" from "not known".
template <typename T>
QVariant number(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

// Gives only the id part of the artwork; artworkTag() gives the other part, and both are invalid
// when there is no artwork.
QVariant artworkItem(const std::optional<Artwork> &artwork)
{
    return artwork ? id(artwork->item) : QVariant();
}

QVariant artworkTag(const std::optional<Artwork> &artwork)
{
    return artwork ? text(artwork->tag) : QVariant();
}

// Three outcomes: true, false, or invalid when the value is not known. Testing the optional and
// then wrapping *value keeps a known false from reading as unknown.
QVariant flag(const std::optional<bool> &value)
{
    return value ? QVariant(*value) : QVariant();
}

} // namespace

// The pointer only selects the overload by type and is never read; LibraryRows passes a null one.
QHash<int, QByteArray> rowRoleNames(const Artist *)
{
    return names({"id", "name", "sortName", "genre", "albumCount", "photoItem", "photoTag", "isFavourite"});
}

QHash<int, QByteArray> rowRoleNames(const Album *)
{
    return names({"id", "title", "artist", "artistID", "year", "artworkItem", "artworkTag", "isFavourite"});
}

QHash<int, QByteArray> rowRoleNames(const Playlist *)
{
    return names({"id", "name", "trackCount", "duration", "artworkItem", "artworkTag"});
}

QHash<int, QByteArray> rowRoleNames(const Genre *)
{
    return names({"id", "name", "albumCount"});
}

QHash<int, QByteArray> rowRoleNames(const MusicFolder *)
{
    return names({"id", "name", "artworkItem", "artworkTag"});
}

// Nine names, so the roles run from Qt::UserRole to Qt::UserRole + 8. Inserting a name in the
// middle shifts every later one, and the cases of rowValue(const Track &) must shift with it.
QHash<int, QByteArray> rowRoleNames(const Track *)
{
    return names(
        {"id", "title", "artist", "albumTitle", "albumID", "duration", "artworkItem", "artworkTag", "isFavourite"});
}

QVariant rowValue(const Artist &artist, int role)
{
    // Built-in roles lie below Qt::UserRole and give a negative number here: Qt::DisplayRole is 0,
    // which becomes -256 and matches no case.
    switch (role - Qt::UserRole) {
    case 0:
        return id(artist.id);
    case 1:
        return text(artist.name);
    case 2:
        return text(artist.sortName);
    case 3:
        return text(artist.genre);
    case 4:
        return number(artist.albumCount);
    case 5:
        return artworkItem(artist.photo);
    case 6:
        return artworkTag(artist.photo);
    case 7:
        return flag(artist.isFavourite);
    }
    // Reached for a role this row type does not have. rowFormRole does not come this far, since
    // LibraryRows::data() sends it to rowForm() first.
    return {};
}

QVariant rowValue(const Album &album, int role)
{
    switch (role - Qt::UserRole) {
    case 0:
        return id(album.id);
    case 1:
        return text(album.title);
    case 2:
        return text(album.artist);
    case 3:
        return id(album.artistID);
    case 4:
        return number(album.year);
    case 5:
        // The item and tag roles each call artwork() anew and take one part of the result.
        return artworkItem(album.artwork());
    case 6:
        return artworkTag(album.artwork());
    case 7:
        return flag(album.isFavourite);
    }
    return {};
}

QVariant rowValue(const Playlist &playlist, int role)
{
    switch (role - Qt::UserRole) {
    case 0:
        return id(playlist.id);
    case 1:
        return text(playlist.name);
    case 2:
        return number(playlist.trackCount);
    case 3:
        return number(playlist.duration);
    case 4:
        return artworkItem(playlist.artwork);
    case 5:
        return artworkTag(playlist.artwork);
    }
    return {};
}

QVariant rowValue(const Genre &genre, int role)
{
    switch (role - Qt::UserRole) {
    case 0:
        return id(genre.id);
    case 1:
        return text(genre.name);
    case 2:
        return number(genre.albumCount);
    }
    return {};
}

QVariant rowValue(const MusicFolder &folder, int role)
{
    switch (role - Qt::UserRole) {
    case 0:
        return id(folder.id);
    case 1:
        return text(folder.name);
    case 2:
        return artworkItem(folder.artwork);
    case 3:
        return artworkTag(folder.artwork);
    }
    return {};
}

QVariant rowValue(const Track &track, int role)
{
    switch (role - Qt::UserRole) {
    case 0:
        return id(track.id());
    case 1:
        return text(track.title());
    case 2:
        return text(track.artist());
    case 3:
        return text(track.albumTitle());
    case 4:
        return id(track.albumID());
    case 5:
        return number(track.duration());
    case 6:
        return artworkItem(track.artwork());
    case 7:
        return artworkTag(track.artwork());
    case 8:
        return flag(track.isFavourite());
    }
    return {};
}

// The failed case breaks out to the last return, so a value outside the enum reads as "failed"
// too. With no default label, a compiler that warns about switches can point out a newly added
// state.
QString loadStateName(LoadState state)
{
    switch (state) {
    case LoadState::loading:
        return QStringLiteral("loading");
    case LoadState::ready:
        return QStringLiteral("ready");
    case LoadState::unreachable:
        return QStringLiteral("unreachable");
    case LoadState::failed:
        break;
    }
    return QStringLiteral("failed");
}

QString loadStateText(LoadState state)
{
    // A state without a message becomes an empty string, not an undefined value, so the QString
    // property built on it always has a text.
    return QString::fromStdString(loadStateMessage(state).value_or(std::string()));
}

QVariantMap letterIndexMap(const std::map<std::string, ItemID> &index)
{
    QVariantMap out;
    for (const auto &[letter, item] : index)
        out.insert(QString::fromStdString(letter), QString::fromStdString(item.rawValue));
    return out;
}

QStringList rawTexts(const std::unordered_set<ItemID> &ids)
{
    QStringList out;
    out.reserve(static_cast<qsizetype>(ids.size()));
    for (const ItemID &item : ids)
        out.push_back(QString::fromStdString(item.rawValue));
    // An unordered_set has no fixed iteration order. Sorting makes equal sets give equal lists, so
    // {"b", "a"} reads as "a", "b" however it was filled.
    out.sort();
    return out;
}

// These overloads keep the JSON conversion out of the header that the row template lives in.
// Nothing is cached: each read of `form` encodes the value to JSON text and parses it again. A
// value that cannot be encoded gives an invalid QVariant.
QVariant rowForm(const Artist &artist)
{
    return qmlForms::qmlForm(artist);
}

QVariant rowForm(const Album &album)
{
    return qmlForms::qmlForm(album);
}

QVariant rowForm(const Playlist &playlist)
{
    return qmlForms::qmlForm(playlist);
}

QVariant rowForm(const Genre &genre)
{
    return qmlForms::qmlForm(genre);
}

QVariant rowForm(const MusicFolder &folder)
{
    return qmlForms::qmlForm(folder);
}

QVariant rowForm(const Track &track)
{
    return qmlForms::qmlForm(track);
}

} // namespace ostrel
