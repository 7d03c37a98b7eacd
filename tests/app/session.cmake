ostrel_add_test(NAME sessionAssemblyTest LABEL app PROGRAM appTests LOCK ostrelSessionBusName
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SessionAssemblyTest.cpp LIBS Ostrel)
ostrel_add_test(NAME sessionPartsTest LABEL app PROGRAM appTests LOCK ostrelSessionBusName
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SessionPartsTest.cpp LIBS Ostrel)
ostrel_add_test(NAME sessionInstanceTest LABEL app PROGRAM appTests LOCK ostrelSessionBusName
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SessionInstanceTest.cpp LIBS Ostrel
    DEPENDS ostrel DEFINES OSTREL_APP_BINARY="$<TARGET_FILE:ostrel>")
