# The library pages' state behind their QML: the album page (texts, the play disc over a real Player
# with a fake engine), the artists browser's columns over its model on a scripted server, and the
# links of the category grids' rows.
ostrel_add_test(NAME libraryPagesTest LABEL screens
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/LibraryPagesTest.cpp ${PROJECT_SOURCE_DIR}/tests/playback/PlayerFixture.h
        ${PROJECT_SOURCE_DIR}/tests/playback/PlayerFakes.cpp
    LIBS OstrelScreens)
# Qt Quick tests of the library pages' real QML over a session on a scripted server (offscreen,
# software renderer): tests/screens/qml/pages/tst_*.qml.
add_executable(libraryPagesQuickTest ${CMAKE_CURRENT_LIST_DIR}/PagesQuickSetup.cpp)
target_compile_options(libraryPagesQuickTest PRIVATE ${OSTREL_WARNINGS})
target_link_libraries(libraryPagesQuickTest PRIVATE OstrelScreens OstrelScreensplugin OstrelUIplugin
    Qt6::QuickTest Qt6::Quick GTest::gtest)
add_test(NAME libraryPagesQuickTest COMMAND libraryPagesQuickTest -input ${CMAKE_CURRENT_LIST_DIR}/qml/pages)
set_tests_properties(libraryPagesQuickTest PROPERTIES LABELS screens TIMEOUT 600
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software")
