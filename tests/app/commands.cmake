# The command layer over a real Player with a fake engine and a scripted server; the library context,
# the plain server edits, item references and failures.
ostrel_add_test(NAME appSessionCommandsTest LABEL app
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SessionCommandsTest.cpp ${CMAKE_CURRENT_LIST_DIR}/LibraryContextTest.cpp ${PROJECT_SOURCE_DIR}/tests/playback/PlayerFakes.cpp
    LIBS Ostrel)
