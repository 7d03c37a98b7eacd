# The library page parts: their layout rules, the size on disk of a page's tracks, the track menu's
# actions and the add-to-playlist sheet's model, over a scripted server and fake downloads.
ostrel_add_test(NAME screensPartsTest LABEL screens PROGRAM screensTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/LibraryPartsTest.cpp LIBS OstrelScreens)
# The page parts' real QML under Qt Quick Test (offscreen), over the real Jellyfin client answering
# from a script and fake downloads (tests/screens/qml/tst_*.qml).
add_executable(screensQuickTest ${CMAKE_CURRENT_LIST_DIR}/ScreensQuickSetup.cpp ${CMAKE_CURRENT_LIST_DIR}/PagesRig.h)
target_compile_options(screensQuickTest PRIVATE ${OSTREL_WARNINGS})
target_link_libraries(screensQuickTest PRIVATE OstrelScreens OstrelScreensplugin OstrelUIplugin OstrelTestSupport
    Qt6::QuickTest Qt6::Quick GTest::gtest)
add_test(NAME screensQuickTest COMMAND screensQuickTest -input ${CMAKE_CURRENT_LIST_DIR}/qml)
set_tests_properties(screensQuickTest PROPERTIES LABELS screens TIMEOUT 600
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software")
