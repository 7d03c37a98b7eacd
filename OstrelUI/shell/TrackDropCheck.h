#pragma once
// TrackDropCheck: decides whether a drag of tracks may be dropped on a sidebar playlist, and reads the
// dragged track ids. Only drags made by this process are taken: every drag out of a track table
// carries this process's token (TrackDragPayload::processMimeType), so tracks dragged in from another
// program (or another copy of this one) are refused whatever their ids. The ids are read by the track
// table's own strict codec (TrackDragPayload::decode), so a drop reads exactly what a table drag wrote.
//
// PlaylistDropTarget (QML) is the drop area of one playlist row: `targeted` while an acceptable drag
// hovers over it; a drop with at least one id emits dropped(ids) and is accepted, anything else is
// refused. Main thread only.
// moc cannot parse the JSON headers (C++20 concepts); it needs nothing from them.
#ifndef Q_MOC_RUN
#include "OstrelCore/values/ItemID.h"
#endif

#include <QMimeData>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace ostrel {

class TrackDropCheck : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    static TrackDropCheck *instance();
    static TrackDropCheck *create(QQmlEngine *, QJSEngine *);

    // The dragged ids of a drag made by this process; none for anything else.
    static std::optional<std::vector<ItemID>> decode(const QMimeData *data);

    bool acceptsDrop(const QMimeData *data) const { return decode(data).has_value(); }

    // For QML (tests and the gallery): the MIME data (type to text) of a table drag of these server
    // ids, made by this process or by another one.
    Q_INVOKABLE QVariantMap payload(const QStringList &ids) const;
    Q_INVOKABLE QVariantMap foreignPayload(const QStringList &ids) const;
};

class PlaylistDropTarget : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool targeted READ targeted NOTIFY targetedChanged)

public:
    explicit PlaylistDropTarget(QQuickItem *parent = nullptr);
    bool targeted() const { return m_targeted; }

signals:
    void targetedChanged();
    // The dropped tracks' server ids, in payload order, duplicates kept.
    void dropped(const QStringList &ids);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void setTargeted(bool targeted);
    bool m_targeted = false;
};

} // namespace ostrel
