# The home page's model: its state, snapshot, late answers, artist lines and starts over a scripted
# server and a real Player (fake engine); its layout rules and relative times; and what its refreshes
# ask the fake Jellyfin for, through the real client, read from the request log.
ostrel_add_test(NAME screensHomeTest LABEL screens PROGRAM screensTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/HomeModelTest.cpp ${CMAKE_CURRENT_LIST_DIR}/HomeOverServerTest.cpp
        ${PROJECT_SOURCE_DIR}/tests/playback/PlayerFakes.cpp
    LIBS OstrelScreens OstrelJellyfin)
# The home page's QML (offscreen, software renderer).
add_executable(screensHomeQuickTest ${CMAKE_CURRENT_LIST_DIR}/HomeQuickSetup.cpp)
target_compile_options(screensHomeQuickTest PRIVATE ${OSTREL_WARNINGS})
target_link_libraries(screensHomeQuickTest PRIVATE OstrelScreens OstrelScreensplugin OstrelUIplugin OstrelTestSupport
    Qt6::QuickTest Qt6::Quick)
add_test(NAME screensHomeQuickTest COMMAND screensHomeQuickTest -input ${CMAKE_CURRENT_LIST_DIR}/homeqml)
set_tests_properties(screensHomeQuickTest PROPERTIES LABELS screens TIMEOUT 600
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software")
