#pragma once
// TrackList: a list of tracks that views share instead of copies: a page model keeps its shown tracks
// in one, the track table reads them from it in C++ (TrackTableModel's `tracks`), and QML passes it
// whole to whatever takes tracks (play, add to a playlist, sizes on disk: trackValues::tracks reads
// it). As a list model each row has the role `form`, the track in its JSON form, made only when a
// delegate reads it; `count` is the number of tracks.
//
// setTracks() with a list equal to the one held changes nothing; any other list resets the rows and
// emits tracksChanged (and countChanged when the count moved), moving `revision`. The held list is shared, never copied
// on a read.
//
// An edit (removeTracks, moveTracks) changes only the rows it touches: it copies the list once and
// then removes or moves runs of neighbouring rows one after another, each between its begin and end
// signals, so a view keeps its place and its other rows. During an edit the list shared after its
// first step is changed in place; nothing but the views that follow these signals holds it (the list
// shared before the edit is never changed). An edit of more than `mostEditSteps` runs resets the rows
// instead. Both end with tracksChanged (and countChanged), as a new list does. Main thread.
#ifndef Q_MOC_RUN
#include "OstrelCore/values/Track.h"
#endif

#include <QAbstractListModel>
#include <QQmlEngine>

#include <memory>
#include <vector>

namespace ostrel {

class TrackList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Track lists come from the page models.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Moves with every change of the tracks, for bindings that work something out of them.
    Q_PROPERTY(qint64 revision READ revision NOTIFY tracksChanged)

public:
    static constexpr int formRole = Qt::UserRole + 100;

    explicit TrackList(QObject *parent = nullptr);
    ~TrackList() override;

    const std::vector<Track> &tracks() const { return *m_tracks; }
    const std::shared_ptr<const std::vector<Track>> &shared() const { return m_tracks; }
    int count() const { return int(m_tracks->size()); }
    qint64 revision() const { return m_revision; }
    // Shows tracks; an equal list changes nothing.
    void setTracks(std::vector<Track> tracks);
    // Shows a list its owner keeps too, without copying it (none reads as empty).
    void setShared(std::shared_ptr<const std::vector<Track>> tracks);
    // Removes the tracks at these positions (those outside the list ignored).
    void removeTracks(const std::vector<std::size_t> &positions);
    // Moves the tracks at these positions, in their order, into the gap before the track at `gap`
    // (the count: the end; limited to 0 ... count); positions outside the list are ignored.
    void moveTracks(const std::vector<std::size_t> &positions, std::size_t gap);
    static constexpr std::size_t mostEditSteps = 32;

    // The track at index in its JSON form; undefined outside the list.
    Q_INVOKABLE QVariant at(int index) const;

    // The list a QML value names: a TrackList object (a list model of one is read as the list itself);
    // null for anything else.
    static const TrackList *of(const QVariant &value);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void tracksChanged();
    void countChanged();

private:
    void finishEdit(int countBefore);

    std::shared_ptr<const std::vector<Track>> m_tracks;
    qint64 m_revision = 0;
};

} // namespace ostrel
