/*
 * Holds the table of ready-made shortcuts that DBusCommands::Shortcuts encodes as JSON for callers
 * on the bus. The rows go out in the order they stand here, so adding, removing or moving one
 * changes that answer with no other edit.
 */
#include "Ostrel/commands/AppShortcuts.h"

namespace ostrel {

std::vector<AppShortcut> appShortcuts()
{
    // Each row is filled by position, in the order of AppShortcut's members. All but the phrases
    // are strings, so two swapped texts would still compile. Symbols may repeat, as the two radio
    // rows show; intents and commands differ from row to row.
    return {
        {"ResumeIntent", {"Play {applicationName}", "Resume {applicationName}"}, "Play", "play.fill", "resume"},
        {"PauseIntent",
         {"Pause {applicationName}", "Pause the music in {applicationName}"},
         "Pause",
         "pause.fill",
         "pause"},
        {"NextIntent",
         {"Next track in {applicationName}", "Skip in {applicationName}"},
         "Next",
         "forward.fill",
         "next"},
        {"PreviousIntent",
         {"Previous track in {applicationName}", "Go back in {applicationName}"},
         "Previous",
         "backward.fill",
         "previous"},
        {"PlayMusicIntent",
         {"Play {item} in {applicationName}", "Play music in {applicationName}"},
         "Play Music",
         "music.note.list",
         "play-item"},
        {"ShuffleMusicIntent",
         {"Shuffle {item} in {applicationName}", "Shuffle in {applicationName}"},
         "Shuffle",
         "shuffle",
         "shuffle-item"},
        {"StartStationIntent",
         {"Start {station} in {applicationName}"},
         "Start Station",
         "dot.radiowaves.left.and.right",
         "start-station"},
        {"StartRadioIntent",
         {"Start radio from {item} in {applicationName}", "Start radio in {applicationName}"},
         "Start Radio",
         "dot.radiowaves.left.and.right",
         "start-radio"},
        {"FavouriteTrackIntent", {"Favourite this song in {applicationName}"}, "Favourite", "heart.fill", "favourite"},
    };
}

} // namespace ostrel
