# The command layer over a real Player with a fake engine and a scripted server, with the account's
# edits and fake downloads; item references and failures; the bridge's wait on a manual clock.
ostrel_add_test(NAME appSessionCommandsTest LABEL app PROGRAM appTests LOCK ostrelSessionBusName
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SessionCommandsTest.cpp ${CMAKE_CURRENT_LIST_DIR}/CommandPartsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PlaybackBridgeTest.cpp ${PROJECT_SOURCE_DIR}/tests/playback/PlayerFakes.cpp
    LIBS Ostrel)
# ostrel-ctl against the D-Bus commands of a session running in the test, on the private session bus.
ostrel_add_test(NAME appCommandsBusTest LABEL app PROGRAM appTests LOCK ostrelSessionBusName
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/CommandsBusTest.cpp ${PROJECT_SOURCE_DIR}/tests/playback/PlayerFakes.cpp
    LIBS Ostrel DEPENDS ostrel-ctl DEFINES OSTREL_CTL_BINARY="$<TARGET_FILE:ostrel-ctl>")
