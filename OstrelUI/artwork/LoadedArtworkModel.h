#pragma once
// LoadedArtworkModel: what one artwork view shows. It asks the loader for the artwork at the bucket of
// the view's pixel size, shows a memory image of any size at once, asks again when the view grows into
// a larger bucket, and keeps its sharper image when it shrinks. A new artwork drops the old picture at
// once: the view never shows the previous artwork, even when its load answers later.
//
// The load runs as one coroutine per request (artwork and bucket); a new request cancels the running
// one. After every await the coroutine checks that the model still exists, that its run was not
// cancelled and that the request it serves is still the current one before it writes anything.
// A loader that answers nothing leaves the placeholder (or the smaller image) and is not asked again
// until the request changes. Main thread only.
#include "OstrelUI/artwork/ArtworkLoader.h"

// moc cannot parse the coroutine headers; it needs nothing from them.
#ifndef Q_MOC_RUN
#include "OstrelPlatform/async/KeyedTask.h"
#endif

#include <QImage>
#include <QObject>
#include <QPointer>

#include <optional>

namespace ostrel {

class LoadedArtworkModel : public QObject {
    Q_OBJECT

public:
    struct Request {
        std::optional<Artwork> artwork;
        int bucket = 0;
        bool operator==(const Request &) const = default;
    };

    explicit LoadedArtworkModel(QObject *parent = nullptr);
    ~LoadedArtworkModel() override;

    void setArtwork(std::optional<Artwork> artwork);
    void setSide(double side);
    void setDisplayScale(double scale);
    void setLoader(ArtworkLoader *loader);

    const std::optional<Artwork> &artwork() const { return m_artwork; }
    double side() const { return m_side; }
    int bucket() const { return ArtworkLoader::bucketFor(m_side, m_displayScale); }
    const std::optional<QImage> &image() const { return m_image; }
    const std::optional<Artwork> &shown() const { return m_shown; }
    int shownBucket() const { return m_shownBucket; }

signals:
    void imageChanged();

private:
    static QCoro::Task<void> run(QPointer<LoadedArtworkModel> self, Request request, CancelToken token);
    void update();
    bool serves(const Request &request) const { return request == currentRequest(); }
    Request currentRequest() const { return Request{m_artwork, bucket()}; }
    void setImage(std::optional<QImage> image, int bucket);

    std::optional<Artwork> m_artwork;
    double m_side = 0;
    double m_displayScale = 1;
    QPointer<ArtworkLoader> m_loader;
    std::optional<QImage> m_image;
    std::optional<Artwork> m_shown;
    int m_shownBucket = 0;
    KeyedTask<Request> m_load; // declared last: cancelled before the members it uses go away
};

} // namespace ostrel
