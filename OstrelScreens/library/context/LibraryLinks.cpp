/*
 * Reads one row of a model whose value type is not known in advance: the model is cast to
 * LibraryRows of one type after another, and the first cast that gives a value decides the result.
 * The functions keep no state. A missing model, another kind of rows or a row without a value ends
 * in an empty string or in no action.
 */
#include "OstrelScreens/library/context/LibraryLinks.h"

#include "OstrelCore/json/Json.h"
#include "OstrelCore/values/CollectionRef.h"
#include "OstrelScreens/library/context/LibraryRows.h"
#include "OstrelScreens/library/context/LibraryText.h"
#include "OstrelUI/table/TrackValues.h"
#include "OstrelUI/text/OstrelStatusLine.h"

#include <optional>

namespace ostrel {

namespace {

// The value shown at a row of rows when they list Ts (through the rows' own order); none otherwise.
template <typename T>
std::optional<T> valueAt(QAbstractItemModel *rows, int row)
{
    // A cast of null is null too, so a missing model and rows of another type both end as none.
    // The value is returned as a copy, which callers may move from without touching the model.
    const auto *list = dynamic_cast<const LibraryRows<T> *>(rows);
    const T *value = list ? list->at(row) : nullptr;
    return value ? std::optional<T>(*value) : std::nullopt;
}

// Genre rows match no branch here, so reference() gives "" for them although open() and idOf()
// handle them.
std::optional<CollectionRef> collectionAt(QAbstractItemModel *rows, int row)
{
    if (auto album = valueAt<Album>(rows, row))
        return CollectionRef::album(std::move(*album));
    if (auto playlist = valueAt<Playlist>(rows, row))
        return CollectionRef::playlist(std::move(*playlist));
    if (auto artist = valueAt<Artist>(rows, row))
        return CollectionRef::artist(std::move(*artist));
    return std::nullopt;
}

} // namespace

void LibraryLinks::open(LibraryNavigator *navigator, QAbstractItemModel *rows, int row)
{
    if (!navigator)
        return;
    // An artist row makes an artist route, not a browseArtist one, so the navigator's browseArtist
    // handler is not called for it.
    if (auto album = valueAt<Album>(rows, row))
        navigator->open(LibraryRoute::album(std::move(*album)));
    else if (auto playlist = valueAt<Playlist>(rows, row))
        navigator->open(LibraryRoute::playlist(std::move(*playlist)));
    else if (auto genre = valueAt<Genre>(rows, row))
        navigator->open(LibraryRoute::genre(std::move(*genre)));
    else if (auto artist = valueAt<Artist>(rows, row))
        navigator->open(LibraryRoute::artist(std::move(*artist)));
}

void LibraryLinks::openCategory(LibraryNavigator *navigator, const QString &category)
{
    // Text that names no category gives none. The page goes on top of the present path and the
    // selected section stays as it is, unlike showCategory.
    const std::optional<LibraryCategory> chosen = libraryCategory(category.toStdString());
    if (navigator && chosen)
        navigator->open(LibraryRoute::category(*chosen));
}

QString LibraryLinks::reference(QAbstractItemModel *rows, int row)
{
    const std::optional<CollectionRef> collection = collectionAt(rows, row);
    if (!collection)
        return {};
    // A collection that fails to encode counts as having no reference, so JsonError does not reach
    // QML.
    try {
        return QString::fromStdString(encodeJson(*collection));
    } catch (const JsonError &) {
        return {};
    }
}

QString LibraryLinks::countText(int count, const QString &noun)
{
    // The qualifier is needed: unqualified, the name finds this member, which hides the free
    // function.
    return QString::fromStdString(ostrel::countText(count, noun.toStdString()));
}

QString LibraryLinks::tracksStatus(QAbstractItemModel *rows, const QVariant &downloadedBytes)
{
    const auto *list = dynamic_cast<const LibraryRows<Track> *>(rows);
    if (!list || list->values().empty())
        return {};
    StatusCounts counts;
    counts.songs = static_cast<int64_t>(list->values().size());
    double seconds = 0;
    // A track without a duration still counts as a song but adds 0: durations of 180, none and 120
    // give 3 songs and 300 seconds.
    for (const Track &track : list->values())
        seconds += track.duration().value_or(0);
    counts.durationSeconds = seconds;
    // An omitted argument is an invalid variant; it and a null one leave the field at its default.
    if (downloadedBytes.isValid() && !downloadedBytes.isNull())
        counts.downloadedBytes = downloadedBytes.toLongLong();
    return OstrelStatusLine::text(counts);
}

QString LibraryLinks::key(QAbstractItemModel *rows, int row, const QString &sort)
{
    if (auto album = valueAt<Album>(rows, row)) {
        // sort matters only for albums; artists and playlists have one key whatever it says.
        if (sort == QLatin1String("artist"))
            return QString::fromStdString(album->artist.value_or(std::string()));
        return QString::fromStdString(album->sortName.value_or(album->title));
    }
    if (auto artist = valueAt<Artist>(rows, row))
        return QString::fromStdString(artist->sortName.value_or(artist->name));
    if (auto playlist = valueAt<Playlist>(rows, row))
        return QString::fromStdString(playlist->name);
    return {};
}

QString LibraryLinks::idOf(QAbstractItemModel *rows, int row)
{
    if (auto album = valueAt<Album>(rows, row))
        return QString::fromStdString(album->id.rawValue);
    if (auto artist = valueAt<Artist>(rows, row))
        return QString::fromStdString(artist->id.rawValue);
    if (auto playlist = valueAt<Playlist>(rows, row))
        return QString::fromStdString(playlist->id.rawValue);
    if (auto genre = valueAt<Genre>(rows, row))
        return QString::fromStdString(genre->id.rawValue);
    return {};
}

} // namespace ostrel
