#include "OstrelScreens/session/NowPlayingModel.h"

#include "OstrelCore/home/MixSeed.h"
#include "OstrelCore/home/PlayContext.h"
#include "OstrelCore/home/RadioSource.h"
#include "OstrelPlayback/Player.h"
#include "OstrelScreens/library/AssignChanged.h"

namespace ostrel {

NowPlayingModel::NowPlayingModel(LibraryContext context, QObject *parent)
    : QObject(parent), m_context(std::move(context))
{}

NowPlayingModel::~NowPlayingModel() = default;

Player *NowPlayingModel::player() const
{
    return m_context.player.data();
}

void NowPlayingModel::setOpen(bool open)
{
    if (assignChanged(m_isOpen, open))
        Q_EMIT isOpenChanged();
}

void NowPlayingModel::close()
{
    setOpen(false);
    setPath({});
}

void NowPlayingModel::setPath(QStringList path)
{
    if (assignChanged(m_path, std::move(path)))
        Q_EMIT pathChanged();
}

QCoro::Task<void> NowPlayingModel::toggleFavourite()
{
    Player *player = m_context.player;
    const auto edits = m_context.edits;
    if (!player || !edits)
        co_return;
    const auto track = player->currentTrack();
    if (!track)
        co_return;
    // The edits report a failure themselves; the task owns a copy of what it needs.
    co_await edits->toggleFavourite(track->id, track->isFavourite.value_or(false), m_tasks.token());
}

QCoro::Task<void> NowPlayingModel::startRadio()
{
    const QPointer<Player> player = m_context.player;
    if (!player)
        co_return;
    const auto track = player->currentTrack();
    if (!track)
        co_return;
    const MixSeed seed = MixSeed::track(track->id);
    RadioSource source = RadioSource::seed(seed);
    PlayContext context = PlayContext::radio(seed, track->title, std::nullopt);
    co_await player->startRadio(std::move(source), std::move(context), true);
}

} // namespace ostrel
