#pragma once
// QueueActions: "Play next" and "Add to queue" for a collection shown anywhere (a tile, a row), as
// QML reaches them: a QueueContextMenu is handed the session's QueueActions and the collection's
// reference, and calls enqueue with the chosen placement. The work is the library context's enqueue
// (its tracks resolved from the stored copy or the server; failures become the edits' notice), one
// fire-and-forget task per choice that the page neither waits for nor cancels; the tasks end with
// this object (the session).
//
// resolveTracks(reference) finds the collection's tracks as the enqueue does (for "Add to playlist…" of a
// collection shown where its tracks are not: a grid cell, a tile) and emits tracksResolved with the
// reference and the tracks' JSON forms; a failure becomes the edits' notice and emits nothing. `library`
// is the session's LibraryActions that made this object (the add-to-playlist sheet's maker), or none.
//
// A reference comes from QML as the collection's JSON form ({"album": {"_0": <Album>}}, …), at most
// maxReferenceBytes long; one that cannot be read queues nothing and is logged.
// Main thread.
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// moc reads these headers as C++17 and cannot parse the codec's concepts; it needs none of them.
#ifndef Q_MOC_RUN
#include "OstrelScreens/library/context/LibraryContext.h"
#endif
#include "OstrelPlatform/async/TaskScope.h"

#include <cstddef>
#include <optional>

namespace ostrel {

class QueueActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The session makes its queue actions.")
    Q_PROPERTY(QObject *library READ library CONSTANT)

public:
    explicit QueueActions(LibraryContext context, QObject *parent = nullptr);
    ~QueueActions() override;

    // Starts the enqueue and returns at once.
    void enqueue(CollectionRef collection, QueuePlacement placement);
    // placement: 0 next, 1 end. False when the reference could not be read.
    Q_INVOKABLE bool enqueueReference(const QString &referenceJSON, int placement);

    // False when the reference could not be read.
    Q_INVOKABLE bool resolveTracks(const QString &referenceJSON);

    // Whether the server can be asked now (a collection's editing entries are offered only then); true
    // without downloads to tell.
    Q_INVOKABLE bool isOnline() const;

    QObject *library() const { return m_library; }
    void setLibrary(QObject *library) { m_library = library; }

    static constexpr std::size_t maxReferenceBytes = 64 * 1024;

signals:
    void tracksResolved(const QString &referenceJSON, const QVariant &tracks);

private:
    std::optional<CollectionRef> readReference(const QString &referenceJSON) const;
    QCoro::Task<void> resolve(QString referenceJSON, CollectionRef collection, CancelToken token);

    LibraryContext m_context;
    QObject *m_library = nullptr;
    TaskScope m_tasks; // last: its tasks end before the state they touch
};

} // namespace ostrel
