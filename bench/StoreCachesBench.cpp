// The caches' heavy steps: the colour palette of a 3000 × 3000 JPEG cover (decode and sample, and the
// sampling alone), and the MP4 remuxer's throughput on ffmpeg's fragmented AAC against a plain copy of the
// same file in the same 256 KiB pieces (bytes/s: "bytes_per_second").
#include "OstrelStore/artwork/ArtworkColorSampler.h"
#include "OstrelStore/artwork/ImageCheck.h"
#include "OstrelStore/remux/MP4Remuxer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <iostream>
#include <unistd.h>

using namespace ostrel;

namespace {

// The directory is made on the first call and removed with its contents when statics are destroyed
// at exit, so the files made in it outlive each benchmark and can be shared between them.
QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// A 3000 × 3000 JPEG of colour gradients, made once.
const QByteArray &largeCover()
{
    // Painting and encoding happen on the first call alone. Both callers ask for the cover before
    // their loops, so neither step is timed.
    static const QByteArray bytes = [] {
        QImage image(3000, 3000, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            // The cast holds because Format_RGB32 stores each pixel as one 32-bit QRgb. Red and
            // green climb from 0 to 254 (2999 * 255 / 3000), while blue wraps to 0 whenever x + y
            // passes a multiple of 1792.
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = qRgb(x * 255 / 3000, y * 255 / 3000, ((x + y) / 7) % 256);
        }
        QByteArray encoded;
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(90);
        writer.write(image);
        return encoded;
    }();
    return bytes;
}

void BM_paletteOfA3000SquareJpeg(benchmark::State &state)
{
    const QByteArray &bytes = largeCover();
    for (auto _ : state) {
        // Decoding stays inside the loop so that its cost is counted with the sampling;
        // subtracting the next benchmark's figure leaves roughly the decoding.
        const std::optional<QImage> image = ImageCheck::decode(bytes);
        benchmark::DoNotOptimize(ArtworkColorSampler::palette(*image));
    }
}

void BM_paletteSamplingOfA3000SquareImage(benchmark::State &state)
{
    // Decoded once, before the loop, so that only the sampling is timed.
    const QImage image = *ImageCheck::decode(largeCover());
    for (auto _ : state)
        benchmark::DoNotOptimize(ArtworkColorSampler::palette(image));
}

// Ten minutes of 256 kb/s AAC, fragmented by ffmpeg as a server's live transcode is.
const QString &fragmentedFile()
{
    static const QString path = [] {
        const QString file = scratch().filePath("fragmented.m4a");
        QProcess ffmpeg;
        // The fragment duration is in microseconds, so 1000000 asks for fragments of about one
        // second, some 600 over the whole file.
        ffmpeg.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                "anoisesrc=color=pink:sample_rate=44100:amplitude=0.3:duration=600", "-ac", "2", "-c:a",
                                "aac", "-b:a", "256k", "-movflags", "frag_keyframe+empty_moov+delay_moov",
                                "-frag_duration", "1000000", file});
        // waitForFinished takes milliseconds: ffmpeg gets up to ten minutes.
        if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0)
            std::cerr << "ffmpeg failed: " << ffmpeg.readAllStandardError().toStdString();
        return file;
    }();
    return path;
}

void BM_remuxFragmentedAac(benchmark::State &state)
{
    // Asking for the source here makes ffmpeg run, if it has not yet, before the clock starts.
    const QString source = fragmentedFile();
    const QString target = scratch().filePath("remuxed.m4a");
    for (auto _ : state)
        MP4Remuxer::remux(source, target);
    // Counts the bytes of the source, not of the result, so the rate can be set beside the plain
    // copy's, which counts the same way.
    state.SetBytesProcessed(state.iterations() * QFileInfo(source).size());
}

void BM_plainCopyOfTheSameFile(benchmark::State &state)
{
    const QString source = fragmentedFile();
    const QByteArray target = QFile::encodeName(scratch().filePath("copy.m4a"));
    // The buffer has the remuxer's own piece size and is allocated once, outside the timed loop.
    std::vector<char> piece(size_t(MP4Remuxer::copyPieceBytes));
    for (auto _ : state) {
        const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY);
        // O_TRUNC makes every iteration write the file from empty. The fsync after the loop keeps
        // the wait for the disk in the figure; without it the copy could end with the data still
        // in the page cache.
        const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ssize_t got = 0;
        // The last piece is usually shorter than the buffer, so the write takes the count just
        // read. Zero, at the end of the file, ends the loop.
        while ((got = ::read(in, piece.data(), piece.size())) > 0)
            benchmark::DoNotOptimize(::write(out, piece.data(), size_t(got)));
        ::fsync(out);
        ::close(out);
        ::close(in);
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(source).size());
}

} // namespace

BENCHMARK(BM_paletteOfA3000SquareJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_paletteSamplingOfA3000SquareImage)->Unit(benchmark::kMillisecond);
// Wall-clock time, since time spent waiting for the disk is not processor time and would otherwise
// be left out of the rate.
BENCHMARK(BM_remuxFragmentedAac)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_plainCopyOfTheSameFile)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Initialize takes the flags it knows out of argv, so it must come before the check, which
    // treats whatever is left as a mistake and stops the run.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
