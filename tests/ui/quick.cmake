# Qt Quick tests of the Ostrel.UI module. Logic and render checks run on the offscreen platform with the
# software renderer; the render checks run again on the test script's X display (xcb, OpenGL by Mesa).
add_executable(uiQuickTest ${CMAKE_CURRENT_LIST_DIR}/QuickTestSetup.cpp ${CMAKE_CURRENT_LIST_DIR}/TestArtworkLoader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TestArtworkLoader.h)
target_include_directories(uiQuickTest PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_compile_options(uiQuickTest PRIVATE ${OSTREL_WARNINGS})
target_link_libraries(uiQuickTest PRIVATE OstrelUI OstrelUIplugin Qt6::QuickTest Qt6::Quick)
add_test(NAME uiQuickTest COMMAND uiQuickTest -input ${CMAKE_CURRENT_LIST_DIR}/qml)
add_test(NAME uiQuickRenderXcb COMMAND uiQuickTest -input ${CMAKE_CURRENT_LIST_DIR}/qml/render)
set_tests_properties(uiQuickTest uiQuickRenderXcb PROPERTIES LABELS ui TIMEOUT 600)
set_tests_properties(uiQuickTest PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software")
# The xcb run checks the pictures drawn by OpenGL. Mesa's driver is unloaded at exit, so its one-time
# allocations show as leaks from an unknown module that no suppression can name: leaks are checked by
# the offscreen run of the same render tests instead. It maps windows on the display (xDisplay, as the
# end-to-end journeys).
set_tests_properties(uiQuickRenderXcb PROPERTIES RESOURCE_LOCK xDisplay ENVIRONMENT "QT_QPA_PLATFORM=xcb"
    ENVIRONMENT_MODIFICATION "QT_QUICK_BACKEND=unset:;ASAN_OPTIONS=string_append::detect_leaks=0")
