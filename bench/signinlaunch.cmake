# Launch to the window and to the sign-in screen shown, sign-in to the session root shown, and signed in,
# launch to the window and to the home page (server up and gone): the real application against the fake
# Jellyfin, seen through the accessibility tree (needs the end-to-end tests' services).
if(TARGET OstrelE2eSupport)
    ostrel_add_bench(NAME signInLaunchBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/SignInLaunchBench.cpp
        ${CMAKE_CURRENT_LIST_DIR}/AppBenchSupport.cpp
        LIBS OstrelE2eSupport)
    add_dependencies(signInLaunchBench ostrel)
    target_compile_definitions(signInLaunchBench PRIVATE OSTREL_APP_BINARY="$<TARGET_FILE:ostrel>")
endif()
