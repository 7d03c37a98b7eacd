#pragma once
// DecodingArtworkLoader: the artwork loader that asks a byte source (the session's artwork cache) for
// an artwork's bytes and hands LoadedArtwork the picture decoded at the asked pixel size on the worker
// pool (ImageDecoding). Main thread, like every ArtworkLoader.
#include "OstrelUI/artwork/ArtworkLoader.h"
#include "OstrelUI/artwork/ImageDecoding.h"

#include <QByteArray>

#include <functional>

namespace ostrel {

class DecodingArtworkLoader : public ArtworkLoader {
    Q_OBJECT
public:
#ifndef Q_MOC_RUN
    // An artwork's bytes, none when it has none. It may throw: any error but cancellation reads as none.
    using ByteSource = std::function<QCoro::Task<std::optional<QByteArray>>(Artwork artwork, CancelToken token)>;
#endif

    explicit DecodingArtworkLoader(ByteSource source, ImageDecoding::Decoder decoder = ImageDecoding::decodeThumbnail,
                                   QObject *parent = nullptr);

#ifndef Q_MOC_RUN
    QCoro::Task<std::optional<QImage>> load(Artwork artwork, int pixelSize, CancelToken token) override;
#endif

private:
    ByteSource m_source;
    ImageDecoding::Decoder m_decoder;
};

} // namespace ostrel
