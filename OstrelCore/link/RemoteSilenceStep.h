#pragma once
// What a stretch of silence from the chosen player calls for.
//
// remoteSilenceStepFor(seconds): 5 s or more of silence means not reachable; 3 s or more asks the player
// for its state; less calls for nothing. Both bounds are inclusive.
namespace ostrel {

enum class RemoteSilenceStep { none, askForState, notReachable };

RemoteSilenceStep remoteSilenceStepFor(double silenceSeconds);

} // namespace ostrel
