# The window shell's and the player components' rules: column and page chrome, sidebar structure,
# own-process drops, cover zoom states and geometry, player column and toolbar layouts.
ostrel_add_test(NAME uiShellTest LABEL ui GUI PROGRAM uiGuiTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ShellRulesTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SidebarModelTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/CoverZoomTest.cpp ${CMAKE_CURRENT_LIST_DIR}/PlayerRulesTest.cpp
    LIBS OstrelUI)
