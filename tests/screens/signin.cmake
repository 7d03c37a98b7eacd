# The sign-in model on a scripted server and a manual clock, the sign-in colours' contrast and that of
# every ink of both schemes on its ground; the sign-in screen's real QML read through the accessibility tree
# (offscreen).
ostrel_add_test(NAME signInModelTest LABEL screens PROGRAM screensTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SignInModelTest.cpp ${CMAKE_CURRENT_LIST_DIR}/RootLaunchTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SignInColoursTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SchemeContrastTest.cpp
    LIBS OstrelScreens)
ostrel_add_test(NAME signInScreenTest LABEL screens GUI OFFSCREEN PROGRAM screensGuiTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/QmlPlugins.cpp ${CMAKE_CURRENT_LIST_DIR}/SignInScreenTest.cpp LIBS OstrelScreens OstrelScreensplugin OstrelUIplugin Qt6::Quick)
# The window root's QML over a stand-in account store and session (offscreen).
ostrel_add_test(NAME rootScreenTest LABEL screens GUI OFFSCREEN PROGRAM screensGuiTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/QmlPlugins.cpp ${CMAKE_CURRENT_LIST_DIR}/RootScreenTest.cpp LIBS OstrelScreens OstrelScreensplugin OstrelUIplugin Qt6::Quick)
