# The library pages (genre, folder, artist, playlist with its editor, search) from their real QML over
# the page models on a scripted server, fake downloads and a real Player on a fake engine (Qt Quick
# Test, offscreen with the software renderer).
add_executable(screensDetailPagesQuickTest ${CMAKE_CURRENT_LIST_DIR}/DetailPagesQuickSetup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DetailPagesFixture.cpp ${CMAKE_CURRENT_LIST_DIR}/DetailPagesFixture.h
    ${PROJECT_SOURCE_DIR}/tests/playback/PlayerFakes.cpp)
target_compile_options(screensDetailPagesQuickTest PRIVATE ${OSTREL_WARNINGS})
target_link_libraries(screensDetailPagesQuickTest PRIVATE OstrelTestSupport OstrelScreens OstrelScreensplugin
    OstrelUIplugin Qt6::QuickTest Qt6::Quick)
add_test(NAME screensDetailPagesQuickTest COMMAND screensDetailPagesQuickTest -input ${CMAKE_CURRENT_LIST_DIR}/detailpages)
set_tests_properties(screensDetailPagesQuickTest PROPERTIES LABELS screens TIMEOUT 600
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software")
