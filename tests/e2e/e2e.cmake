# End-to-end: the real application on the Xvfb display, driven through the accessibility tree (AT-SPI,
# tests/e2e/atspi_driver.py) with real pointer and key events, against the fake Jellyfin. The support
# library (OstrelE2eSupport) is made in e2esupport.cmake.

ostrel_add_test(NAME e2eSignInTest LABEL e2e TIMEOUT 900
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SignInJourneyTest.cpp LIBS OstrelE2eSupport)
add_dependencies(e2eSignInTest ostrel)
target_compile_definitions(e2eSignInTest PRIVATE OSTREL_APP_BINARY="$<TARGET_FILE:ostrel>")
# It owns the application's bus name and its keyring item on the one session bus of a run, like the
# application tests of tests/app/wiring.cmake, and it runs alone: a window another test maps on the
# shared display (there is no window manager) could take its clicks or its keyboard focus.
set_tests_properties(e2eSignInTest PROPERTIES RESOURCE_LOCK ostrelSessionBusName RUN_SERIAL TRUE)

# The signed-in window: tabs, shortcuts, settings, typing. Alone on the display like the sign-in test.
ostrel_add_test(NAME e2eSessionTest LABEL e2e TIMEOUT 900
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SessionJourneyTest.cpp LIBS OstrelE2eSupport)
add_dependencies(e2eSessionTest ostrel)
target_compile_definitions(e2eSessionTest PRIVATE OSTREL_APP_BINARY="$<TARGET_FILE:ostrel>")
set_tests_properties(e2eSessionTest PROPERTIES RESOURCE_LOCK ostrelSessionBusName RUN_SERIAL TRUE)

# The library's pages: the albums category, an album page and its play disc following the player.
ostrel_add_test(NAME e2eLibraryPagesTest LABEL e2e TIMEOUT 900
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/LibraryPagesJourneyTest.cpp LIBS OstrelE2eSupport)
add_dependencies(e2eLibraryPagesTest ostrel ostrel-ctl)
target_compile_definitions(e2eLibraryPagesTest PRIVATE OSTREL_APP_BINARY="$<TARGET_FILE:ostrel>"
    OSTREL_CTL_BINARY="$<TARGET_FILE:ostrel-ctl>")
set_tests_properties(e2eLibraryPagesTest PROPERTIES RESOURCE_LOCK ostrelSessionBusName RUN_SERIAL TRUE)

# The search page (Ctrl+F, results, nothing found) and a playlist page (its entries, two rows removed
# in one request).
ostrel_add_test(NAME e2eSearchPlaylistTest LABEL e2e TIMEOUT 900
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SearchAndPlaylistJourneyTest.cpp LIBS OstrelE2eSupport)
add_dependencies(e2eSearchPlaylistTest ostrel)
target_compile_definitions(e2eSearchPlaylistTest PRIVATE OSTREL_APP_BINARY="$<TARGET_FILE:ostrel>")
set_tests_properties(e2eSearchPlaylistTest PROPERTIES RESOURCE_LOCK ostrelSessionBusName RUN_SERIAL TRUE)
# The home page: its rows over a fake library, and a station that plays. Alone on the display too.
ostrel_add_test(NAME e2eHomeTest LABEL e2e TIMEOUT 900
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/HomeJourneyTest.cpp ${PROJECT_SOURCE_DIR}/tests/playback/ServedAlbum.cpp
        ${PROJECT_SOURCE_DIR}/tests/audio/DemuxSupport.cpp
    LIBS OstrelE2eSupport OstrelAudio)
add_dependencies(e2eHomeTest ostrel)
target_compile_definitions(e2eHomeTest PRIVATE OSTREL_APP_BINARY="$<TARGET_FILE:ostrel>")
set_tests_properties(e2eHomeTest PROPERTIES RESOURCE_LOCK ostrelSessionBusName RUN_SERIAL TRUE)
# Now Playing: an album played through ostrel-ctl shows in Now Playing, which Escape closes. Alone on the
# display like the other journeys.
ostrel_add_test(NAME e2eNowPlayingTest LABEL e2e TIMEOUT 900
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/NowPlayingJourneyTest.cpp LIBS OstrelE2eSupport)
add_dependencies(e2eNowPlayingTest ostrel ostrel-ctl)
target_compile_definitions(e2eNowPlayingTest PRIVATE OSTREL_APP_BINARY="$<TARGET_FILE:ostrel>"
    OSTREL_CTL_BINARY="$<TARGET_FILE:ostrel-ctl>")
set_tests_properties(e2eNowPlayingTest PROPERTIES RESOURCE_LOCK ostrelSessionBusName RUN_SERIAL TRUE)
# The player's parts: the queue page and the lyrics page of an album started through ostrel-ctl.
ostrel_add_test(NAME e2ePlayerPartsTest LABEL e2e TIMEOUT 900
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlayerPartsJourneyTest.cpp LIBS OstrelE2eSupport)
add_dependencies(e2ePlayerPartsTest ostrel ostrel-ctl)
target_compile_definitions(e2ePlayerPartsTest PRIVATE OSTREL_APP_BINARY="$<TARGET_FILE:ostrel>"
    OSTREL_CTL_BINARY="$<TARGET_FILE:ostrel-ctl>")
set_tests_properties(e2ePlayerPartsTest PROPERTIES RESOURCE_LOCK ostrelSessionBusName RUN_SERIAL TRUE)

# "Play on" between two copies of the application, each in a session of its own, found through the
# avahi-daemon of scripts/test.
ostrel_add_test(NAME e2ePlayOnTest LABEL e2e TIMEOUT 900
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlayOnJourneyTest.cpp LIBS OstrelE2eSupport)
add_dependencies(e2ePlayOnTest ostrel ostrel-ctl)
target_compile_definitions(e2ePlayOnTest PRIVATE OSTREL_APP_BINARY="$<TARGET_FILE:ostrel>"
    OSTREL_CTL_BINARY="$<TARGET_FILE:ostrel-ctl>")
set_tests_properties(e2ePlayOnTest PROPERTIES RESOURCE_LOCK ostrelSessionBusName RUN_SERIAL TRUE)
