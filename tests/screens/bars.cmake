# The player bars' neighbours: the play-on chooser, queue page and lyrics page models over a real
# Player (fake engine, scripted server, a hand-driven players browser).
ostrel_add_test(NAME barsModelsTest LABEL screens PROGRAM screensTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/BarsModelsTest.cpp ${PROJECT_SOURCE_DIR}/tests/playback/PlayerFakes.cpp
        ${PROJECT_SOURCE_DIR}/tests/playback/RemoteFakes.cpp
    LIBS OstrelScreens)
# Qt Quick tests of the chooser, queue page, lyrics page and bars over models set by hand (barsqml/tst_*.qml),
# offscreen with the software renderer.
add_executable(barsQuickTest ${CMAKE_CURRENT_LIST_DIR}/BarsQuickSetup.cpp)
target_compile_options(barsQuickTest PRIVATE ${OSTREL_WARNINGS})
target_link_libraries(barsQuickTest PRIVATE OstrelScreens OstrelScreensplugin OstrelUIplugin Qt6::QuickTest Qt6::Quick)
set_target_properties(barsQuickTest PROPERTIES AUTOMOC ON)
add_test(NAME barsQuickTest COMMAND barsQuickTest -input ${CMAKE_CURRENT_LIST_DIR}/barsqml)
set_tests_properties(barsQuickTest PROPERTIES LABELS screens TIMEOUT 600
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software")
