/*
 * Feeds stereo batches through one soxr stream and keeps running totals of frames in and out, so
 * that the last call can correct the length. Both process() forms count their input and either
 * pass it through or hand it to convert(), which loops over soxr. The filter holds frames back, so
 * a batch may answer with fewer than the ratio suggests. flush() comes last: it signals the end of
 * input, collects what was held back and settles the total.
 */
#include "OstrelAudio/decode/Resampler.h"

#include "OstrelPlatform/system/Log.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace ostrel {

namespace {
constexpr int channels = 2;
constexpr int64_t marginFrames = 4096;
constexpr int64_t flushMarginFrames = 8192;
} // namespace

void Resampler::SoxrDeleter::operator()(soxr *handle) const
{
    soxr_delete(handle);
}

Resampler::Resampler(int64_t outputRate, double inputRate) : m_ratio(double(outputRate) / inputRate)
{
    const bool usableRates = std::isfinite(inputRate) && inputRate > 0 && outputRate > 0;
    if (!usableRates) {
        // No rate to convert from: samples pass through rather than lengths becoming undefined.
        log::warning("audio",
                     "resampler: unusable rates " + std::to_string(inputRate) + " -> " + std::to_string(outputRate));
        m_ratio = 1;
        return;
    }
    if (inputRate == double(outputRate))
        return;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1); // one decode thread, one core
    soxr_error_t error = nullptr;
    m_converter.reset(soxr_create(inputRate, double(outputRate), channels, &error, &io, &quality, &runtime));
    if (error || !m_converter) {
        // A converter that cannot be made gives no frames; flush() then pads the exact length.
        log::warning("audio", std::string("resampler could not be made: ") + (error ? error : "unknown"));
        m_converter.reset();
    }
}

Resampler::~Resampler() = default;

void Resampler::convert(const float *input, int64_t frames, std::vector<float> &out)
{
    // From 48000 to 44100 Hz, 1000 frames give int64_t(918.75) = 918, plus 4096 of margin: room
    // for 5014 frames, or 10028 floats. This is a first guess, not a limit.
    const int64_t expected = int64_t(m_ratio * double(std::max<int64_t>(frames, 0)));
    int64_t capacity = expected + (input ? marginFrames : flushMarginFrames);
    int64_t produced = 0;
    int64_t consumed = 0;
    // `out` may hold old samples: they are overwritten, never read, so it is only ever grown.
    const auto room = [&out](int64_t frames) {
        if (out.size() < size_t(frames * channels))
            out.resize(size_t(frames * channels));
    };
    room(capacity);
    for (;;) {
        size_t used = 0;
        size_t made = 0;
        const float *in = input ? input + consumed * channels : nullptr;
        const soxr_error_t error = soxr_process(m_converter.get(), in, size_t(input ? frames - consumed : 0), &used,
                                                out.data() + produced * channels, size_t(capacity - produced), &made);
        if (error) {
            // A failed conversion gives fewer frames; flush() pads the total.
            log::debug("audio", std::string("resampler: ") + error);
            break;
        }
        consumed += int64_t(used);
        produced += int64_t(made);
        const bool inputLeft = input && consumed < frames;
        const bool outputFull = produced == capacity;
        // Tested before the input, since a full buffer can mean soxr has more frames to give even
        // when all input is taken. The output address is computed anew on each pass because
        // growing may move the storage.
        if (outputFull) {
            capacity += marginFrames;
            room(capacity);
            continue;
        }
        if (!input && made == 0)
            break; // drained
        // For a batch, space was left over and the input is used up, so the rest stays inside soxr
        // until the next batch or the drain.
        if (!inputLeft)
            break;
        if (used == 0 && made == 0)
            break; // no progress: nothing more can be done with this input
    }
    out.resize(size_t(produced * channels));
}

std::vector<float> Resampler::process(std::vector<float> samples)
{
    if (samples.size() < 2)
        return {};
    const int64_t frames = int64_t(samples.size() / 2);
    m_framesIn += frames;
    if (!m_converter) {
        m_framesOut += frames;
        // Drops an odd trailing float: 7 samples make 3 frames, so 6 are returned.
        samples.resize(size_t(frames * 2));
        return samples;
    }
    std::vector<float> out;
    convert(samples.data(), frames, out);
    m_framesOut += int64_t(out.size() / 2);
    return out;
}

// `samples` must not point into `out`, which is overwritten and may be reallocated while the input
// is still being read.
void Resampler::process(const float *samples, int64_t frames, std::vector<float> &out)
{
    if (frames < 1) {
        out.clear();
        return;
    }
    m_framesIn += frames;
    if (!m_converter) {
        out.assign(samples, samples + frames * 2);
        m_framesOut += frames;
        return;
    }
    convert(samples, frames, out);
    m_framesOut += int64_t(out.size() / 2);
}

std::vector<float> Resampler::flush()
{
    std::vector<float> out;
    if (m_converter)
        convert(nullptr, 0, out);
    m_framesOut += int64_t(out.size() / 2);

    // Rounded once from the whole input, so batch roundings do not add up: 1000 frames from 48000
    // to 44100 Hz owe llround(918.75) = 919.
    const int64_t expected = std::llround(m_ratio * double(m_framesIn));
    if (m_framesOut > expected) {
        // Frames returned by process() are gone, so the cut is limited to what the drain gave: 930
        // delivered against 919 drops 11 if `out` holds that many.
        const int64_t drop = std::min<int64_t>(int64_t(out.size() / 2), m_framesOut - expected);
        out.resize(out.size() - size_t(drop * 2));
    } else if (m_framesOut < expected) {
        const int64_t owed = expected - m_framesOut;
        float left = 0;
        float right = 0;
        // Looks only at this drain: when it gave nothing, the padding is silence whatever
        // process() returned before.
        if (out.size() >= 2) {
            left = out[out.size() - 2];
            right = out[out.size() - 1];
        }
        out.reserve(out.size() + size_t(owed * 2));
        for (int64_t i = 0; i < owed; ++i) {
            out.push_back(left);
            out.push_back(right);
        }
    }
    m_framesOut = expected;
    return out;
}

} // namespace ostrel
