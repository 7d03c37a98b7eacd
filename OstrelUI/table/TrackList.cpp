#include "OstrelUI/table/TrackList.h"

#include "OstrelUI/environment/QmlValues.h"
#include "OstrelUI/table/TrackValues.h"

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
