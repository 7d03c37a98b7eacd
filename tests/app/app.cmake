ostrel_add_test(NAME appWindowTest LABEL app PROGRAM appTests LOCK ostrelSessionBusName
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/AppWindowTest.cpp
    DEPENDS ostrel DEFINES OSTREL_APP_BINARY="$<TARGET_FILE:ostrel>")
