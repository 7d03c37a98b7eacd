#pragma once
// CoverImages: what the player asks of the artwork disk cache for the now-playing information: the
// image bytes of an artwork address, from the cache's file when it has one, else downloaded and kept.
// Concurrent calls for one address share one fetch. Call from the main thread; fails with the
// download's error (no network, an HTTP status outside 2xx, bytes that are not an image).
// imageFile(url): the file that keeps the image of an address once imageData answered it (the
// desktop's media controls show covers by file address); none when it is not kept in a file.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QUrl>

#include <optional>

namespace ostrel {

class CoverImages {
public:
    virtual ~CoverImages() = default;
    virtual QCoro::Task<QByteArray> imageData(QUrl url) = 0;
    virtual std::optional<QUrl> imageFile(const QUrl &) const { return std::nullopt; }
};

} // namespace ostrel
