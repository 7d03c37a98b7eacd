# The session's screens: the settings texts, About, the settings and session models and the menu state
# over a real Player (fake engine, scripted server).
ostrel_add_test(NAME sessionShellTest LABEL screens PROGRAM screensTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SettingsModelTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SessionModelTest.cpp
        ${PROJECT_SOURCE_DIR}/tests/playback/PlayerFakes.cpp
    LIBS OstrelScreens)
# This computer's settings page from its real QML (offscreen).
ostrel_add_test(NAME settingsPageTest LABEL screens GUI OFFSCREEN PROGRAM screensGuiTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/QmlPlugins.cpp ${CMAKE_CURRENT_LIST_DIR}/SettingsPageTest.cpp LIBS OstrelScreens OstrelScreensplugin OstrelUIplugin Qt6::Quick)
