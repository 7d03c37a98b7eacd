#include "OstrelScreens/queue/QueueActions.h"

#include "OstrelCore/json/Json.h"
#include "OstrelPlatform/system/Log.h"

namespace ostrel {

QueueActions::QueueActions(LibraryContext context, QObject *parent) : QObject(parent), m_context(std::move(context)) {}

QueueActions::~QueueActions() = default;

void QueueActions::enqueue(CollectionRef collection, QueuePlacement placement)
{
    m_tasks.start(m_context.enqueue(std::move(collection), placement, {}, m_tasks.token()));
}

bool QueueActions::enqueueReference(const QString &referenceJSON, int placement)
{
    const QByteArray text = referenceJSON.toUtf8();
    if (static_cast<std::size_t>(text.size()) > maxReferenceBytes || (placement != 0 && placement != 1)) {
        log::debug("library", "queue: a reference or placement that cannot be read; nothing queued");
        return false;
    }
    try {
        CollectionRef collection = decodeJson<CollectionRef>(text.toStdString());
        enqueue(std::move(collection), placement == 0 ? QueuePlacement::next : QueuePlacement::end);
        return true;
    } catch (const std::exception &error) {
        log::debug("library", std::string("queue: the reference is not a collection: ") + error.what());
        return false;
    }
}

} // namespace ostrel
