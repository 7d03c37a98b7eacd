/*
 * Holds each artwork load open until a test settles it by its index. load() appends a call record,
 * announces it with callsChanged and suspends; answer() or answerNone() later sends through that
 * record's sender, which lets the load finish. Records are never removed, so an index keeps naming
 * the same load.
 */
#include "TestArtworkLoader.h"

#include "OstrelPlatform/async/OneShot.h"

namespace ostrel::test {

struct TestArtworkLoader::Call {
    int pixelSize = 0;
    OneShot<std::optional<QImage>> answer{std::nullopt};
    // Built from the member above, so it must stay declared after it.
    OneShot<std::optional<QImage>>::Sender sender = answer.sender();
};

TestArtworkLoader::TestArtworkLoader(QObject *parent) : ArtworkLoader(parent) {}

TestArtworkLoader::~TestArtworkLoader() = default;

QVariantList TestArtworkLoader::pixelSizes() const
{
    QVariantList sizes;
    for (const auto &call : m_calls)
        sizes << call->pixelSize;
    return sizes;
}

void TestArtworkLoader::answer(int index, const QColor &colour)
{
    if (index < 0 || index >= callCount())
        return;
    // A size of 0 or less still gives a 1 × 1 image.
    const int side = std::max(1, m_calls[std::size_t(index)]->pixelSize);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    m_calls[std::size_t(index)]->sender.send(image);
}

void TestArtworkLoader::answerNone(int index)
{
    if (index >= 0 && index < callCount())
        m_calls[std::size_t(index)]->sender.send(std::nullopt);
}

QCoro::Task<std::optional<QImage>> TestArtworkLoader::load(Artwork, int pixelSize, CancelToken token)
{
    auto call = std::make_shared<Call>();
    call->pixelSize = pixelSize;
    m_calls.push_back(call);
    emit callsChanged();
    co_return co_await call->answer.wait(token);
}

} // namespace ostrel::test
