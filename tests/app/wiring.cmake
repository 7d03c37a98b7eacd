# ostrel-ctl against the running application signed in to the fake Jellyfin, and the composition
# root keeping the bridge in step with the account.
# The application's tests own its bus name (and read its keyring item) on the one session bus of a run,
# like the end-to-end journeys: never two at once (LOCK).
ostrel_add_test(NAME appCommandsTest LABEL app PROGRAM appTests LOCK ostrelSessionBusName
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/AppCommandsTest.cpp LIBS Ostrel
    DEPENDS ostrel ostrel-ctl
    DEFINES OSTREL_APP_BINARY="$<TARGET_FILE:ostrel>" OSTREL_CTL_BINARY="$<TARGET_FILE:ostrel-ctl>")
