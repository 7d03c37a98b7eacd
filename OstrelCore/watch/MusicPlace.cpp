/*
 * Works out the new place from an event and the previous place alone, keeping no state.
 */
#include "OstrelCore/watch/MusicPlace.h"

namespace ostrel {

MusicPlace applying(const MusicEvent &event, MusicPlace before)
{
    switch (event.kind()) {
    case MusicEvent::Kind::watchStarted:
        return MusicPlace::watch;
    case MusicEvent::Kind::startSentToPhone:
    case MusicEvent::Kind::watchQueueStopped:
        return MusicPlace::phone;
    case MusicEvent::Kind::phoneStateApplied: {
        const auto &applied = std::get<MusicEvent::PhoneStateApplied>(event.value);
        const bool phoneTakesOver = applied.isReachable && applied.phonePlays && !applied.watchPlays;
        // A phone report can move the place to the phone but never to the watch; while both play,
        // before stands.
        return phoneTakesOver ? MusicPlace::phone : before;
    }
    }
    return before;
}

} // namespace ostrel
