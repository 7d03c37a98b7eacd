# ostrel-ctl COMMAND: drives the running application through its D-Bus commands; the desktop entry's
# actions run it, so it is installed beside the application.
ostrel_add_tool(NAME ostrel-ctl
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/common/ToolMessages.cpp ${CMAKE_CURRENT_LIST_DIR}/ctl/main.cpp
    LIBS Ostrel Qt6::DBus)
install(TARGETS ostrel-ctl RUNTIME DESTINATION bin)
