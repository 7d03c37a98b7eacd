/*
 * Lists one folder once and plays its tracks. reload(), playFrom() and playShuffled() are the
 * entry points for QML; each starts a coroutine in the task scope. load() stores its answer
 * through setContents(), and the title, counts, ids, keys and letter index are all worked out from
 * those stored contents when read.
 */
#include "OstrelScreens/library/folders/FolderModel.h"
#include "OstrelUI/table/TrackValues.h"

#include "OstrelPlayback/Player.h"
#include "OstrelScreens/library/context/AssignChanged.h"
#include "OstrelScreens/library/context/LibraryLists.h"

#include <QPointer>

namespace ostrel {

FolderModel::FolderModel(std::optional<MusicFolder> folder, LibraryContext context, QObject *parent)
    : QObject(parent), m_folder(std::move(folder)), m_context(std::move(context))
{}

std::string FolderModel::title() const
{
    return m_folder ? m_folder->name : std::string(rootTitle);
}

std::vector<Track> FolderModel::tracks() const
{
    return m_contents ? m_contents->tracks : std::vector<Track>{};
}

std::optional<std::map<std::string, ItemID>> FolderModel::index() const
{
    if (!m_contents || m_contents->folders.empty() || !m_contents->tracks.empty())
        return std::nullopt;
    return letterIndex(m_contents->folders);
}

void FolderModel::reload()
{
    m_tasks.start(load(m_tasks.token()));
}

void FolderModel::playFrom(int startIndex)
{
    m_tasks.start(play(startIndex));
}

void FolderModel::playShuffled()
{
    m_tasks.start(shuffle());
}

QCoro::Task<void> FolderModel::load(CancelToken token)
{
    // Returns before the state is touched, so a reload of a listed folder does not flash back to
    // loading.
    if (m_contents)
        co_return;
    const int64_t generation = ++m_generation;
    const int64_t startMark = m_applied;
    setState(LoadState::loading);

    QPointer<FolderModel> self(this);
    const std::shared_ptr<MusicServer> server = m_context.server;
    // Stays empty for the root, which is how the server call is told to list the top level.
    std::optional<ItemID> id;
    if (m_folder)
        id = m_folder->id;
    FolderContents answer;
    std::optional<ServerError> failure;
    try {
        answer = co_await server->folderContents(id, token);
    } catch (const ServerError &error) {
        failure = error;
    } catch (const CancellationError &) {
        co_return;
    }
    if (!self || generation <= m_applied || token.isCancelled())
        co_return;
    if (!failure) {
        m_applied = generation;
        setContents(std::move(answer));
        setState(LoadState::ready);
        co_return;
    }
    reportServerError(m_context.onServerError, *failure);
    // Say loads 1 and 2 both start with applied at 0. If 1 succeeds, applied becomes 1; when 2
    // then fails, its error is reported but the state stays ready. self is tested again because
    // the handler may have destroyed the model.
    if (self && m_applied == startMark)
        setState(loadState(*failure));
}

// Arguments of a co_await as locals: GCC 12 frees temporaries of a co_await expression twice.
QCoro::Task<void> FolderModel::play(int64_t startIndex)
{
    const QPointer<Player> player = m_context.player;
    if (!player)
        co_return;
    // tracks() returns a copy, so the list handed to the player does not depend on this model.
    std::vector<Track> list = tracks();
    std::optional<int64_t> start = startIndex;
    std::optional<PlayContext> context = PlayContext{title()};
    co_await player->play(std::move(list), start, false, std::move(context), true);
}

QCoro::Task<void> FolderModel::shuffle()
{
    const QPointer<Player> player = m_context.player;
    if (!player)
        co_return;
    std::vector<Track> list = tracks();
    // Left empty, so no starting track is named; the true passed below asks for shuffling, where
    // play() passes false.
    std::optional<int64_t> start;
    std::optional<PlayContext> context = PlayContext{title()};
    co_await player->play(std::move(list), start, true, std::move(context), true);
}

QVariant FolderModel::indexValue() const
{
    const auto letters = index();
    return letters ? QVariant(letterIndexMap(*letters)) : QVariant();
}

void FolderModel::setContents(FolderContents contents)
{
    if (m_contents && *m_contents == contents)
        return;
    // The rows copy from contents before it is moved into m_contents; moving first would leave
    // nothing to copy. A view that reacts to the folder rows' reset therefore still sees the
    // previous contents(), and contentsChanged follows once everything is in place.
    m_folders.setValues(contents.folders);
    m_tracks.setValues(contents.tracks);
    m_contents = std::move(contents);
    Q_EMIT contentsChanged();
}

void FolderModel::setState(LoadState state)
{
    if (assignChanged(m_state, state))
        Q_EMIT stateChanged();
}

// Walks the same list as folderKeys() and the folder rows, in the same order, so position i means
// the same sub-folder in all three.
QStringList FolderModel::folderIDs() const
{
    QStringList ids;
    if (m_contents) {
        for (const MusicFolder &folder : m_contents->folders)
            ids.push_back(QString::fromStdString(folder.id.rawValue));
    }
    return ids;
}

QStringList FolderModel::folderKeys() const
{
    QStringList keys;
    if (m_contents) {
        // The name stands in only when the sort name is absent; one that is present but empty is
        // used as it is.
        for (const MusicFolder &folder : m_contents->folders)
            keys.push_back(QString::fromStdString(folder.sortName.value_or(folder.name)));
    }
    return keys;
}

// Tracks of unknown length add 0: lengths of 200, none and 100 give 300. Each read copies the
// track list, since tracks() returns by value.
double FolderModel::knownSeconds() const
{
    double sum = 0;
    for (const Track &track : tracks())
        sum += track.duration().value_or(0);
    return sum;
}

} // namespace ostrel
