/*
 * Turns one kept server list per sort, or the downloaded albums, into the rows, pinned ids and
 * letter anchors the page reads. load() writes the state, the fallback flag and the kept answers;
 * changes of sort, switch or compilation ids arrive through setters and signals. Each change of
 * the list ends in refreshShown(), which works the cached values out again from baseList(). A
 * request can outlive the sort, its token or the model itself, so load() numbers itself and checks
 * all of these before it sets the state from a server reply.
 */
#include "OstrelScreens/library/albums/AlbumsModel.h"

#include "OstrelCore/library/NameRules.h"
#include "OstrelScreens/library/context/AssignChanged.h"
#include "OstrelScreens/library/context/LibraryLists.h"

#include <algorithm>

namespace ostrel {

namespace {

bool isCompilation(const Album &album)
{
    return album.artist && isVariousArtistsName(*album.artist);
}

} // namespace

AlbumsModel::AlbumsModel(LibraryContext context, Setup setup, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_setup(std::move(setup))
{
    if (m_setup.downloadedOnly)
        connect(m_setup.downloadedOnly, &DownloadedOnly::isOnChanged, this, [this] {
            // With this as the context object the connection ends with the model, so a switch that
            // outlives it cannot run the lambda on a dead object.
            Q_EMIT showsDownloadedOnlyChanged();
            refreshShown();
        });
    if (m_setup.compilationList)
        connect(m_setup.compilationList, &CompilationList::idsChanged, this, &AlbumsModel::refreshShown);
}

void AlbumsModel::setSort(AlbumSort sort)
{
    if (!assignChanged(m_sort, sort))
        return;
    Q_EMIT sortChanged();
    // While the server's lists are shown, the rows move at once to the kept list of the new sort,
    // or to an empty one when it has no answer yet.
    refreshShown();
}

AlbumList AlbumsModel::baseList() const
{
    if (switchIsOn() || m_fellBack)
        return std::make_shared<const std::vector<Album>>(downloadedAlbums());
    const auto kept = m_byOrder.find(m_sort);
    // A sort without an answer gives an empty list, not a null pointer, because the callers
    // dereference the result unchecked.
    return kept == m_byOrder.end() ? std::make_shared<const std::vector<Album>>() : kept->second;
}

std::vector<Album> AlbumsModel::albums() const
{
    std::unordered_set<ItemID> pinned;
    const Shown shown = albumsPinned(pinned);
    if (!shown.order)
        return *shown.base;
    std::vector<Album> albums;
    albums.reserve(shown.order->size());
    for (const std::uint32_t position : *shown.order)
        albums.push_back((*shown.base)[position]);
    return albums;
}

AlbumsModel::Shown AlbumsModel::albumsPinned(std::unordered_set<ItemID> &pinned) const
{
    Shown shown{baseList(), nullptr};
    if (!m_setup.listsCompilationsFirst)
        return shown;
    const std::vector<Album> &base = *shown.base;
    pinned = compilationIDsIn(base);
    const auto isPinned = [&](const Album &album) { return pinned.contains(album.id); };
    // True also when no album or every album is pinned; the order then stays null and the rows
    // read the base list as it is.
    if (std::is_partitioned(base.begin(), base.end(), isPinned))
        return shown;
    // pinnedFirst's order (the pinned albums, then the rest, each in their order) as positions.
    std::vector<std::uint32_t> order;
    order.reserve(base.size());
    // Two passes keep each group in its own order: with B and D pinned in A, B, C, D, the first
    // adds positions 1 and 3, the second 0 and 2.
    for (std::size_t position = 0; position < base.size(); ++position)
        if (isPinned(base[position]))
            order.push_back(std::uint32_t(position));
    for (std::size_t position = 0; position < base.size(); ++position)
        if (!isPinned(base[position]))
            order.push_back(std::uint32_t(position));
    shown.order = std::make_shared<const std::vector<std::uint32_t>>(std::move(order));
    return shown;
}

std::vector<Album> AlbumsModel::downloadedAlbums() const
{
    if (!m_context.downloads)
        return {};
    std::vector<Album> albums = m_context.downloads->downloadedAlbums();
    if (m_setup.filter) {
        switch (m_setup.filter->kind()) {
        case AlbumFilter::Kind::compilations:
            std::erase_if(albums, [](const Album &album) { return !isCompilation(album); });
            break;
        case AlbumFilter::Kind::soundtracks:
            std::erase_if(albums, [](const Album &album) { return !isSoundtrack(album.title, {}); });
            break;
        case AlbumFilter::Kind::genre:
            return {};
        }
    }
    return sortedAlbums(std::move(albums), m_sort);
}

std::unordered_set<ItemID> AlbumsModel::compilationIDsIn(const std::vector<Album> &albums) const
{
    // The server's ids come back whole and may name albums outside the given list; the set built
    // below holds only albums from it.
    if (!switchIsOn() && !m_fellBack)
        return m_setup.compilationList ? m_setup.compilationList->ids() : std::unordered_set<ItemID>{};
    std::unordered_set<ItemID> ids;
    for (const Album &album : albums)
        if (isCompilation(album))
            ids.insert(album.id);
    return ids;
}

std::unordered_set<ItemID> AlbumsModel::compilationIDs() const
{
    return m_shownCompilations;
}

std::optional<std::map<std::string, ItemID>> AlbumsModel::index() const
{
    return m_shownIndex;
}

std::optional<bool> AlbumsModel::showsDownloadedOnly() const
{
    if (!m_setup.downloadedOnly)
        return std::nullopt;
    return m_setup.downloadedOnly->isOn();
}

void AlbumsModel::setShowsDownloadedOnly(std::optional<bool> on)
{
    if (on && m_setup.downloadedOnly)
        m_setup.downloadedOnly->setOn(*on);
}

void AlbumsModel::reload()
{
    m_tasks.start(load(m_tasks.token()));
}

QCoro::Task<void> AlbumsModel::load(CancelToken token)
{
    if (switchIsOn()) {
        refreshShown(); // the downloads may have changed since the last read
        setState(LoadState::ready);
        co_return;
    }
    const AlbumSort sort = m_sort;
    // Numbers follow the order of the calls. If loads 1 and 2 ask for the same sort and 2 answers
    // first, m_applied becomes 2; the late answer of 1 is still kept, but 1 is not above 2, so it
    // leaves the state alone.
    const int64_t generation = ++m_generation;
    QPointer<AlbumsModel> self(this);
    const QPointer<CompilationList> compilations = m_setup.compilationList;
    if (m_byOrder.contains(sort)) {
        setFellBack(false);
        // Ready comes before the wait, so a kept list is usable at once and new pins follow
        // through idsChanged.
        setState(LoadState::ready);
        if (compilations)
            co_await compilations->load(token);
        co_return;
    }
    // Nothing is kept for this sort, so leaving the fallback empties the rows; the state says
    // loading before that happens.
    setState(LoadState::loading);
    setFellBack(false);
    // The compilation list fills while the albums are asked for; the fill goes on by itself when this
    // load ends without waiting for it.
    std::optional<QCoro::Task<void>> fill;
    if (compilations)
        fill.emplace(compilations->load(token));

    // The local shared pointer keeps the server alive through the request even if the model goes
    // away.
    const std::shared_ptr<MusicServer> server = m_context.server;
    AlbumList answer;
    std::optional<ServerError> failure;
    try {
        answer = co_await server->albums(sort, m_setup.filter, token);
    } catch (const ServerError &error) {
        failure = error;
    } catch (const CancellationError &) {
        co_return;
    }
    if (!self)
        co_return;
    if (!failure) {
        if (fill) {
            // Waiting here lets the rows appear with the compilations already pinned instead of
            // moving a moment later. CompilationList::load() swallows a cancellation, so the
            // answer is kept even then; the model may be gone after the wait, hence the second
            // check.
            co_await *fill;
            if (!self)
                co_return;
        }
        keep(sort, std::move(answer));
        if (generation > m_applied && m_sort == sort && !token.isCancelled()) {
            m_applied = generation;
            setState(LoadState::ready);
        }
        co_return;
    }
    // m_applied moves only on success, so a failed load does not shut out an older one: if 2 fails
    // first, 1 can still answer and set ready.
    if (generation <= m_applied || m_sort != sort || token.isCancelled())
        co_return;
    if (m_byOrder.contains(sort)) {
        reportServerError(m_context.onServerError, *failure);
        if (self)
            setState(LoadState::ready);
        co_return;
    }
    // The list is tested last because building it reads, filters and sorts the downloads.
    const bool fallsBack =
        *failure == ServerError::Kind::unreachable && m_setup.downloadedOnly && !downloadedAlbums().empty();
    if (fallsBack) {
        setFellBack(true);
        setState(LoadState::ready);
        co_return;
    }
    // The handler may sign out and take the model with it, so self is checked again before the
    // state is written.
    reportServerError(m_context.onServerError, *failure);
    if (self)
        setState(loadState(*failure));
}

void AlbumsModel::keep(AlbumSort sort, AlbumList albums)
{
    const auto kept = m_byOrder.find(sort);
    // The pointer test spares comparing whole lists when the server hands out the same shared
    // answer. An equal list is dropped too, which keeps the rows and signals still.
    if (kept != m_byOrder.end() && (kept->second == albums || *kept->second == *albums))
        return;
    m_byOrder[sort] = std::move(albums);
    Q_EMIT byOrderChanged();
    refreshShown();
}

void AlbumsModel::setState(LoadState state)
{
    if (assignChanged(m_state, state))
        Q_EMIT stateChanged();
}

void AlbumsModel::setFellBack(bool fellBack)
{
    if (!assignChanged(m_fellBack, fellBack))
        return;
    Q_EMIT fellBackChanged();
    refreshShown();
}

void AlbumsModel::refreshShown()
{
    std::unordered_set<ItemID> pinned;
    Shown shown = albumsPinned(pinned);
    // The anchors walk the unpinned albums, then the pinned ones, each in the list's order: the base
    // list gives the same anchors as the pinned order.
    m_shownIndex = m_sort == AlbumSort::name ? std::optional(letterAnchors(*shown.base, pinned)) : std::nullopt;
    // Moved only now, since the anchors above still read the set.
    m_shownCompilations = std::move(pinned);
    // The order holds positions in this very base list, so the two are handed over together.
    m_rows.setShared(std::move(shown.base), std::move(shown.order));
    Q_EMIT shownChanged();
}

QString AlbumsModel::sortName() const
{
    const std::string_view raw = rawValue(m_sort);
    return QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
}

void AlbumsModel::setSortName(const QString &sort)
{
    if (const auto parsed = fromRawValue<AlbumSort>(sort.toStdString()))
        setSort(*parsed);
}

QVariant AlbumsModel::indexValue() const
{
    const auto letters = index();
    return letters ? QVariant(letterIndexMap(*letters)) : QVariant();
}

QVariant AlbumsModel::showsDownloadedOnlyValue() const
{
    const auto on = showsDownloadedOnly();
    return on ? QVariant(*on) : QVariant();
}

void AlbumsModel::setShowsDownloadedOnlyValue(const QVariant &on)
{
    // QML's undefined arrives as an invalid value; toBool() would read it as false and turn the
    // switch off.
    if (on.isValid())
        setShowsDownloadedOnly(on.toBool());
}

} // namespace ostrel
