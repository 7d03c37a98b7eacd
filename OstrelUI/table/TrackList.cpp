/*
 * Holds the tracks as an immutable vector behind a shared pointer and tells the attached views how
 * that vector changes. A whole new list goes through setShared and resets the rows. An edit first
 * turns its positions into runs of neighbours, then publishes each run as its own removal or move
 * on one working copy, and closes with finishEdit. On both paths the revision moves before
 * tracksChanged goes out, so a handler of that signal reads the new tracks and the new revision
 * together.
 */
#include "OstrelUI/table/TrackList.h"

#include "OstrelUI/environment/QmlValues.h"
#include "OstrelUI/table/TrackValues.h"

#include <algorithm>
#include <utility>

namespace ostrel {

// Starts with an empty vector rather than a null pointer, because count(), tracks() and the edits
// dereference m_tracks without a check.
TrackList::TrackList(QObject *parent)
    : QAbstractListModel(parent), m_tracks(std::make_shared<const std::vector<Track>>())
{}

TrackList::~TrackList() = default;

void TrackList::setTracks(std::vector<Track> tracks)
{
    if (tracks == *m_tracks)
        return;
    setShared(std::make_shared<const std::vector<Track>>(std::move(tracks)));
}

void TrackList::setShared(std::shared_ptr<const std::vector<Track>> tracks)
{
    if (!tracks)
        tracks = std::make_shared<const std::vector<Track>>();
    // The pointer comparison spares the walk over the elements when the same vector comes back. An
    // equal list in another vector is dropped, so shared() goes on returning the earlier one.
    if (tracks == m_tracks || *tracks == *m_tracks)
        return;
    // Has to be read before the swap, since count() looks at m_tracks.
    const int before = count();
    beginResetModel();
    m_tracks = std::move(tracks);
    ++m_revision;
    endResetModel();
    emit tracksChanged();
    if (count() != before)
        emit countChanged();
}

namespace {

// The positions inside a list of count, ascending and once each.
std::vector<std::size_t> inside(std::vector<std::size_t> positions, std::size_t count)
{
    // Sorting has to come before unique, which drops only adjacent duplicates: {5, 1, 1, 9} in a
    // list of 6 becomes {1, 5}.
    std::erase_if(positions, [count](std::size_t position) { return position >= count; });
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return positions;
}

// Ascending positions as runs of neighbours: [first, last] pairs.
std::vector<std::pair<std::size_t, std::size_t>> runsOf(const std::vector<std::size_t> &positions)
{
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (const std::size_t position : positions) {
        // {1, 2, 3, 7} gives [1, 3] and [7, 7]. This needs ascending positions without duplicates;
        // a repeated one would open a second, overlapping run.
        if (!runs.empty() && runs.back().second + 1 == position)
            runs.back().second = position;
        else
            runs.emplace_back(position, position);
    }
    return runs;
}

} // namespace

void TrackList::removeTracks(const std::vector<std::size_t> &positions)
{
    const std::vector<std::size_t> removed = inside(positions, m_tracks->size());
    if (removed.empty())
        return;
    const std::vector<std::pair<std::size_t, std::size_t>> runs = runsOf(removed);
    // The limit counts runs, not tracks: a thousand neighbouring rows are one removal, while 33
    // scattered ones reset the model.
    if (runs.size() > mostEditSteps) {
        std::vector<Track> kept;
        kept.reserve(m_tracks->size() - removed.size());
        for (std::size_t i = 0, next = 0; i < m_tracks->size(); ++i) {
            // One pass is enough because i and removed both ascend, so next points at the smallest
            // position not yet passed.
            if (next < removed.size() && removed[next] == i)
                ++next;
            else
                kept.push_back((*m_tracks)[i]);
        }
        setShared(std::make_shared<const std::vector<Track>>(std::move(kept)));
        return;
    }
    const int before = count();
    const auto working = std::make_shared<std::vector<Track>>(*m_tracks);
    // From the last run up: the runs above keep their positions.
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        beginRemoveRows({}, int(run->first), int(run->second));
        working->erase(working->begin() + std::ptrdiff_t(run->first),
                       working->begin() + std::ptrdiff_t(run->second + 1));
        // Must happen before endRemoveRows, as views read count() and data() while handling that
        // signal. After the first run it assigns the same pointer again.
        m_tracks = working;
        endRemoveRows();
    }
    finishEdit(before);
}

