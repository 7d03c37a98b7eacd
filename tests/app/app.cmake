ostrel_add_test(NAME appWindowTest LABEL app PROGRAM appTests LOCK ostrelSessionBusName
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/AppWindowTest.cpp
    DEPENDS ostrel DEFINES OSTREL_APP_BINARY="$<TARGET_FILE:ostrel>")
ostrel_add_test(NAME windowPlacementTest LABEL app PROGRAM appTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/WindowPlacementTest.cpp LIBS Ostrel)
# The command line of the real binary: --help, --version and wrong arguments, without a display; one
# case holds the application's bus name as a running Ostrel would.
ostrel_add_test(NAME appCommandLineTest LABEL app PROGRAM appTests LOCK ostrelSessionBusName
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/CommandLineTest.cpp LIBS Ostrel
    DEPENDS ostrel DEFINES OSTREL_APP_BINARY="$<TARGET_FILE:ostrel>" OSTREL_VERSION_TEXT="${PROJECT_VERSION}")
