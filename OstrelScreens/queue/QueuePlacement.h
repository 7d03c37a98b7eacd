#pragma once
// Where queued tracks go, and whether the player is on a collection.
//
// QueuePlacement: next (right after the current entry) or end (after the last entry).
// CollectionPlayState: idle (the player is not on the collection, or has played it to its end),
// playing, paused; pages label their Play button "Play", "Pause" and "Resume" for the three.
namespace ostrel {

enum class QueuePlacement { next, end };

enum class CollectionPlayState { idle, playing, paused };

} // namespace ostrel
