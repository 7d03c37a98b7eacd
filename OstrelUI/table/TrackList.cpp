#include "OstrelUI/table/TrackList.h"

#include "OstrelUI/environment/QmlValues.h"
#include "OstrelUI/table/TrackValues.h"

#include <algorithm>

namespace ostrel {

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
    if (tracks == m_tracks || *tracks == *m_tracks)
        return;
    const int before = count();
    beginResetModel();
    m_tracks = std::move(tracks);
    ++m_revision;
    endResetModel();
    emit tracksChanged();
    if (count() != before)
        emit countChanged();
}

bool TrackList::moveTracks(int first, int last, int destination)
{
    if (first < 0 || last < first || last >= count() || destination < 0 || destination > count() ||
        (destination >= first && destination <= last + 1))
        return false;
    std::vector<Track> moved = *m_tracks;
    const auto begin = moved.begin();
    if (destination < first)
        std::rotate(begin + destination, begin + first, begin + last + 1);
    else
        std::rotate(begin + first, begin + last + 1, begin + destination);
    beginMoveRows({}, first, last, {}, destination);
    m_tracks = std::make_shared<const std::vector<Track>>(std::move(moved));
    ++m_revision;
    endMoveRows();
    emit tracksChanged();
    return true;
}

bool TrackList::removeTracks(int first, int last)
{
    if (first < 0 || last < first || last >= count())
        return false;
    std::vector<Track> kept;
    kept.reserve(m_tracks->size() - std::size_t(last - first + 1));
    kept.insert(kept.end(), m_tracks->begin(), m_tracks->begin() + first);
    kept.insert(kept.end(), m_tracks->begin() + last + 1, m_tracks->end());
    beginRemoveRows({}, first, last);
    m_tracks = std::make_shared<const std::vector<Track>>(std::move(kept));
    ++m_revision;
    endRemoveRows();
    emit tracksChanged();
    emit countChanged();
    return true;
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
    return qobject_cast<const TrackList *>(plain.value<QObject *>());
}

int TrackList::rowCount(const QModelIndex &parent) const
{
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