void TrackList::moveTracks(const std::vector<std::size_t> &positions, std::size_t gap)
{
    const std::size_t total = m_tracks->size();
    const std::vector<std::size_t> moved = inside(positions, total);
    if (moved.empty())
        return;
    gap = std::min(gap, total);
    // Runs above the gap go down to it, last first; runs at or below it go up to it, first first. Each
    // run keeps the positions of the runs still to move, and the moved rows gather at the gap in order.
    std::vector<std::pair<std::size_t, std::size_t>> above;
    std::vector<std::pair<std::size_t, std::size_t>> below;
    for (const auto &[first, last] : runsOf(moved)) {
        if (last < gap)
            above.emplace_back(first, last);
        else if (first >= gap)
            below.emplace_back(first, last);
        else {
            // A run that spans the gap is split there: [2, 4] with gap 3 becomes [2, 2] above and
            // [3, 4] below, and neither part has to move.
            above.emplace_back(first, gap - 1);
            below.emplace_back(gap, last);
        }
    }
    struct Step {
        std::size_t first, last, gap;
    };
    // For A B C D E F with positions 0, 2, 5 and gap 4 the steps are 2 to gap 4, 0 to gap 3 and 5
    // to gap 4, which ends as B D A C F E.
    std::vector<Step> steps;
    std::size_t start = gap; // where the gathered rows start
    for (auto run = above.rbegin(); run != above.rend(); ++run) {
        // A run that already touches the gathered rows gets no step; beginMoveRows refuses a move
        // into a gap at the run's own edges.
        if (run->second + 1 != start)
            steps.push_back({run->first, run->second, start});
        start -= run->second - run->first + 1;
    }
    std::size_t end = gap; // just after the gathered rows
    for (const auto &[first, last] : below) {
        if (first != end)
            steps.push_back({first, last, end});
        end += last - first + 1;
    }
    if (steps.empty())
        return;
    const auto apply = [](std::vector<Track> &tracks, const Step &step) {
        const auto begin = tracks.begin();
        if (step.gap > step.last)
            std::rotate(begin + std::ptrdiff_t(step.first), begin + std::ptrdiff_t(step.last + 1),
                        begin + std::ptrdiff_t(step.gap));
        else
            std::rotate(begin + std::ptrdiff_t(step.gap), begin + std::ptrdiff_t(step.first),
                        begin + std::ptrdiff_t(step.last + 1));
    };
    const int before = count();
    const auto working = std::make_shared<std::vector<Track>>(*m_tracks);
    // Only runs that really move count towards the limit.
    if (steps.size() > mostEditSteps) {
        for (const Step &step : steps)
            apply(*working, step);
        setShared(working);
        return;
    }
    for (const Step &step : steps) {
        // Qt counts the destination row as it was before the move, just as step.gap does, so it is
        // passed on unchanged.
        beginMoveRows({}, int(step.first), int(step.last), {}, int(step.gap));
        apply(*working, step);
        m_tracks = working;
        endMoveRows();
    }
    finishEdit(before);
}

// Runs once after the last step, so an edit of many runs moves the revision by one.
void TrackList::finishEdit(int countBefore)
{
    ++m_revision;
    emit tracksChanged();
    if (count() != countBefore)
        emit countChanged();
}

QVariant TrackList::at(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return trackValues::trackMap((*m_tracks)[std::size_t(index)]);
}

const TrackList *TrackList::of(const QVariant &value)
{
    const QVariant plain = plainValue(value);
    if (!plain.metaType().flags().testFlag(QMetaType::PointerToQObject))
        return nullptr;
    // The cast gives null for a null pointer and for objects of other classes.
    return qobject_cast<const TrackList *>(plain.value<QObject *>());
}

int TrackList::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a track row, and those have no children.
    return parent.isValid() ? 0 : count();
}

QVariant TrackList::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || role != formRole)
        return {};
    return at(index.row());
}

QHash<int, QByteArray> TrackList::roleNames() const
{
    return {{formRole, QByteArrayLiteral("form")}};
}

} // namespace ostrel
