#include "OstrelUI/artwork/DecodingArtworkLoader.h"

namespace ostrel {

DecodingArtworkLoader::DecodingArtworkLoader(ByteSource source, ImageDecoding::Decoder decoder, QObject *parent)
    : ArtworkLoader(parent), m_source(std::move(source)), m_decoder(std::move(decoder))
{}

QCoro::Task<std::optional<QImage>> DecodingArtworkLoader::load(Artwork artwork, int pixelSize, CancelToken token)
{
    // Nothing of the loader is touched after the first await: it may be gone by then.
    ImageDecoding::Decoder decoder = m_decoder;
    std::optional<QByteArray> bytes;
    try {
        bytes = co_await m_source(std::move(artwork), token);
    } catch (const CancellationError &) {
        throw;
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
    if (!bytes)
        co_return std::nullopt;
    std::optional<QImage> image =
        co_await ImageDecoding::decoded(std::move(*bytes), pixelSize, token, std::move(decoder));
    co_return image;
}

} // namespace ostrel
