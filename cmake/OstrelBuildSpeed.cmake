# What keeps a clean build affordable on a small machine: unity batches for the module libraries, a
# fast linker and lighter debug information in the sanitized build; ccache for rebuilds. Each part can
# be switched off on its own; the programs built are the same.
#
# Measured and left out: precompiled headers. With g++ 12 a shared precompiled header of Qt, QCoro,
# nlohmann/json and GoogleTest (about 200 MB under the sanitizers) cost about 8 s of processor time in an
# empty source file (its deferred template instantiations are redone in every file, and mapping it is
# system time), against about 10 s to parse those headers; of two core sources one compiled a fifth
# faster with it, the other a seventh slower.

option(OSTREL_UNITY_BUILD "Compile the sources of the module libraries that allow it in batches (unity build)" ON)
set(OSTREL_LINKER "auto" CACHE STRING "Linker for -fuse-ld (mold, lld, gold), 'auto' for the fastest one installed, 'default' for the compiler's own")
set_property(CACHE OSTREL_LINKER PROPERTY STRINGS auto mold lld gold default)
# Debug information of the sanitized build: -g1 keeps function names and line tables, inlined frames
# included (what sanitizer and crash stack traces show), not the local variables a debugger shows.
# It makes the sources compile about a quarter faster and the objects half as large.
set(OSTREL_SANITIZE_DEBUG_INFO "-g1" CACHE STRING "Debug option of the sanitized build (empty: as the build type says, e.g. -g for a debugger)")
# Optimisation of the sources of the tools and benchmarks in the sanitized build (the libraries they use
# keep the build type's -Og): -O0 compiles them a little faster still. The test programs keep -Og: their
# coroutine-heavy sources grow under the sanitizers at -O0 and compile no faster, and they run slower.
set(OSTREL_SANITIZE_PROGRAM_OPT "-O0" CACHE STRING "Optimisation option of the tool and benchmark sources in the sanitized build (empty: as the build type says)")
# The sources of a test program are compiled in batches of this many files (each program's own
# headers, GoogleTest, Qt and QCoro are then parsed once per batch instead of once per file).
set(OSTREL_TEST_UNITY_BATCH 8 CACHE STRING "Sources of a test program compiled together (with OSTREL_UNITY_BUILD)")
# The same for the shared test programs (ostrel_add_test ... PROGRAM): about one program's worth of
# tests per batch, so that a small machine still compiles two batches side by side.
set(OSTREL_TEST_PROGRAM_UNITY_BATCH 12 CACHE STRING "Sources of a shared test program compiled together (with OSTREL_UNITY_BUILD)")
# qmlcachegen turns the typed functions and bindings of the QML files into C++ as well as byte code.
# Under the sanitizers that C++ is a tenth of the build's processor time and checks only Qt's generated
# code, so the sanitized build keeps the byte code alone (the QML is still compiled and checked at build
# time; the engine runs the byte code). Other builds keep the native code.
if(OSTREL_SANITIZE)
    set(_ostrel_qml_native_default OFF)
else()
    set(_ostrel_qml_native_default ON)
endif()
option(OSTREL_QML_NATIVE_CODE "Compile QML functions and bindings to C++ (off: byte code only)" ${_ostrel_qml_native_default})

if(OSTREL_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER ${OSTREL_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${OSTREL_CCACHE})
endif()

# The linker: mold, else lld, else gold, else the compiler's default (each only when the compiler links
# with it here). About a hundred programs (tests, tools, benchmarks) link the sanitized static libraries.
include(CheckCXXSourceCompiles)
function(_ostrel_linker_works linker result)
    set(CMAKE_REQUIRED_LINK_OPTIONS "-fuse-ld=${linker}")
    set(CMAKE_REQUIRED_QUIET ON)
    check_cxx_source_compiles("int main() { return 0; }" OSTREL_LINKER_${linker}_WORKS)
    set(${result} ${OSTREL_LINKER_${linker}_WORKS} PARENT_SCOPE)
    # A linker installed later is found by the next configuration.
    if(NOT OSTREL_LINKER_${linker}_WORKS)
        unset(OSTREL_LINKER_${linker}_WORKS CACHE)
    endif()
endfunction()
set(OSTREL_LINKER_USED "default")
if(OSTREL_LINKER STREQUAL "auto")
    foreach(_linker mold lld gold)
        _ostrel_linker_works(${_linker} _works)
        if(_works)
            set(OSTREL_LINKER_USED ${_linker})
            break()
        endif()
    endforeach()
elseif(NOT OSTREL_LINKER STREQUAL "default")
    _ostrel_linker_works(${OSTREL_LINKER} _works)
    if(_works)
        set(OSTREL_LINKER_USED ${OSTREL_LINKER})
    else()
        message(WARNING "OSTREL_LINKER=${OSTREL_LINKER} does not link here; using the compiler's default linker")
    endif()
endif()
if(NOT OSTREL_LINKER_USED STREQUAL "default")
    add_link_options(-fuse-ld=${OSTREL_LINKER_USED})
endif()

if(OSTREL_SANITIZE AND OSTREL_SANITIZE_DEBUG_INFO)
    # After the build type's flags on the command line, so it replaces their -g.
    add_compile_options(${OSTREL_SANITIZE_DEBUG_INFO})
endif()
message(STATUS "Linker: ${OSTREL_LINKER_USED}; unity build: ${OSTREL_UNITY_BUILD}; QML native code: ${OSTREL_QML_NATIVE_CODE}")

# ostrel_program_code(): the targets the calling folder adds from here on (tools, benchmarks) compile
# their sources with OSTREL_SANITIZE_PROGRAM_OPT in the sanitized build (after the build type's flags
# on the command line, so it replaces their -Og).
macro(ostrel_program_code)
    if(OSTREL_SANITIZE AND OSTREL_SANITIZE_PROGRAM_OPT)
        add_compile_options(${OSTREL_SANITIZE_PROGRAM_OPT})
    endif()
endmacro()

# ostrel_qml_code(targets...): applies OSTREL_QML_NATIVE_CODE to the given QML modules (called once
# they all exist; qmlcachegen reads the arguments when the build is generated).
function(ostrel_qml_code)
    if(OSTREL_QML_NATIVE_CODE)
        return()
    endif()
    foreach(target IN LISTS ARGN)
        if(TARGET ${target})
            set_property(TARGET ${target} APPEND PROPERTY QT_QMLCACHEGEN_ARGUMENTS --only-bytecode)
        endif()
    endforeach()
endfunction()

# ostrel_unity_build(target [BATCH n] [SKIP files...]): the target's sources are compiled in batches of
# n (8 unless given). The SKIP files (relative to the current source folder) are compiled on their own:
# those with options of their own, and those whose file-local names (anonymous namespace, static) clash
# with another file's. A file added later that clashes goes on that list too.
function(ostrel_unity_build target)
    if(NOT OSTREL_UNITY_BUILD)
        return()
    endif()
    cmake_parse_arguments(ARG "" "BATCH" "SKIP" ${ARGN})
    if(NOT ARG_BATCH)
        set(ARG_BATCH 8)
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ARG_BATCH})
    foreach(file IN LISTS ARG_SKIP)
        set_source_files_properties(${file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endforeach()
    # A type of one file that holds a type from the anonymous namespace of another file of the same batch
    # is only a warning of a shared translation unit, not a fault.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
endfunction()
