/*
 * Keeps the pages of a stack in one vector and the pages stepped back from in a second. popTo
 * moves routes from the end of the first to the end of the second, goForward moves the last one
 * back, and a new route or a changed path empties the second. Signals go out after both vectors
 * are updated, because depth and canGoForward share pathChanged. An action for a page is held
 * beside the path and tied to it by index.
 */
#include "OstrelScreens/library/context/LibraryNavigator.h"

#include "OstrelScreens/library/context/AssignChanged.h"
#include "OstrelScreens/library/context/QmlForms.h"

#include <utility>

namespace ostrel {

LibraryNavigator::LibraryNavigator(QObject *parent) : QObject(parent) {}

LibraryNavigator::~LibraryNavigator() = default;

void LibraryNavigator::setPath(std::vector<LibraryRoute> path)
{
    // An equal path leaves the way forward intact as well. Otherwise it is cleared before the
    // signal, since observers reread canGoForward on pathChanged.
    if (assignChanged(m_path, std::move(path))) {
        m_forward.clear();
        Q_EMIT pathChanged();
    }
}

void LibraryNavigator::setSelected(LibraryCategory category)
{
    if (assignChanged(m_selected, category))
        Q_EMIT selectedChanged();
}

void LibraryNavigator::setBrowseArtist(ArtistHandler handler)
{
    // Function objects cannot be compared with each other, so there is no test for a change and
    // the signal always goes out.
    m_browseArtist = std::move(handler);
    Q_EMIT browseArtistChanged();
}

void LibraryNavigator::setIsRail(bool isRail)
{
    if (assignChanged(m_isRail, isRail))
        Q_EMIT isRailChanged();
}

void LibraryNavigator::open(LibraryRoute route)
{
    if (const Artist *artist = route.browseArtistValue()) {
        if (m_browseArtist) {
            // The handler may replace itself or drop this navigator's owner: call a copy.
            const ArtistHandler handler = m_browseArtist;
            // The artist lives in the route parameter, so it outlasts the call even if the handler
            // destroys this navigator. For the same reason no member may be touched after the
            // handler returns.
            handler(*artist);
            return;
        }
        // artist points into route itself. The factory takes its argument by value, so the copy is
        // complete before the assignment replaces the old payload.
        route = LibraryRoute::artist(*artist);
    }
    m_path.push_back(std::move(route));
    m_forward.clear();
    Q_EMIT pathChanged();
}

void LibraryNavigator::showCategory(LibraryCategory category)
{
    // The section is set first, so observers of pathChanged already see the new one.
    setSelected(category);
    setPath({LibraryRoute::category(category)});
}

QString LibraryNavigator::selectedText() const
{
    const std::string_view raw = rawValue(m_selected);
    return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
}

void LibraryNavigator::setSelectedText(const QString &raw)
{
    if (const auto category = libraryCategory(raw.toStdString()))
        setSelected(*category);
}

void LibraryNavigator::showCategoryNamed(const QString &raw)
{
    if (const auto category = libraryCategory(raw.toStdString()))
        showCategory(*category);
}

void LibraryNavigator::popTo(int depth)
{
    // The sign is tested before the cast, which would turn a negative depth into a huge number. A
    // depth equal to the present one also ends here, without a signal.
    if (depth < 0 || std::size_t(depth) >= m_path.size())
        return;
    // The top route goes first, so the nearest one ends up last: path a, b, c, d with depth 1
    // leaves a and keeps d, c, b, and goForward then restores b. However many routes are dropped,
    // pathChanged is emitted once.
    while (m_path.size() > std::size_t(depth)) {
        m_forward.push_back(std::move(m_path.back()));
        m_path.pop_back();
    }
    Q_EMIT pathChanged();
}

void LibraryNavigator::goForward()
{
    if (m_forward.empty())
        return;
    // Pushed directly rather than through open(), which would clear the routes still ahead.
    m_path.push_back(std::move(m_forward.back()));
    m_forward.pop_back();
    Q_EMIT pathChanged();
}

QString LibraryNavigator::routeKind(int index) const
{
    if (index < 0 || std::size_t(index) >= m_path.size())
        return {};
    const std::string_view kind = m_path[std::size_t(index)].kindName();
    return QString::fromUtf8(kind.data(), qsizetype(kind.size()));
}

QString LibraryNavigator::routeKey(int index) const
{
    if (index < 0 || std::size_t(index) >= m_path.size())
        return {};
    const LibraryRoute &route = m_path[std::size_t(index)];
    // The kind comes first, so the same id in two kinds gives two keys: an album with id 42 is
    // "album:42", a playlist "playlist:42". A route without payload keeps just the kind and the
    // colon, as in "mixes:".
    std::string key(route.kindName());
    key += ':';
    if (const auto *category = route.categoryValue())
        key += rawValue(*category);
    else if (const auto *genre = route.genreValue())
        key += genre->id.rawValue;
    else if (const auto *folder = route.folderValue())
        key += folder->id.rawValue;
    else if (const auto *artist = route.artistValue())
        key += artist->id.rawValue;
    else if (const auto *browsed = route.browseArtistValue())
        key += browsed->id.rawValue;
    else if (const auto *album = route.albumValue())
        key += album->id.rawValue;
    else if (const auto *playlist = route.playlistValue())
        key += playlist->id.rawValue;
    return QString::fromStdString(key);
}

QString LibraryNavigator::routeTitle(int index) const
{
    if (index < 0 || std::size_t(index) >= m_path.size())
        return {};
    const LibraryRoute &route = m_path[std::size_t(index)];
    // kind() is the variant's own index, so in each case the matching payload pointer is not null
    // and can be dereferenced unchecked.
    switch (route.kind()) {
    case LibraryRoute::Kind::category:
        return QString::fromStdString(libraryCategoryTitle(*route.categoryValue()));
    case LibraryRoute::Kind::genre:
        return QString::fromStdString(route.genreValue()->name);
    case LibraryRoute::Kind::folder:
        return QString::fromStdString(route.folderValue()->name);
    case LibraryRoute::Kind::artist:
        return QString::fromStdString(route.artistValue()->name);
    case LibraryRoute::Kind::browseArtist:
        return QString::fromStdString(route.browseArtistValue()->name);
    case LibraryRoute::Kind::album:
        return QString::fromStdString(route.albumValue()->title);
    case LibraryRoute::Kind::playlist:
        return QString::fromStdString(route.playlistValue()->name);
    case LibraryRoute::Kind::mixes:
        return QStringLiteral("Mixes");
    case LibraryRoute::Kind::recentlyPlayed:
        return QStringLiteral("Recently played");
    case LibraryRoute::Kind::onThisDay:
        return QStringLiteral("On this day");
    case LibraryRoute::Kind::homeAlbums:
        return QStringLiteral("Albums");
    case LibraryRoute::Kind::homePlaylists:
        return QStringLiteral("Playlists");
    }
    return {};
}

// The page parts' routes.
bool LibraryNavigator::openRoute(const QString &kind, const QVariant &item)
{
    using qmlForms::valueFromQml;
    // Stays empty for an unknown kind and for an item that does not read, so both fail at the one
    // test below.
    std::optional<LibraryRoute> route;
    if (kind == QLatin1String("album")) {
        if (auto album = valueFromQml<Album>(item))
            route = LibraryRoute::album(std::move(*album));
    } else if (kind == QLatin1String("artist") || kind == QLatin1String("browseArtist")) {
        if (auto artist = valueFromQml<Artist>(item))
            route = kind == QLatin1String("artist") ? LibraryRoute::artist(std::move(*artist))
                                                    : LibraryRoute::browseArtist(std::move(*artist));
    } else if (kind == QLatin1String("playlist")) {
        if (auto playlist = valueFromQml<Playlist>(item))
            route = LibraryRoute::playlist(std::move(*playlist));
    } else if (kind == QLatin1String("genre")) {
        if (auto genre = valueFromQml<Genre>(item))
            route = LibraryRoute::genre(std::move(*genre));
    } else if (kind == QLatin1String("folder")) {
        if (auto folder = valueFromQml<MusicFolder>(item))
            route = LibraryRoute::folder(std::move(*folder));
    }
    if (!route)
        return false;
    // An action not yet taken is dropped before the push. Otherwise one meant for index 2, whose
    // page was popped, would go to the new page at index 2.
    m_actionIndex = -1;
    open(std::move(*route));
    return true;
}

bool LibraryNavigator::openRouteFor(const QString &kind, const QVariant &item, const QString &action)
{
    if (!openRoute(kind, item))
        return false;
    // Stored after openRoute, which resets m_actionIndex. When a route was pushed on a path of
    // two, depth() is 3 and the action belongs to index 2.
    m_action = action;
    m_actionIndex = depth() - 1;
    return true;
}

QString LibraryNavigator::takeAction(int index)
{
    // The sign test matters because -1 marks no action: without it, takeAction(-1) would match.
    if (index < 0 || index != m_actionIndex)
        return {};
    // Both fields are reset on the way out, so a second call with the same index gives "".
    m_actionIndex = -1;
    return std::exchange(m_action, QString());
}

} // namespace ostrel
