# Precompiled headers: JUCE's headers (and GoogleTest's for the tests) are
# parsed once per group of targets instead of once per source file, which is
# most of what a source file of ours costs to compile.
#
# Each group's header is built by a target of its own that carries only the
# group's settings; the targets of the group reuse it (REUSE_FROM). A target
# may add definitions the headers do not use (SOLVRIN_*_DIR and the like): GCC
# and clang accept those and refuse the header only where a definition it
# depends on differs (clang with an error; GCC parses the headers instead, and
# -Winvalid-pch, which CMake adds, says so).
#
#   juce_core  juce_core                       parameters, local data, processor
#   juce_gui   juce_gui_basics                 look-and-feel, kit, framework,
#                                              product
#   test_base  gtest + juce_core               tests on the base JUCE tier
#   test_gui   gtest + armadillo +             tests on the gui JUCE tier
#              juce_gui_basics +               (with modal loops and VST3
#              juce_audio_processors           hosting), with clang only
#
# A header goes into a group when it pays for the time every file of the group
# spends loading it: armadillo is included by a third of the gui tier's test
# files only, and still saves more than it costs there with clang; the
# libraries' group keeps to what they all use. GCC loads a precompiled header
# whole into every file that uses it, clang only what the file uses: the gui
# tier's test header is 407 MB with GCC (85 MB with clang), and on a busy
# machine loading it cost GCC more than parsing what a test file includes (a
# look-and-feel test: 10.2 s and 10.9 s of processor time with it, 9.6 s and
# 9.7 s without; the smallest support file 7-25 s with it in CI's build, 0.2 s
# without), while clang gains (the same test: 3.3 s with it, 8.5 s without).
# So the Release build (GCC) compiles the gui tier's tests without one.
#
# Off with -DSOLVRIN_PCH=OFF, e.g. to check that every file includes what it uses.

option(SOLVRIN_PCH "Compile with precompiled JUCE and GoogleTest headers" ON)

# ccache caches files compiled with a precompiled header only when told that
# the header's definitions and time macros may be trusted to the header's own
# hash. Only the targets that use one get these settings, so juce_core's
# compilation date stays that of its compilation; in those targets a file that
# uses __DATE__ or __TIME__ (the framework's build date) and comes from the
# cache shows when it was first compiled.
if(SOLVRIN_CCACHE)
    set(_solvrin_pch_launcher env CCACHE_SLOPPINESS=pch_defines,time_macros ${SOLVRIN_CCACHE})
endif()

# _solvrin_pch_group(<group> [FOR_EXECUTABLES] HEADERS <header>... [LIBRARIES <lib>...]
#                    [DEFINITIONS <def>...])
# FOR_EXECUTABLES: the group's targets are executables, compiled as
# position-independent executables (-fPIE) rather than code for libraries.
function(_solvrin_pch_group group)
    cmake_parse_arguments(ARG "FOR_EXECUTABLES" "" "HEADERS;LIBRARIES;DEFINITIONS" ${ARGN})
    set(_target solvrin_pch_${group})
    set(_source ${CMAKE_BINARY_DIR}/pch/${group}.cpp)
    file(CONFIGURE OUTPUT ${_source} CONTENT "// Builds the ${group} precompiled header.\n")
    add_library(${_target} OBJECT ${_source})
    target_link_libraries(${_target} PRIVATE solvrin_juce_headers ${ARG_LIBRARIES})
    target_compile_definitions(${_target} PRIVATE ${ARG_DEFINITIONS})
    target_precompile_headers(${_target} PRIVATE ${ARG_HEADERS})
    if(ARG_FOR_EXECUTABLES AND CMAKE_POSITION_INDEPENDENT_CODE)
        # The header must be compiled as its users are, or it is refused.
        set_target_properties(${_target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
        target_compile_options(${_target} PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
    endif()
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        # Else the header records the time it was built and ccache could not
        # hand it to another build folder.
        target_compile_options(${_target} PRIVATE -Xclang -fno-pch-timestamp)
    endif()
    if(_solvrin_pch_launcher)
        set_target_properties(${_target} PROPERTIES CXX_COMPILER_LAUNCHER "${_solvrin_pch_launcher}")
    endif()
endfunction()

# solvrin_use_pch(<target> <group>)
# A group this compiler does not build (test_gui with GCC): none.
function(solvrin_use_pch target group)
    if(NOT SOLVRIN_PCH OR NOT TARGET solvrin_pch_${group})
        return()
    endif()
    target_precompile_headers(${target} REUSE_FROM solvrin_pch_${group})
    # A file that asks JUCE for its X11 declarations must see the module
    # after its own definition, so it is compiled without the header.
    get_target_property(_sources ${target} SOURCES)
    get_target_property(_dir ${target} SOURCE_DIR)
    foreach(_src IN LISTS _sources)
        if(_src MATCHES "\\.cpp$")
            get_filename_component(_path "${_src}" ABSOLUTE BASE_DIR "${_dir}")
            file(STRINGS "${_path}" _x11 LIMIT_COUNT 1 REGEX "^#define JUCE_GUI_BASICS_INCLUDE_XHEADERS")
            if(_x11)
                set_source_files_properties(${_src} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
            endif()
        endif()
    endforeach()
    if(_solvrin_pch_launcher)
        set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "${_solvrin_pch_launcher}")
    endif()
endfunction()

if(SOLVRIN_PCH)
    _solvrin_pch_group(juce_core HEADERS <juce_core/juce_core.h>)
    _solvrin_pch_group(juce_gui HEADERS <juce_gui_basics/juce_gui_basics.h>)
    if(SOLVRIN_BUILD_TESTS)
        find_package(GTest REQUIRED)
        _solvrin_pch_group(test_base FOR_EXECUTABLES
            HEADERS <gtest/gtest.h> <juce_core/juce_core.h>
            LIBRARIES GTest::gtest)
        if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
            _solvrin_pch_group(test_gui FOR_EXECUTABLES
                HEADERS <gtest/gtest.h> <armadillo> <juce_gui_basics/juce_gui_basics.h>
                        <juce_audio_processors/juce_audio_processors.h>
                LIBRARIES GTest::gtest
                DEFINITIONS ${SOLVRIN_JUCE_GUI_DEFINITIONS})
        endif()
    endif()
endif()
