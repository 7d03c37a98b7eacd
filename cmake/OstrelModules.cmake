# Helpers that keep adding a module, a test or a benchmark to one line.

set(OSTREL_WARNINGS -Wall -Wextra)

# ostrel_add_module(NAME [DEPS targets...] [EXCLUDE regex])
# A static library made of every .cpp and .h in the module's folder (recursively, except qml/ and what
# the optional regex matches, such as the folder of an executable's entry point).
# Include paths are rooted at the repository root: #include "OstrelCore/json/Json.h".
function(ostrel_add_module name)
    cmake_parse_arguments(ARG "" "EXCLUDE" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    list(FILTER sources EXCLUDE REGEX "/qml/")
    if(ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
    endif()
    if(NOT sources)
        message(FATAL_ERROR "module ${name} has no sources")
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${OSTREL_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# ostrel_add_test(NAME name LABEL label SOURCES files... [LIBS targets...] [GUI] [UNITY_SKIP files...]
#                 [PROGRAM program] [SERIAL] [OFFSCREEN] [LOCK resources...] [DEPENDS targets...]
#                 [DEFINES definitions...])
# One GoogleTest program, run by CTest under the given label. GUI tests get a QGuiApplication.
# A program's sources are compiled together in unity batches; UNITY_SKIP lists the files compiled on
# their own (see ostrel_unity_build).
# PROGRAM puts the tests into a shared program of that name instead (made by ostrel_add_test_programs
# once every area has added its tests), run as one CTest test: its sources are compiled in larger
# batches, where the headers, the fakes and the template code the tests share are compiled once
# instead of once per program. Tests that need a program of their own (their own environment, a tool
# built first, a test property) keep NAME; the tests of one shared program are all GUI or none.
# SERIAL: the test (or the shared program) runs alone. OFFSCREEN: it runs on the offscreen platform with
# the software renderer instead of the virtual display (the same for all tests of a shared program).
# LOCK: CTest runs no two tests holding the same resource at once (one or more resources). DEPENDS: targets built before the
# program (the tools a test runs); DEFINES: compile definitions of the program (where those tools are).
function(ostrel_add_test)
    cmake_parse_arguments(ARG "GUI;SERIAL;OFFSCREEN" "NAME;LABEL;TIMEOUT;PROGRAM" "SOURCES;LIBS;UNITY_SKIP;DEPENDS;DEFINES;LOCK"
        ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 600)
    endif()
    if(ARG_PROGRAM)
        set(program ${ARG_PROGRAM})
        get_property(programs GLOBAL PROPERTY OSTREL_TEST_PROGRAMS)
        if(NOT program IN_LIST programs)
            set_property(GLOBAL APPEND PROPERTY OSTREL_TEST_PROGRAMS ${program})
            set_property(GLOBAL PROPERTY OSTREL_TEST_PROGRAM_${program}_GUI "${ARG_GUI}")
            set_property(GLOBAL PROPERTY OSTREL_TEST_PROGRAM_${program}_OFFSCREEN "${ARG_OFFSCREEN}")
        endif()
        foreach(kind GUI OFFSCREEN)
            get_property(shared GLOBAL PROPERTY OSTREL_TEST_PROGRAM_${program}_${kind})
            if(NOT "${shared}" STREQUAL "${ARG_${kind}}")
                message(FATAL_ERROR "${ARG_NAME}: the tests of ${program} are all ${kind} or none")
            endif()
        endforeach()
        set_property(GLOBAL APPEND PROPERTY OSTREL_TEST_PROGRAM_${program}_LABEL ${ARG_LABEL})
        set_property(GLOBAL APPEND PROPERTY OSTREL_TEST_PROGRAM_${program}_SOURCES ${ARG_SOURCES})
        set_property(GLOBAL APPEND PROPERTY OSTREL_TEST_PROGRAM_${program}_LIBS ${ARG_LIBS})
        set_property(GLOBAL APPEND PROPERTY OSTREL_TEST_PROGRAM_${program}_DEPENDS ${ARG_DEPENDS})
        set_property(GLOBAL APPEND PROPERTY OSTREL_TEST_PROGRAM_${program}_DEFINES ${ARG_DEFINES})
        set_property(GLOBAL APPEND PROPERTY OSTREL_TEST_PROGRAM_${program}_LOCK ${ARG_LOCK})
        foreach(file IN LISTS ARG_UNITY_SKIP)
            get_filename_component(file ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
            set_property(GLOBAL APPEND PROPERTY OSTREL_TEST_PROGRAM_${program}_SKIP ${file})
        endforeach()
        set_property(GLOBAL APPEND PROPERTY OSTREL_TEST_PROGRAM_${program}_TIMEOUTS ${ARG_TIMEOUT})
        if(ARG_SERIAL)
            set_property(GLOBAL PROPERTY OSTREL_TEST_PROGRAM_${program}_SERIAL TRUE)
        endif()
        return()
    endif()
    _ostrel_test_program(${ARG_NAME} "${ARG_GUI}" ${OSTREL_TEST_UNITY_BATCH} "${ARG_SOURCES}" "${ARG_UNITY_SKIP}"
        "${ARG_LIBS}" "${ARG_DEPENDS}" "${ARG_DEFINES}")
    _ostrel_register_test(${ARG_NAME} ${ARG_LABEL} ${ARG_TIMEOUT} "${ARG_SERIAL}" "${ARG_OFFSCREEN}" "${ARG_LOCK}")
endfunction()

# A test program: its sources in unity batches of `batch` (but the `skip` files), the test main (with a
# QGuiApplication when `gui`), its libraries, the targets built before it and its compile definitions.
function(_ostrel_test_program target gui batch sources skip libs depends defines)
    add_executable(${target} ${sources})
    target_compile_options(${target} PRIVATE ${OSTREL_WARNINGS})
    ostrel_unity_build(${target} BATCH ${batch} SKIP ${skip})
    if(gui)
        target_link_libraries(${target} PRIVATE OstrelTestSupport OstrelTestMainGui ${libs})
    else()
        target_link_libraries(${target} PRIVATE OstrelTestSupport OstrelTestMain ${libs})
    endif()
    if(depends)
        add_dependencies(${target} ${depends})
    endif()
    if(defines)
        target_compile_definitions(${target} PRIVATE ${defines})
    endif()
endfunction()

function(_ostrel_register_test name label timeout serial offscreen lock)
    add_test(NAME ${name} COMMAND ${name})
    if(lock)
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${lock}")
    endif()
    if(serial)
        set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
    endif()
    if(offscreen)
        set_tests_properties(${name} PROPERTIES ENVIRONMENT_MODIFICATION
            "QT_QPA_PLATFORM=set:offscreen;QT_QUICK_BACKEND=set:software")
    endif()
    set_tests_properties(${name} PROPERTIES
        LABELS "${label}"
        TIMEOUT ${timeout}
        ENVIRONMENT "OSTREL_SOURCE_DIR=${PROJECT_SOURCE_DIR};OSTREL_FIXTURES=${PROJECT_SOURCE_DIR}/tests/fixtures;OSTREL_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()

# ostrel_add_test_programs(): makes the shared test programs named by ostrel_add_test(... PROGRAM).
# It carries its tests' labels; its time-out is the sum of their time-outs, at most an hour.
function(ostrel_add_test_programs)
    get_property(programs GLOBAL PROPERTY OSTREL_TEST_PROGRAMS)
    foreach(program IN LISTS programs)
        foreach(part SOURCES LIBS TIMEOUTS LABEL SERIAL SKIP GUI OFFSCREEN DEPENDS DEFINES LOCK)
            get_property(${part} GLOBAL PROPERTY OSTREL_TEST_PROGRAM_${program}_${part})
        endforeach()
        list(REMOVE_DUPLICATES SOURCES)
        list(REMOVE_DUPLICATES LIBS)
        list(REMOVE_DUPLICATES LABEL)
        list(REMOVE_DUPLICATES DEPENDS)
        list(REMOVE_DUPLICATES DEFINES)
        list(REMOVE_DUPLICATES LOCK)
        set(timeout 0)
        foreach(t IN LISTS TIMEOUTS)
            math(EXPR timeout "${timeout} + ${t}")
        endforeach()
        if(timeout GREATER 3600)
            set(timeout 3600)
        endif()
        _ostrel_test_program(${program} "${GUI}" ${OSTREL_TEST_PROGRAM_UNITY_BATCH} "${SOURCES}" "${SKIP}" "${LIBS}"
            "${DEPENDS}" "${DEFINES}")
        _ostrel_register_test(${program} "${LABEL}" ${timeout} "${SERIAL}" "${OFFSCREEN}" "${LOCK}")
    endforeach()
endfunction()

# ostrel_add_bench(NAME name SOURCES files... [LIBS targets...])
# A Google Benchmark program; built with the project, never run as a test. Benchmarks are timed in a
# Release build: in the sanitized build they are only compiled and linked, without debug information.
function(ostrel_add_bench)
    cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
    # A library of ours that this build does not make would only fail at link time, as "-lOstrel…".
    foreach(lib IN LISTS ARG_LIBS)
        if(lib MATCHES "^Ostrel" AND NOT TARGET ${lib})
            message(FATAL_ERROR "${ARG_NAME} links ${lib}, which this build does not make")
        endif()
    endforeach()
    add_executable(${ARG_NAME} ${ARG_SOURCES})
    target_compile_options(${ARG_NAME} PRIVATE ${OSTREL_WARNINGS})
    if(OSTREL_SANITIZE)
        target_compile_options(${ARG_NAME} PRIVATE -g0)
    endif()
    target_link_libraries(${ARG_NAME} PRIVATE benchmark::benchmark ${ARG_LIBS})
endfunction()

# ostrel_add_tool(NAME name SOURCES files... [LIBS targets...] [UNITY_SKIP files...] [NO_UNITY])
# A developer command-line tool, built into <build>/bin. Its sources compile in unity batches (see
# ostrel_unity_build) unless NO_UNITY says each file keeps its own translation unit.
function(ostrel_add_tool)
    cmake_parse_arguments(ARG "NO_UNITY" "NAME" "SOURCES;LIBS;UNITY_SKIP" ${ARGN})
    add_executable(${ARG_NAME} ${ARG_SOURCES})
    if(NOT ARG_NO_UNITY)
        ostrel_unity_build(${ARG_NAME} SKIP ${ARG_UNITY_SKIP})
    endif()
    target_compile_options(${ARG_NAME} PRIVATE ${OSTREL_WARNINGS})
    target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS})
endfunction()

# Includes every *.cmake file of the calling folder, so that each area adds its tests in a file of
# its own (tests/core/link.cmake) without editing a shared list.
macro(ostrel_include_parts)
    file(GLOB_RECURSE _ostrel_parts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cmake)
    foreach(_part IN LISTS _ostrel_parts)
        include(${_part})
    endforeach()
endmacro()
