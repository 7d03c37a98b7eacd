/*
 * Lets a playlist row take tracks dragged out of this process's own tables, handing on their ids
 * as strings. The drop target asks the shared checker when a drag enters, keeps the answer in its
 * targeted flag, and decodes the payload again at the drop.
 */
#include "OstrelUI/shell/TrackDropCheck.h"

#include "OstrelPlatform/system/Log.h"
#include "OstrelUI/table/TrackDragPayload.h"

#include <QJSEngine>
#include <QUuid>

namespace ostrel {

namespace {

QVariantMap dragMimeData(const QStringList &ids, const QByteArray &token)
{
    std::vector<ItemID> items;
    for (const QString &id : ids)
        items.push_back(ItemID::jellyfin(id.toStdString()));
    return {{TrackDragPayload::tracksMimeType, QString::fromUtf8(TrackDragPayload::encode(items))},
            {TrackDragPayload::processMimeType, QString::fromUtf8(token)}};
}

} // namespace

TrackDropCheck *TrackDropCheck::instance()
{
    static TrackDropCheck check;
    return &check;
}

TrackDropCheck *TrackDropCheck::create(QQmlEngine *, QJSEngine *)
{
    // The checker is a function-local static, so the QML engine must not take ownership and delete
    // it.
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

std::optional<std::vector<ItemID>> TrackDropCheck::decode(const QMimeData *data)
{
    if (!data || !data->hasFormat(TrackDragPayload::tracksMimeType))
        return std::nullopt;
    // The token is compared before the ids are decoded, so the id bytes of a foreign drag are not
    // parsed here.
    if (data->data(TrackDragPayload::processMimeType) != TrackDragPayload::processToken()) {
        log::debug("ui", "refused a track drop from another process");
        return std::nullopt;
    }
    return TrackDragPayload::decode(data->data(TrackDragPayload::tracksMimeType));
}

QVariantMap TrackDropCheck::payload(const QStringList &ids) const
{
    return dragMimeData(ids, TrackDragPayload::processToken());
}

QVariantMap TrackDropCheck::foreignPayload(const QStringList &ids) const
{
    // A fresh random UUID takes the token's place, so decode refuses this payload although its ids
    // are encoded the same way.
    return dragMimeData(ids, QUuid::createUuid().toByteArray(QUuid::WithoutBraces).toUpper());
}

// ---- PlaylistDropTarget

PlaylistDropTarget::PlaylistDropTarget(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemAcceptsDrops, true);
}

void PlaylistDropTarget::setTargeted(bool targeted)
{
    if (targeted == m_targeted)
        return;
    m_targeted = targeted;
    emit targetedChanged();
}

void PlaylistDropTarget::dragEnterEvent(QDragEnterEvent *event)
{
    if (!TrackDropCheck::instance()->acceptsDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setTargeted(true);
}

void PlaylistDropTarget::dragMoveEvent(QDragMoveEvent *event)
{
    // Moves reuse the verdict reached on enter instead of decoding the payload again.
    if (m_targeted)
        event->acceptProposedAction();
    else
        event->ignore();
}

void PlaylistDropTarget::dragLeaveEvent(QDragLeaveEvent *)
{
    setTargeted(false);
}

void PlaylistDropTarget::dropEvent(QDropEvent *event)
{
    setTargeted(false);
    const auto ids = TrackDropCheck::decode(event->mimeData());
    // An empty list still passes the check on enter, so targeted can be true for a drag that is
    // refused here.
    if (!ids || ids->empty()) {
        event->ignore();
        return;
    }
    QStringList texts;
    for (const auto &id : *ids)
        texts << QString::fromStdString(id.rawValue);
    event->acceptProposedAction();
    emit dropped(texts);
}

} // namespace ostrel
