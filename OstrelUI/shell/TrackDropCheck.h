#pragma once
// TrackDropCheck: decides whether a drag of tracks may be dropped on a sidebar playlist, and reads the
// dragged track ids. Only drags made by this process are taken: the payload carries a token drawn
// once per process, so tracks dragged in from another program (or another copy of this one) are
// refused whatever their ids.
//
// Payload, under the MIME type "dev.tolvane.ostrel.tracks": {"ids": [ItemID, ...], "process": token},
// read strictly (a malformed payload, or one over 8 MiB, is refused). decode() is the one place that reads it, so the
// track table's own drag codec can stand in for it.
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
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace ostrel {

class TrackDropCheck : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static inline const QString mimeType = QStringLiteral("dev.tolvane.ostrel.tracks");
    static constexpr qsizetype maximumPayloadBytes = 8 * 1024 * 1024;

    using QObject::QObject;
    static TrackDropCheck *instance();
    static TrackDropCheck *create(QQmlEngine *, QJSEngine *);

    // The token of this process (a random UUID, drawn once).
    static QString processToken();
    // The payload of a drag of these tracks out of this process.
    static QByteArray encode(const std::vector<ItemID> &ids, const QString &token = processToken());
    // The dragged ids of a payload made by this process; none for anything else.
    static std::optional<std::vector<ItemID>> decode(const QMimeData *data);

    bool acceptsDrop(const QMimeData *data) const { return decode(data).has_value(); }

    // For QML (tests and the gallery): the payload text for these server ids, with this process's
    // token or another one.
    Q_INVOKABLE QString payload(const QStringList &ids) const;
    Q_INVOKABLE QString foreignPayload(const QStringList &ids) const;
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
