#pragma once
// LibraryRows<T>: the rows of one list a library model shows (artists, albums, playlists, genres,
// folders, tracks), as a list model for the QML views. The owning model computes the list and hands it
// over with setValues(); an equal list changes nothing, any other resets the rows. Each row's roles
// are the value's fields that the pages show, named as in the values (ids and artwork as raw text):
//
//   Artist       id name sortName genre albumCount photoItem photoTag isFavourite
//   Album        id title artist artistID year artworkItem artworkTag isFavourite
//   Playlist     id name trackCount duration artworkItem artworkTag
//   Genre        id name albumCount
//   MusicFolder  id name artworkItem artworkTag
//   Track        id title artist albumTitle albumID duration artworkItem artworkTag isFavourite
//
// An absent optional field reads as an undefined value. Every row also has the role `form`: the whole
// value in its JSON form, as the page parts take it (tiles and cells open their routes with it, track
// rows play it). The rows of tracks are a TrackList too, so a track table, a play or an add to a
// playlist takes the very list a page shows. Main thread.
// moc reads these headers as C++17 and cannot parse the codec's concepts; it needs none of them.
#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

#ifndef Q_MOC_RUN
#include "OstrelCore/values/Album.h"
#include "OstrelCore/values/Artist.h"
#include "OstrelCore/values/Genre.h"
#include "OstrelCore/values/MusicFolder.h"
#include "OstrelCore/values/Playlist.h"
#include "OstrelCore/values/Track.h"
#include "OstrelScreens/library/context/LoadState.h"
#endif
#include "OstrelUI/table/TrackList.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace ostrel {

// The role names of a row type, in role order from Qt::UserRole, and one role's value of a row.
QHash<int, QByteArray> rowRoleNames(const Artist *);
QHash<int, QByteArray> rowRoleNames(const Album *);
QHash<int, QByteArray> rowRoleNames(const Playlist *);
QHash<int, QByteArray> rowRoleNames(const Genre *);
QHash<int, QByteArray> rowRoleNames(const MusicFolder *);
QHash<int, QByteArray> rowRoleNames(const Track *);
QVariant rowValue(const Artist &artist, int role);
QVariant rowValue(const Album &album, int role);
QVariant rowValue(const Playlist &playlist, int role);
QVariant rowValue(const Genre &genre, int role);
QVariant rowValue(const MusicFolder &folder, int role);
QVariant rowValue(const Track &track, int role);
// The role `form` of every row type, and a row's value in its JSON form.
inline constexpr int rowFormRole = Qt::UserRole + 100;
QVariant rowForm(const Artist &artist);
QVariant rowForm(const Album &album);
QVariant rowForm(const Playlist &playlist);
QVariant rowForm(const Genre &genre);
QVariant rowForm(const MusicFolder &folder);
QVariant rowForm(const Track &track);

template <typename T>
class LibraryRows final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // The list as handed over, in its own order (which may differ from the rows' order: see at()).
    const std::vector<T> &values() const { return *m_values; }
    // The value the view shows at row, through the rows' order; none outside the rows. Everything that
    // acts on a row (open, menus, play, type-to-select, accessible names) reads it here, so what a
    // position shows is what acts there.
    const T *at(int row) const
    {
        if (row < 0 || row >= rowCount())
            return nullptr;
        const auto position = static_cast<std::size_t>(row);
        return &(*m_values)[m_order ? (*m_order)[position] : position];
    }
    // Resets the rows when values differs from the list shown.
    void setValues(std::vector<T> values)
    {
        if (values == *m_values)
            return;
        setShared(std::make_shared<const std::vector<T>>(std::move(values)));
    }
    // Shows a list its owner keeps too, without copying it (none reads as an empty list), in order when
    // given: the positions in values of the rows, first to last (none: the list's own order). The same
    // list or an equal one in the same order changes nothing.
    using Order = std::shared_ptr<const std::vector<std::uint32_t>>;
    void setShared(std::shared_ptr<const std::vector<T>> values, Order order = {})
    {
        if (!values)
            values = std::make_shared<const std::vector<T>>();
        const bool sameOrder = order == m_order || (order && m_order && *order == *m_order);
        if (sameOrder && (values == m_values || *values == *m_values))
            return;
        beginResetModel();
        m_values = std::move(values);
        m_order = std::move(order);
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_order ? m_order->size() : m_values->size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        const T &value = *at(index.row());
        return role == rowFormRole ? rowForm(value) : rowValue(value, role);
    }
    QHash<int, QByteArray> roleNames() const override
    {
        QHash<int, QByteArray> names = rowRoleNames(static_cast<const T *>(nullptr));
        names.insert(rowFormRole, QByteArrayLiteral("form"));
        return names;
    }

private:
    std::shared_ptr<const std::vector<T>> m_values = std::make_shared<const std::vector<T>>();
    Order m_order;
};

// The rows of tracks keep their list in the TrackList they are.
template <>
class LibraryRows<Track> final : public TrackList {
public:
    using TrackList::TrackList;

    const std::vector<Track> &values() const { return tracks(); }
    const Track *at(int row) const
    {
        return row < 0 || row >= static_cast<int>(tracks().size()) ? nullptr : &tracks()[static_cast<std::size_t>(row)];
    }
    void setValues(std::vector<Track> values) { setTracks(std::move(values)); }
    void setShared(std::shared_ptr<const std::vector<Track>> values) { TrackList::setShared(std::move(values)); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        const Track &value = *at(index.row());
        return role == rowFormRole ? rowForm(value) : rowValue(value, role);
    }
    QHash<int, QByteArray> roleNames() const override
    {
        QHash<int, QByteArray> names = rowRoleNames(static_cast<const Track *>(nullptr));
        names.insert(rowFormRole, QByteArrayLiteral("form"));
        return names;
    }
};

// A load state as QML reads it: its case name ("loading", "ready", "unreachable", "failed").
QString loadStateName(LoadState state);
// The failure text of a load state, or an empty text for loading and ready.
QString loadStateText(LoadState state);
// A letter index (letter -> item id) as QML reads it: letter -> the id's raw text.
QVariantMap letterIndexMap(const std::map<std::string, ItemID> &index);
// Ids as QML reads them: their raw texts.
QStringList rawTexts(const std::unordered_set<ItemID> &ids);

} // namespace ostrel
