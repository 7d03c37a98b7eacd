# End-to-end: the real application on the Xvfb display, driven through the accessibility tree (AT-SPI,
# tests/e2e/atspi_driver.py) with real pointer and key events, against the fake Jellyfin. The support
# library (OstrelE2eSupport) is made in e2esupport.cmake.
#
# The journeys, one program (their sources compile together):
# - sign-in; the signed-in window (tabs, shortcuts, settings, typing);
# - the library's pages: the albums category, an album page and its play disc following the player;
# - the library's links: the artists browser's tracks, the album's artist link and Back, a playlist
#   row played from its table keeping the playlist;
# - the album cells on a library shaped like a person's: every cell of the Albums page (compilations
#   pinned first), the Compilations and Soundtracks pages, a genre's, an artist's and the search results
#   opens the album it shows, by the pointer and by the keys, as a screen reader last spoke it;
# - the playlist editor on 5 000 entries: its rows shown at once at a bounded cost, entries removed and
#   moved by keys and by the pointer, two removals in a row on a slow server (neither lost), the page as
#   edited after "Done", and a quit with the editor open;
# - the search page (Ctrl+F, results, nothing found) and a playlist page (its entries, two rows removed
#   in one request);
# - the home page: its rows over a fake library, and a station that plays;
# - downloads: what ostrel-offline keeps is listed on the Downloads page and plays from its file; the
#   album page's download action keeps an album offline and removes it again;
# - Now Playing: an album played through ostrel-ctl shows in Now Playing, which Escape closes;
# - the track's and the queue's actions: Now Playing's "Track actions" adds the playing track to the
#   queue; "Add Queue to Playlist…" presents the sheet, which adds the queue to a playlist;
# - a track table's columns: a column hidden on an album page stays hidden there and after a relaunch;
# - the track tables: an album of 5 000 tracks opens while the window answers; rows by keys alone, as
#   a screen reader's listener hears them;
# - the player's parts: the queue page and the lyrics page of an album started through ostrel-ctl;
# - the settings' home rows: Settings opened by shortcut and by the sidebar, one row dragged onto another
#   (order stored, home follows), one switched off and on again (home follows at once);
# - a seek from the media controls while paused, shown at once in the toolbar and in Now Playing;
# - the Player under fast commands: five `next` back to back through an album and on to autoplay;
# - Ctrl+F again and again, each time into the sidebar's search field;
# - the keyboard alone: sign in, an album played, Now Playing opened and closed, quit; what a screen
#   reader reads (the password field hides what was typed, a covered page is not showing);
# - quitting while a screen reader listens to the accessibility events, by each way a person quits;
# - quitting while a track plays (SIGTERM, Ctrl+Q): the server hears where it stopped, and a stop report
#   it did not take is sent by the next launch;
# - a stopped server said to be slow on the home page and a library page while they wait; a slow one
#   asked for an album's track list and details together and for the first track's audio first;
# - a screen reader on the signed-in window: the events of a track change in Now Playing, the toolbar's
#   now-playing display and the announcement of a new track, page names and headings, toggle states, the
#   Genres page's entries, names without glyphs;
# - Orca itself, from launch to quit by keys alone: what it speaks at each step (the address field, the
#   Quick Connect code, home, search, an album, a track playing, Shuffle, the queue, a download, a
#   setting, Sign Out, the password step), and how long after the keys;
# - "play on" between two copies of the application, each in a session of its own, found through the
#   avahi-daemon of scripts/test;
# - the window at 480×640, 1100×760 and 1400×900, left to right and mirrored: every main page inside the
#   window, no texts over each other, the column, the page and its Back button on the leading side
#   (and pictures of each stop with OSTREL_WINDOW_PICTURES).
ostrel_add_test(NAME e2eTests LABEL e2e TIMEOUT 3600
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/SignInJourneyTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SessionJourneyTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LibraryPagesJourneyTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LibraryLinksJourneyTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/AlbumCellsJourneyTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PlaylistEditorJourneyTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SearchAndPlaylistJourneyTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/HomeJourneyTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/DownloadsJourneyTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/NowPlayingJourneyTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PlayerPartsJourneyTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TrackActionsJourneyTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ColumnLayoutJourneyTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TrackTablesJourneyTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PlayOnJourneyTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SettingsJourneyTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PausedSeekJourneyTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PlayerFaultsJourneyTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SearchFocusJourneyTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/KeyboardJourneyTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ScreenReaderQuitJourneyTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/QuitReportJourneyTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SlowServerJourneyTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ScreenReaderJourneyTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/OrcaJourneyTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/WindowSizesJourneyTest.cpp
        ${PROJECT_SOURCE_DIR}/tests/playback/ServedAlbum.cpp
        ${PROJECT_SOURCE_DIR}/tests/audio/DemuxSupport.cpp
    LIBS OstrelE2eSupport OstrelAudio Qt6::DBus)
add_dependencies(e2eTests ostrel ostrel-ctl ostrel-offline)
target_compile_definitions(e2eTests PRIVATE OSTREL_APP_BINARY="$<TARGET_FILE:ostrel>"
    OSTREL_CTL_BINARY="$<TARGET_FILE:ostrel-ctl>" OSTREL_OFFLINE_BINARY="$<TARGET_FILE:ostrel-offline>")
# The application owns its bus name and its keyring item on the one session bus of a run, like the
# application tests of tests/app/wiring.cmake; no other test maps a window on the shared display while
# the journeys click and type there (there is no window manager: it could take their clicks or the
# keyboard focus), and no play-on test advertises or serves beside the play-on journey. Tests that hold
# none of these run beside it (its waits are bounded for a loaded machine). It starts first: it is the
# longest test and waits more than it computes.
set_tests_properties(e2eTests PROPERTIES RESOURCE_LOCK "ostrelSessionBusName;xDisplay;playOnPeers" COST 1000)
