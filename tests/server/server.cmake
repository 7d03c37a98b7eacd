# The values of the server interfaces.
ostrel_add_test(NAME serverValuesTest LABEL server PROGRAM serverTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ServerValuesTest.cpp
    LIBS OstrelServer)
