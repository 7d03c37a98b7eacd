/*
 * Reduces an image to a few colours by counting the pixels of a small copy in coarse colour bins,
 * ranking the bins' mean colours by weight and picking among them greedily, heaviest first, with a
 * minimum distance. The same pass over the pixels collects luminance samples, from which the dark
 * base colour is averaged. Nothing outlives a call, so the result depends on the image alone.
 */
#include "OstrelStore/artwork/ArtworkColorSampler.h"

#include <QColorSpace>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace ostrel::ArtworkColorSampler {
namespace {

using Colour = ArtworkPalette::Colour;

struct Bin {
    double count = 0;
    double red = 0;
    double green = 0;
    double blue = 0;
};

struct Candidate {
    Colour colour;
    double weight = 0;
};

struct PixelSample {
    double luminance = 0;
    Colour colour;
};

double distance(const Colour &a, const Colour &b)
{
    const double dr = a.red - b.red;
    const double dg = a.green - b.green;
    const double db = a.blue - b.blue;
    return std::sqrt(dr * dr + dg * dg + db * db);
}

Colour scaled(const Colour &c, double factor)
{
    return Colour{std::min(c.red * factor, 1.0), std::min(c.green * factor, 1.0), std::min(c.blue * factor, 1.0)};
}

// Maps a channel from 0 to 1 onto 0 to 15. The factor stays just under 16 so that 1.0 gives 15; a
// result of 16 would spill into the next digit of the bin key.
int step(double channel)
{
    return int(channel * 15.999);
}

} // namespace

QSize thumbnailSize(QSize imageSize)
{
    const double w = imageSize.width();
    const double h = imageSize.height();
    // The smaller ratio wins so that both sides fit: 192 by 96 gives min(0.5, 0.25, 1), hence 48
    // by 24.
    const double scale = std::min({double(thumbnailSide) / h, double(thumbnailSide) / w, 1.0});
    // Truncation can take the short side of a long strip to 0, so each side is at least 1: 6144 by
    // 64 gives 48 by 1.
    return QSize(std::max(1, int(scale * w)), std::max(1, int(scale * h)));
}

ArtworkPalette palette(const QImage &image)
{
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return ArtworkPalette::fallback();

    QImage source = image;
    if (source.colorSpace().isValid() && source.colorSpace() != QColorSpace(QColorSpace::SRgb))
        source.convertToColorSpace(QColorSpace::SRgb);
    const QSize size = thumbnailSize(source.size());
    // This format fixes the byte order as red, green, blue, alpha, which the reads below rely on,
    // and premultiplied channels keep transparent pixels from tinting their neighbours during
    // smooth scaling.
    const QImage thumbnail = source.convertToFormat(QImage::Format_RGBA8888_Premultiplied)
                                 .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (thumbnail.isNull())
        return ArtworkPalette::fallback();

    // Bins by key; an ordered map gives equal weights one fixed order.
    std::map<int, Bin> bins;
    std::vector<PixelSample> samples;
    samples.reserve(size_t(size.width()) * size_t(size.height()));
    for (int y = 0; y < thumbnail.height(); ++y) {
        const uchar *row = thumbnail.constScanLine(y);
        for (int x = 0; x < thumbnail.width(); ++x) {
            const uchar *pixel = row + 4 * x;
            const double alpha = pixel[3] / 255.0;
            // Skipping pixels that are at most half opaque also keeps the divisions by alpha away
            // from zero.
            if (!(alpha > 0.5))
                continue;
            const double r = std::min((pixel[0] / 255.0) / alpha, 1.0);
            const double g = std::min((pixel[1] / 255.0) / alpha, 1.0);
            const double b = std::min((pixel[2] / 255.0) / alpha, 1.0);
            // The key is a three-digit number in base 16: red 1, green 0.5, blue 0 gives 15 * 256
            // + 7 * 16 + 0 = 3952.
            Bin &bin = bins[step(r) * 256 + step(g) * 16 + step(b)];
            bin.count += 1;
            bin.red += r;
            bin.green += g;
            bin.blue += b;
            samples.push_back(PixelSample{0.299 * r + 0.587 * g + 0.114 * b, Colour{r, g, b}});
        }
    }
    if (bins.empty())
        return ArtworkPalette::fallback();

    std::vector<Candidate> candidates;
    candidates.reserve(bins.size());
    for (const auto &[key, bin] : bins) {
        const Colour mean{bin.red / bin.count, bin.green / bin.count, bin.blue / bin.count};
        const double value = std::max({mean.red, mean.green, mean.blue});
        const double saturation = value > 0 ? (value - std::min({mean.red, mean.green, mean.blue})) / value : 0;
        // The 0.3 keeps greys in the running: 100 grey pixels weigh 30, while 30 fully saturated
        // ones weigh 39.
        double weight = bin.count * (saturation + 0.3);
        if (value < 0.12)
            weight *= 0.15; // nearly black bins count for little
        candidates.push_back(Candidate{mean, weight});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate &a, const Candidate &b) { return a.weight > b.weight; });

    std::vector<Colour> picks;
    // Each pass walks all candidates again with a smaller distance, so near colours are taken only
    // when distinct ones run out. A colour already picked is at distance 0 and cannot be taken
    // twice. Four picks end the search; three are enough once the 0.2 pass is done.
    for (const double threshold : {0.3, 0.2, 0.12, 0.05}) {
        for (const Candidate &candidate : candidates) {
            if (picks.size() >= 4)
                break;
            const bool farFromAll = std::all_of(picks.begin(), picks.end(), [&](const Colour &picked) {
                return distance(candidate.colour, picked) >= threshold;
            });
            if (picks.empty() || farFromAll)
                picks.push_back(candidate.colour);
        }
        if (picks.size() == 4 || (picks.size() == 3 && threshold <= 0.2))
            break;
    }
    const Colour first = picks.front();
    if (picks.size() == 1) {
        picks.push_back(scaled(first, 0.6));
        picks.push_back(scaled(first, 1.4));
    } else if (picks.size() == 2) {
        picks.push_back(scaled(first, 0.6));
    }

    std::stable_sort(samples.begin(), samples.end(),
                     [](const PixelSample &a, const PixelSample &b) { return a.luminance < b.luminance; });
    // There is at least one sample here, as there is at least one bin. Taking 1 for up to four
    // samples avoids dividing by zero, since 3 / 4 is 0.
    const size_t darkest = samples.size() <= 4 ? 1 : samples.size() / 4;
    Colour base;
    for (size_t i = 0; i < darkest; ++i) {
        base.red += samples[i].colour.red;
        base.green += samples[i].colour.green;
        base.blue += samples[i].colour.blue;
    }
    base = Colour{base.red / double(darkest), base.green / double(darkest), base.blue / double(darkest)};
    return ArtworkPalette{std::move(picks), base};
}

} // namespace ostrel::ArtworkColorSampler
