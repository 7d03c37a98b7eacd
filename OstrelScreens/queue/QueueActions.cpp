/*
 * Turns a collection reference received as JSON into queued tracks or into a list of track forms.
 * The entry points for QML decode through readReference() and answer at once, then leave the work
 * to tasks in one shared scope. Their return value therefore says only whether work was started;
 * the outcome comes later, as a signal or as a notice.
 */
#include "OstrelScreens/queue/QueueActions.h"

#include "OstrelCore/json/Json.h"
#include "OstrelPlatform/system/Log.h"
#include "OstrelScreens/library/context/LibraryEdits.h"
#include "OstrelScreens/library/context/QmlForms.h"

namespace ostrel {

QueueActions::QueueActions(LibraryContext context, QObject *parent) : QObject(parent), m_context(std::move(context)) {}

QueueActions::~QueueActions() = default;

void QueueActions::enqueue(CollectionRef collection, QueuePlacement placement)
{
    // The scope that holds the task also supplies its token, so both the task and the enqueue
    // inside it answer to the same cancellation.
    m_tasks.start(m_context.enqueue(std::move(collection), placement, {}, m_tasks.token()));
}

std::optional<CollectionRef> QueueActions::readReference(const QString &referenceJSON) const
{
    const QByteArray text = referenceJSON.toUtf8();
    // The limit counts UTF-8 bytes, not characters: 40,000 two-byte letters make 80,000 bytes and
    // are refused, while exactly 65,536 bytes pass.
    if (static_cast<std::size_t>(text.size()) > maxReferenceBytes) {
        log::debug("library", "queue: a reference too long to read");
        return std::nullopt;
    }
    // The decoder reports bad input by throwing; caught here, it becomes an empty result and does
    // not reach the QML caller.
    try {
        return decodeJson<CollectionRef>(text.toStdString());
    } catch (const std::exception &error) {
        log::debug("library", std::string("queue: the reference is not a collection: ") + error.what());
        return std::nullopt;
    }
}

bool QueueActions::enqueueReference(const QString &referenceJSON, int placement)
{
    // Checked before decoding, so false can also mean a bad placement and not just an unreadable
    // reference.
    if (placement != 0 && placement != 1) {
        log::debug("library", "queue: a placement that cannot be read; nothing queued");
        return false;
    }
    std::optional<CollectionRef> collection = readReference(referenceJSON);
    if (!collection)
        return false;
    enqueue(std::move(*collection), placement == 0 ? QueuePlacement::next : QueuePlacement::end);
    return true;
}

bool QueueActions::resolveTracks(const QString &referenceJSON)
{
    std::optional<CollectionRef> collection = readReference(referenceJSON);
    if (!collection)
        return false;
    m_tasks.start(resolve(referenceJSON, std::move(*collection), m_tasks.token()));
    return true;
}

bool QueueActions::isOnline() const
{
    return !m_context.downloads || m_context.downloads->isOnline();
}

// The parameters are taken by value because the coroutine outlives the call that started it;
// references would dangle after the first suspension.
QCoro::Task<void> QueueActions::resolve(QString referenceJSON, CollectionRef collection, CancelToken token)
{
    std::vector<Track> tracks;
    // The error is set aside so that success and failure both pass the cancellation check below.
    std::optional<ServerError> failure;
    try {
        tracks = co_await m_context.tracks(std::move(collection), false);
    } catch (const ServerError &error) {
        failure = error;
    }
    // Once cancelled, the task emits no signal and sets no notice.
    if (token.isCancelled())
        co_return;
    if (failure) {
        if (m_context.onServerError)
            m_context.onServerError(*failure);
        if (m_context.edits)
            m_context.edits->setNotice(LibraryEdits::failureText(*failure));
        co_return;
    }
    QVariantList forms;
    forms.reserve(static_cast<qsizetype>(tracks.size()));
    for (const Track &track : tracks)
        forms.append(qmlForms::qmlForm(track));
    // The reference goes back unchanged, so a listener can match the answer to its request; a
    // collection without tracks gives an empty list.
    emit tracksResolved(referenceJSON, forms);
}

} // namespace ostrel
