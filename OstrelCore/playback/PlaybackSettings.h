#pragma once
// PlaybackSettings: the ten user choices that shape playback and downloads, read from and written to
// the settings store under keys named like the fields (SettingsKey). NetworkKind and QualityUse are how
// the rest of the system asks for a quality.
//
// Reading never fails: a missing key, or one holding another kind of value, reads as the default;
// a quality text that is not exactly one of the four raw texts reads as the default; a stored
// cacheAhead reads as 1, 5 or 10 when it is one of them, else as 3 (2, 4, 6..9, 0, negatives and
// anything above 10 all read as 3). fadeSeconds is not clamped (the settings page offers 1 to 12).
// Saving writes all ten keys, cacheAhead unmapped.
#include "OstrelCore/playback/Quality.h"

#include <array>
#include <cstdint>
#include <variant>

namespace ostrel {

class SettingsStore;

// In declaration order.
enum class NetworkKind { wifi, cellular };

// What a quality is wanted for: streaming on a kind of network, or downloads.
struct QualityUse {
    struct Streaming {
        NetworkKind on = NetworkKind::wifi;
        friend bool operator==(const Streaming &, const Streaming &) = default;
    };
    struct Download {
        friend bool operator==(const Download &, const Download &) = default;
    };
    enum class Kind { streaming, download };

    std::variant<Streaming, Download> value;

    static QualityUse streaming(NetworkKind on) { return {Streaming{on}}; }
    static QualityUse download() { return {Download{}}; }
    Kind kind() const { return static_cast<Kind>(value.index()); }

    friend bool operator==(const QualityUse &, const QualityUse &) = default;
};

struct PlaybackSettings {
    bool sweetFades = true;          // crossfade from one track into the next ("Smart crossfade")
    double fadeSeconds = 6.0;        // length of a crossfade
    bool gaplessWithinAlbums = true; // tracks that follow each other on one album join without gap
    bool levelling = true;           // apply each track's gain ("Loudness levelling")
    bool autoplay = true;            // keep playing related music when the queue runs out
    Quality streamQualityWiFi = Quality::original;
    Quality streamQualityCellular = Quality::high;
    Quality downloadQuality = Quality::original;
    bool downloadsOnCellular = false; // downloads may run over a cellular network
    int64_t cacheAhead = 3;           // upcoming tracks the stream cache fetches ahead

    // The only cache-ahead counts the settings page offers.
    static constexpr std::array<int64_t, 4> cacheAheadChoices{1, 3, 5, 10};

    friend bool operator==(const PlaybackSettings &, const PlaybackSettings &) = default;

    static PlaybackSettings load(const SettingsStore &store);
    void save(SettingsStore &store) const;

    // streaming on wifi: streamQualityWiFi; on cellular: streamQualityCellular; download: downloadQuality.
    Quality quality(const QualityUse &use) const;
};

} // namespace ostrel

template <>
struct std::hash<ostrel::QualityUse> {
    std::size_t operator()(const ostrel::QualityUse &use) const noexcept
    {
        if (const auto *streaming = std::get_if<ostrel::QualityUse::Streaming>(&use.value))
            return std::hash<int>()(static_cast<int>(streaming->on) + 1) * 31u;
        return std::hash<int>()(1);
    }
};
