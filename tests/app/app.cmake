ostrel_add_test(NAME appWindowTest LABEL app PROGRAM appTests LOCK ostrelSessionBusName
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/AppWindowTest.cpp
    DEPENDS ostrel DEFINES OSTREL_APP_BINARY="$<TARGET_FILE:ostrel>")
ostrel_add_test(NAME windowPlacementTest LABEL app PROGRAM appTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/WindowPlacementTest.cpp LIBS Ostrel)
