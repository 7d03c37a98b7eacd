# The collection context menu's real QML read through the accessibility tree (offscreen).
ostrel_add_test(NAME screensQueueMenuTest LABEL screens GUI OFFSCREEN PROGRAM screensGuiTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/QmlPlugins.cpp ${CMAKE_CURRENT_LIST_DIR}/QueueContextMenuTest.cpp
    LIBS OstrelScreens OstrelScreensplugin OstrelUIplugin Qt6::Quick)
