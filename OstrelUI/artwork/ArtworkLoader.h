#pragma once
// ArtworkLoader: the image source behind every cover. The session puts one into the window's
// environment (OstrelEnvironment.artworkLoader); with none, artwork views show their placeholder only.
//
// Artwork is asked for in five pixel buckets (120, 240, 360, 480, 600): views whose sizes fall in one
// bucket ask for the same image, and the session's image cache keys its memory entries by them.
//
// Contract: load() and cached() are called on the main thread and resume their caller there; they do
// their decoding elsewhere. Both answer none for anything they cannot give (unreachable server,
// missing image, failed decode) and may end with CancellationError when the token is cancelled.

// moc cannot parse the coroutine and JSON headers (C++20 concepts); it needs nothing from them.
#ifndef Q_MOC_RUN
#include "OstrelCore/values/Artwork.h"
#include "OstrelPlatform/async/Cancellation.h"
#include <QCoro/QCoroTask>
#endif

#include <QImage>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <optional>

namespace ostrel {

class ArtworkLoader : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the session provides the artwork loader")

public:
    static constexpr std::array<int, 5> buckets{120, 240, 360, 480, 600};

    // The bucket for a view whose longer side is `side` logical pixels on a display of the given
    // scale: 0 (load nothing) below one pixel, else the smallest bucket not below the pixels, 600 above.
    static int bucketFor(double side, double displayScale);

    using QObject::QObject;

    // The artwork decoded for the given bucket.
    virtual QCoro::Task<std::optional<QImage>> load(Artwork artwork, int pixelSize, CancelToken token) = 0;
    // Whether cached() is offered (an image already in memory, of any size, without loading).
    virtual bool hasCached() const { return false; }
    virtual QCoro::Task<std::optional<QImage>> cached(Artwork artwork, CancelToken token);
};

} // namespace ostrel
