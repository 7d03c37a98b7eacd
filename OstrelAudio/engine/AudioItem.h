#pragma once
// AudioItem: one item handed to the audio engine: its identity, where its bytes come from, its level
// correction and how it hands over to the next item. While the item is queued the engine holds its
// source and closes it when the item is dropped or its source replaced.
#include "OstrelAudio/engine/AudioItemToken.h"
#include "OstrelCore/playback/AudioSource.h"
#include "OstrelCore/playback/TrackTransition.h"

#include <memory>
#include <optional>

namespace ostrel {

struct AudioItem {
    AudioItemToken token;
    std::shared_ptr<AudioSource> source;
    std::optional<double> gainDecibels; // none means unity
    TrackTransition transition = TrackTransition::gapless();
};

} // namespace ostrel
