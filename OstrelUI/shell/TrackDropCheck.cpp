#include "OstrelUI/shell/TrackDropCheck.h"

#include "OstrelCore/json/Json.h"
#include "OstrelPlatform/system/Log.h"

#include <QJSEngine>
#include <QUuid>

namespace ostrel {

namespace {

struct OwnTrackDrag {
    std::vector<ItemID> ids;
    std::string process;
    bool operator==(const OwnTrackDrag &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("ids", &OwnTrackDrag::ids), jsonField("process", &OwnTrackDrag::process)};
    }
};

std::vector<ItemID> itemIDs(const QStringList &ids)
{
    std::vector<ItemID> items;
    for (const QString &id : ids)
        items.push_back(ItemID::jellyfin(id.toStdString()));
    return items;
}

} // namespace

TrackDropCheck *TrackDropCheck::instance()
{
    static TrackDropCheck check;
    return &check;
}

TrackDropCheck *TrackDropCheck::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

QString TrackDropCheck::processToken()
{
    static const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return token;
}

QByteArray TrackDropCheck::encode(const std::vector<ItemID> &ids, const QString &token)
{
    return QByteArray::fromStdString(encodeJson(OwnTrackDrag{ids, token.toStdString()}));
}

std::optional<std::vector<ItemID>> TrackDropCheck::decode(const QMimeData *data)
{
    if (!data || !data->hasFormat(mimeType))
        return std::nullopt;
    const QByteArray bytes = data->data(mimeType);
    if (bytes.size() > maximumPayloadBytes)
        return std::nullopt;
    try {
        auto drag = decodeJson<OwnTrackDrag>(bytes.toStdString());
        if (QString::fromStdString(drag.process) != processToken())
            return std::nullopt;
        return std::move(drag.ids);
    } catch (const std::exception &error) {
        log::debug("ui", std::string("refused a track drop: ") + error.what());
        return std::nullopt;
    }
}

QString TrackDropCheck::payload(const QStringList &ids) const
{
    return QString::fromUtf8(encode(itemIDs(ids)));
}

QString TrackDropCheck::foreignPayload(const QStringList &ids) const
{
    return QString::fromUtf8(encode(itemIDs(ids), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()));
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
