# ostrel-ctl against the running application signed in to the fake Jellyfin, and the composition
# root keeping the bridge in step with the account.
ostrel_add_test(NAME appCommandsTest LABEL app
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/AppCommandsTest.cpp LIBS Ostrel)
add_dependencies(appCommandsTest ostrel ostrel-ctl)
target_compile_definitions(appCommandsTest PRIVATE OSTREL_APP_BINARY="$<TARGET_FILE:ostrel>"
    OSTREL_CTL_BINARY="$<TARGET_FILE:ostrel-ctl>")
# These own the application's bus name (and read its keyring item) on the one session bus of a run:
# never two at once.
set_tests_properties(appCommandsTest appCommandsBusTest sessionInstanceTest appWindowTest
    PROPERTIES RESOURCE_LOCK ostrelSessionBusName)
