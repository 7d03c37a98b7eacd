# The library pages (genre, folder, artist, playlist with its editor, search) from their real QML over
# the page models on a scripted server, fake downloads and a real Player on a fake engine (Qt Quick
# Test, offscreen with the software renderer).
add_executable(screensPagesQuickTest ${CMAKE_CURRENT_LIST_DIR}/PagesQuickSetup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PagesFixture.cpp ${CMAKE_CURRENT_LIST_DIR}/PagesFixture.h
    ${PROJECT_SOURCE_DIR}/tests/playback/PlayerFakes.cpp)
target_compile_options(screensPagesQuickTest PRIVATE ${OSTREL_WARNINGS})
target_link_libraries(screensPagesQuickTest PRIVATE OstrelTestSupport OstrelScreens OstrelScreensplugin
    OstrelUIplugin Qt6::QuickTest Qt6::Quick)
add_test(NAME screensPagesQuickTest COMMAND screensPagesQuickTest -input ${CMAKE_CURRENT_LIST_DIR}/pages)
set_tests_properties(screensPagesQuickTest PROPERTIES LABELS screens TIMEOUT 600
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software")
