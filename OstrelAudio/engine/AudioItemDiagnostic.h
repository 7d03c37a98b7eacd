#pragma once
// AudioItemDiagnostic: what the decoder learned about one item. Produced by the deck loader, kept in
// the item's DeckBuffer and relayed by the engine core. Sample rate and channels are the source's.
#include <cstdint>
#include <optional>
#include <string>

namespace ostrel {

struct AudioItemDiagnostic {
    std::string codec;
    double sampleRate = 0;
    int64_t channels = 0;
    int64_t primingFrames = 0;
    std::optional<int64_t> remainderFrames;
    int64_t decodedFrames = 0;

    friend bool operator==(const AudioItemDiagnostic &, const AudioItemDiagnostic &) = default;
};

} // namespace ostrel
