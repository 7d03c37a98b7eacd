#pragma once
// A scripted artwork loader: every load() and cached() call waits until the test answers it, in any
// order, with an image (of a given size and colour) or none.
#include "OstrelPlatform/async/OneShot.h"
#include "OstrelUI/artwork/ArtworkLoader.h"

#include <QColor>
#include <vector>

namespace ostrel::test {

class FakeArtworkLoader : public ArtworkLoader {
public:
    struct Call {
        Artwork artwork;
        int pixelSize = 0; // 0 for cached()
        OneShot<std::optional<QImage>> answer{std::nullopt};
        OneShot<std::optional<QImage>>::Sender sender;
    };

    bool offersCached = false;
    std::vector<std::shared_ptr<Call>> calls;

    static QImage picture(int side, QColor colour)
    {
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(colour);
        return image;
    }

    bool hasCached() const override { return offersCached; }

    QCoro::Task<std::optional<QImage>> load(Artwork artwork, int pixelSize, CancelToken token) override
    {
        return wait(std::move(artwork), pixelSize, std::move(token));
    }
    QCoro::Task<std::optional<QImage>> cached(Artwork artwork, CancelToken token) override
    {
        return wait(std::move(artwork), 0, std::move(token));
    }

private:
    QCoro::Task<std::optional<QImage>> wait(Artwork artwork, int pixelSize, CancelToken token)
    {
        auto call = std::make_shared<Call>();
        call->artwork = std::move(artwork);
        call->pixelSize = pixelSize;
        call->sender = call->answer.sender();
        calls.push_back(call);
        co_return co_await call->answer.wait(token);
    }
};

} // namespace ostrel::test
