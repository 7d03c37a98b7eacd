# The session's screens: the settings texts, About, the settings and session models and the menu state
# over a real Player (fake engine, scripted server).
ostrel_add_test(NAME sessionShellTest LABEL screens
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SettingsModelTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SessionModelTest.cpp
        ${PROJECT_SOURCE_DIR}/tests/playback/PlayerFakes.cpp
    LIBS OstrelScreens)
