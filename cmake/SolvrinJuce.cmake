# How JUCE is compiled and shared in this project.
#
# Our own libraries (engine, parameters, ...) see JUCE as headers only, through
# solvrin_juce_headers. Every executable links exactly one precompiled JUCE
# library that holds the modules it needs:
#   solvrin_juce_base  core, events, data_structures, audio_basics, audio_formats
#   solvrin_juce_gui   the above plus graphics, gui_basics, gui_extra and
#                      audio_processors (with VST3 hosting, for our test host)
# so JUCE is compiled once per tier, not once per test binary. The plug-in
# itself (juce_add_plugin) compiles its own copy with the same settings.

# Settings every JUCE compilation and every one of our sources shares. They
# must agree everywhere, or the same JUCE class would be seen two ways.
set(SOLVRIN_JUCE_DEFINITIONS
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_WEB_BROWSER=0
    # Debian's JUCE would use system FLAC/Vorbis that its CMake never links.
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_MP3AUDIOFORMAT=0
    # libcurl is opened at run time, so the plug-in loads on machines whose
    # libcurl carries another soname (or none at all).
    JUCE_USE_CURL=1
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    # Armadillo is used header-only (plain column vectors): no run-time
    # dependency on libarmadillo, BLAS or LAPACK.
    ARMA_DONT_USE_WRAPPER
    ARMA_DONT_USE_BLAS
    ARMA_DONT_USE_LAPACK
    ARMA_DONT_PRINT_ERRORS
    $<$<CONFIG:Debug>:JUCE_DEBUG=1>)

get_target_property(_solvrin_juce_include juce::juce_core INTERFACE_INCLUDE_DIRECTORIES)

add_library(solvrin_juce_headers INTERFACE)
target_include_directories(solvrin_juce_headers SYSTEM INTERFACE ${_solvrin_juce_include})
target_compile_definitions(solvrin_juce_headers INTERFACE ${SOLVRIN_JUCE_DEFINITIONS})
target_compile_options(solvrin_juce_headers INTERFACE -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wno-unused-parameter)

# solvrin_juce_library(<name> MODULES <module>... [DEFINITIONS <def>...])
function(solvrin_juce_library name)
    cmake_parse_arguments(ARG "" "" "MODULES;DEFINITIONS;PUBLIC_DEFINITIONS" ${ARGN})
    add_library(${name} STATIC)
    set(_modules)
    foreach(_m IN LISTS ARG_MODULES)
        list(APPEND _modules juce::${_m})
    endforeach()
    target_link_libraries(${name}
        PRIVATE ${_modules} juce::juce_recommended_config_flags
        PUBLIC solvrin_juce_headers)
    target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS} PUBLIC ${ARG_PUBLIC_DEFINITIONS})
    # JUCE's own sources are not ours to warn about.
    target_compile_options(${name} PRIVATE -w)
endfunction()

solvrin_juce_library(solvrin_juce_base
    MODULES juce_core juce_events juce_data_structures juce_audio_basics juce_audio_formats)

solvrin_juce_library(solvrin_juce_gui
    MODULES juce_core juce_events juce_data_structures juce_audio_basics juce_audio_formats
            juce_graphics juce_gui_basics juce_gui_extra juce_audio_processors
    PUBLIC_DEFINITIONS JUCE_PLUGINHOST_VST3=1 JUCE_MODAL_LOOPS_PERMITTED=1)
# Debian's JUCE decodes images with the system libpng/libjpeg, which only
# juce_add_* targets link by themselves.
target_link_libraries(solvrin_juce_gui INTERFACE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
