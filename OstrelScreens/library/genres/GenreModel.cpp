/*
 * Backs one genre's page by running its loads and playback as coroutines in the model's own task
 * scope. Each coroutine awaits the server, the library or the player, and checks a QPointer to the
 * model before touching a member again, because the page can close during the wait. Loads are
 * numbered as well, so a late answer from an older one is dropped. Playing and radio both report
 * through the one notice, where the later to finish wins.
 */
#include "OstrelScreens/library/genres/GenreModel.h"

#include "OstrelScreens/library/context/LibraryText.h"

#include "OstrelPlayback/Player.h"
#include "OstrelScreens/library/context/AssignChanged.h"
#include "OstrelScreens/library/context/LibraryLists.h"

#include <QPointer>

namespace ostrel {

// The arguments are moved into the members, so the albums model is built from the members;
// m_context and m_genre must stay declared before m_albums.
GenreModel::GenreModel(LibraryContext context, Genre genre, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_genre(std::move(genre)),
      m_albums(m_context, AlbumsModel::Setup{AlbumFilter::genre(m_genre.members), false, nullptr, nullptr})
{}

QString GenreModel::albumCountText() const
{
    return m_genre.albumCount ? QString::fromStdString(countText(*m_genre.albumCount, "album")) : QString();
}

void GenreModel::reload()
{
    m_tasks.start(load(m_tasks.token()));
}

void GenreModel::playInOrder(bool shuffled)
{
    // The name sort only marks the order as sorted; play() swaps it for the albums section's
    // current sort.
    m_tasks.start(play(shuffled ? LibraryPlayOrder::shuffled() : LibraryPlayOrder::sorted(AlbumSort::name)));
}

void GenreModel::radio()
{
    m_tasks.start(startRadio());
}

QCoro::Task<void> GenreModel::load(CancelToken token)
{
    if (!m_artists.values().empty())
        co_return;
    const int64_t generation = ++m_generation;
    QPointer<GenreModel> self(this);
    const std::shared_ptr<MusicServer> server = m_context.server;
    std::vector<Artist> answer;
    std::optional<ServerError> failure;
    try {
        answer = co_await server->albumArtistsInGenre(m_genre.members, token);
    } catch (const ServerError &error) {
        failure = error;
    } catch (const CancellationError &) {
        co_return;
    }
    // When loads 1 and 2 overlap the counter stands at 2, so answer 1 is dropped whichever arrives
    // first.
    if (!self || generation != m_generation)
        co_return;
    if (!failure) {
        if (answer != m_artists.values()) {
            m_artists.setValues(std::move(answer));
            Q_EMIT artistsChanged();
        }
        co_return;
    }
    if (!token.isCancelled())
        reportServerError(m_context.onServerError, *failure);
}

// Arguments of a co_await as locals: GCC 12 frees temporaries of a co_await expression twice.
QCoro::Task<void> GenreModel::play(LibraryPlayOrder order)
{
    if (order.kind() == LibraryPlayOrder::Kind::sorted)
        order = LibraryPlayOrder::sorted(m_albums.sort());
    PlayContext context;
    context.title = m_genre.name;
    QPointer<GenreModel> self(this);
    const LibraryContext library = m_context;
    LibraryScope scope = LibraryScope::genre(m_genre.members);
    const std::optional<std::string> outcome =
        co_await library.play(std::move(scope), std::move(order), std::move(context));
    if (self)
        setNotice(outcome);
}

QCoro::Task<void> GenreModel::startRadio()
{
    // Held weakly, since the player may be missing at the start or gone when the await returns.
    const QPointer<Player> player = m_context.player;
    if (!player)
        co_return;
    const MixSeed seed = MixSeed::genre(m_genre.id);
    QPointer<GenreModel> self(this);
    RadioSource source = RadioSource::seed(seed);
    PlayContext context = PlayContext::radio(seed, m_genre.name, std::nullopt);
    co_await player->startRadio(std::move(source), std::move(context), true);
    if (self && player)
        setNotice(player->notice());
}

void GenreModel::setNotice(std::optional<std::string> notice)
{
    if (assignChanged(m_notice, std::move(notice)))
        Q_EMIT noticeChanged();
}

} // namespace ostrel
