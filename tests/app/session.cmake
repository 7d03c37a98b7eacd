ostrel_add_test(NAME sessionAssemblyTest LABEL app
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SessionAssemblyTest.cpp LIBS Ostrel)
ostrel_add_test(NAME sessionPartsTest LABEL app
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SessionPartsTest.cpp LIBS Ostrel)
