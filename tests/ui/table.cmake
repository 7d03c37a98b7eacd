# The track table, type-to-select, the column browser and the brand mark (C++ rules and models).
ostrel_add_test(NAME uiTableTest LABEL ui GUI PROGRAM uiGuiTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TrackColumnsTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TrackRowsTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/TrackCellsTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/TrackTableModelTest.cpp ${CMAKE_CURRENT_LIST_DIR}/BrandTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/BrowserAndTypeSelectTest.cpp
    LIBS OstrelUI Qt6::Quick Qt6::Test)
