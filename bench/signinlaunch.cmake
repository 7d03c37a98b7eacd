# Launch to the window and to the sign-in screen shown, sign-in to the session root shown, and signed in,
# launch to the window and to the home page (server up and gone): the real application against the fake
# Jellyfin, seen through the accessibility tree.
ostrel_add_app_bench(NAME signInLaunchBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/SignInLaunchBench.cpp)
