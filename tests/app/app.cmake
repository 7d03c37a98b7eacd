ostrel_add_test(NAME appWindowTest LABEL app
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/AppWindowTest.cpp)
add_dependencies(appWindowTest ostrel)
target_compile_definitions(appWindowTest PRIVATE OSTREL_APP_BINARY="$<TARGET_FILE:ostrel>")
