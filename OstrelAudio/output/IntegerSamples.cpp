#include "OstrelAudio/output/IntegerSamples.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ostrel {

namespace {

// NaN to 0, then into [-1, 1].
float clamped(float sample)
{
    return std::isnan(sample) ? 0.0f : std::clamp(sample, -1.0f, 1.0f);
}

} // namespace

// The vector and the scalar steps round in the processor's current mode, round to nearest even by
// default, as lrint does: a sample comes out the same in either.
void floatToInt16(std::span<const float> from, int16_t *to)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128 low = _mm_set1_ps(-1.0f);
    const __m128 high = _mm_set1_ps(1.0f);
    const __m128 scale = _mm_set1_ps(32767.0f);
    const auto scaled = [&](const float *at) {
        __m128 v = _mm_loadu_ps(at);
        v = _mm_and_ps(v, _mm_cmpord_ps(v, v)); // NaN to 0
        return _mm_cvtps_epi32(_mm_mul_ps(_mm_min_ps(_mm_max_ps(v, low), high), scale));
    };
    for (; i + 8 <= from.size(); i += 8)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i), _mm_packs_epi32(scaled(&from[i]), scaled(&from[i + 4])));
    for (; i < from.size(); ++i)
        to[i] = static_cast<int16_t>(_mm_cvtss_si32(_mm_set_ss(clamped(from[i]) * 32767.0f)));
#else
    for (; i < from.size(); ++i)
        to[i] = static_cast<int16_t>(std::lrint(clamped(from[i]) * 32767.0f));
#endif
}

// Scaled in double precision: 2147483647 times a float is exact there, and rounds to the nearest.
void floatToInt32(std::span<const float> from, int32_t *to)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128d low = _mm_set1_pd(-1.0);
    const __m128d high = _mm_set1_pd(1.0);
    const __m128d scale = _mm_set1_pd(2147483647.0);
    const auto scaled = [&](__m128 pair) {
        __m128d v = _mm_cvtps_pd(pair);
        v = _mm_and_pd(v, _mm_cmpord_pd(v, v)); // NaN to 0
        return _mm_cvtpd_epi32(_mm_mul_pd(_mm_min_pd(_mm_max_pd(v, low), high), scale));
    };
    for (; i + 4 <= from.size(); i += 4) {
        const __m128 four = _mm_loadu_ps(&from[i]);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i),
                         _mm_unpacklo_epi64(scaled(four), scaled(_mm_movehl_ps(four, four))));
    }
    for (; i < from.size(); ++i)
        to[i] = _mm_cvtsd_si32(_mm_set_sd(double(clamped(from[i])) * 2147483647.0));
#else
    for (; i < from.size(); ++i)
        to[i] = static_cast<int32_t>(std::llrint(double(clamped(from[i])) * 2147483647.0));
#endif
}

} // namespace ostrel
