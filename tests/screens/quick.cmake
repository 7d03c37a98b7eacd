# The screens' real QML under Qt Quick Test, offscreen with the software renderer, in one program
# (screensQuickTests SUITE -input DIR; QuickSuitesMain.cpp), each suite with what its tests register:
# - parts (library/qml/tst_*.qml): the page parts over the real Jellyfin client answering from a script and
#   fake downloads, and the library pages over a scripted library (PagesRig);
# - detailpages (library/detailpages): the library pages (genre, folder, artist, playlist with its editor, search) over the
#   page models on a scripted server, fake downloads and a real Player on a fake engine;
# - home (homeqml): the home page over a home model whose reads never answer;
# - bars (barsqml): the play-on chooser, queue page, lyrics page, bars and download rows over models set by hand.
add_executable(screensQuickTests
    ${CMAKE_CURRENT_LIST_DIR}/QuickSuitesMain.cpp ${CMAKE_CURRENT_LIST_DIR}/QuickSuites.h
    ${CMAKE_CURRENT_LIST_DIR}/QmlPlugins.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScreensQuickSetup.cpp ${CMAKE_CURRENT_LIST_DIR}/library/PagesRig.h
    ${CMAKE_CURRENT_LIST_DIR}/library/DetailPagesQuickSetup.cpp ${CMAKE_CURRENT_LIST_DIR}/library/DetailPagesFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/library/DetailPagesFixture.h ${PROJECT_SOURCE_DIR}/tests/playback/PlayerFakes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HomeQuickSetup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BarsQuickSetup.cpp)
target_compile_options(screensQuickTests PRIVATE ${OSTREL_WARNINGS})
ostrel_unity_build(screensQuickTests BATCH ${OSTREL_TEST_PROGRAM_UNITY_BATCH})
target_link_libraries(screensQuickTests PRIVATE OstrelTestSupport OstrelScreens OstrelScreensplugin OstrelUIplugin
    Qt6::QuickTest Qt6::Quick GTest::gtest)
set(suite_tests parts screensQuickTest detailpages screensDetailPagesQuickTest home screensHomeQuickTest
    bars barsQuickTest)
set(suite_inputs parts library/qml detailpages library/detailpages home homeqml bars barsqml)
foreach(suite parts detailpages home bars)
    list(FIND suite_tests ${suite} at)
    math(EXPR at "${at} + 1")
    list(GET suite_tests ${at} test)
    list(FIND suite_inputs ${suite} at)
    math(EXPR at "${at} + 1")
    list(GET suite_inputs ${at} input)
    add_test(NAME ${test} COMMAND screensQuickTests ${suite} -input ${CMAKE_CURRENT_LIST_DIR}/${input})
    set_tests_properties(${test} PROPERTIES LABELS screens TIMEOUT 600
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software")
endforeach()
