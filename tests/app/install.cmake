# `cmake --install` of this build into a folder of the test's own: the program, ostrel-ctl, the desktop
# entry and the icon it names, in every size of the hicolor theme.
add_test(NAME appInstallTest COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR}
    -DPREFIX=${PROJECT_BINARY_DIR}/tests/app/install-prefix -P ${PROJECT_SOURCE_DIR}/share/InstallCheck.cmake)
set_tests_properties(appInstallTest PROPERTIES LABELS app TIMEOUT 120)
ostrel_add_test(NAME appIconTest LABEL app PROGRAM appTests SOURCES ${CMAKE_CURRENT_LIST_DIR}/AppIconTest.cpp
    LIBS OstrelAppIconArt)
