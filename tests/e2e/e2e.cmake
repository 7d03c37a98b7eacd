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
