# The end-to-end support library: the screen driver, the application on the display and the fake
# Jellyfin dressed for sign-in, and a library shaped like a person's for it to serve. Shared by the
# end-to-end tests (e2e.cmake) and the sign-in benchmark (bench/signinlaunch.cmake); a build of the
# benchmarks without the tests includes this file alone.
add_library(OstrelE2eSupport STATIC
    ${CMAKE_CURRENT_LIST_DIR}/ScreenDriver.cpp ${CMAKE_CURRENT_LIST_DIR}/ScreenDriver.h
    ${CMAKE_CURRENT_LIST_DIR}/AppOnDisplay.cpp ${CMAKE_CURRENT_LIST_DIR}/AppOnDisplay.h
    ${CMAKE_CURRENT_LIST_DIR}/SignInServer.cpp ${CMAKE_CURRENT_LIST_DIR}/SignInServer.h
    ${CMAKE_CURRENT_LIST_DIR}/Journey.cpp ${CMAKE_CURRENT_LIST_DIR}/Journey.h
    ${CMAKE_CURRENT_LIST_DIR}/ShapedLibrary.cpp ${CMAKE_CURRENT_LIST_DIR}/ShapedLibrary.h)
target_include_directories(OstrelE2eSupport PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_options(OstrelE2eSupport PRIVATE ${OSTREL_WARNINGS})
target_link_libraries(OstrelE2eSupport PUBLIC OstrelStore OstrelTestSupport nlohmann_json::nlohmann_json)
target_compile_definitions(OstrelE2eSupport PUBLIC OSTREL_E2E_DRIVER="${CMAKE_CURRENT_LIST_DIR}/atspi_driver.py")
