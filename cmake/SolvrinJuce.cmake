# How JUCE is compiled and shared in this project.
#
# Our own libraries (engine, parameters, ...) see JUCE as headers only, through
# solvrin_juce_headers. Every executable links exactly one precompiled JUCE
# library that holds the modules it needs:
#   solvrin_juce_base  core, events, data_structures, audio_basics, audio_formats
#   solvrin_juce_gui   the above plus graphics, gui_basics, gui_extra and
#                      audio_processors (with VST3 hosting and modal loops, for
#                      our test host and the tests)
# and the plug-in (plugin/CMakeLists.txt) compiles gui_basics, gui_extra and
# audio_processors with its own settings.
#
# A module whose compiled code does not depend on those settings is compiled
# only once, into an object library that every user archives: core,
# data_structures and audio_basics (all three users), audio_formats (both
# tiers), graphics (gui tier and plug-in) and events without modal loops (base
# tier and plug-in). With JUCE 7.0.5 these objects come out byte for byte as
# each user compiled its own copy before (checked with `cmp` on the objects;
# juce_core differs only in the date and time it embeds). Modal loops and VST3
# hosting do change events, gui_basics, gui_extra and audio_processors, so
# those are compiled per user.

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
    # dependency on libarmadillo, BLAS or LAPACK. It never prints a warning:
    # the meter's vectors are touched on the audio thread.
    ARMA_DONT_USE_WRAPPER
    ARMA_DONT_USE_BLAS
    ARMA_DONT_USE_LAPACK
    ARMA_WARN_LEVEL=0
    $<$<CONFIG:Debug>:JUCE_DEBUG=1>)

get_target_property(_solvrin_juce_include juce::juce_core INTERFACE_INCLUDE_DIRECTORIES)

add_library(solvrin_juce_headers INTERFACE)
target_include_directories(solvrin_juce_headers SYSTEM INTERFACE ${_solvrin_juce_include})
target_compile_definitions(solvrin_juce_headers INTERFACE ${SOLVRIN_JUCE_DEFINITIONS})
target_compile_options(solvrin_juce_headers INTERFACE -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wno-unused-parameter)

# The module targets keep their usage requirements (definitions, include paths,
# system libraries) but no longer carry the sources of the modules compiled
# once: linking juce::juce_gui_basics, as the plug-in does, must not compile
# its own core, events, data_structures, audio_basics or graphics.
set(_solvrin_shared_modules juce_core juce_events juce_data_structures juce_audio_basics
                            juce_audio_formats juce_graphics)
foreach(_m IN LISTS _solvrin_shared_modules)
    get_target_property(SOLVRIN_JUCE_SOURCES_${_m} ${_m} INTERFACE_SOURCES)
    set_target_properties(${_m} PROPERTIES INTERFACE_SOURCES "")
endforeach()

# solvrin_juce_objects(<name> MODULES <module>...)
# Compiles the given modules (from the list above) once, as an object library;
# the JUCE libraries below that hold these modules archive its objects.
function(solvrin_juce_objects name)
    cmake_parse_arguments(ARG "" "" "MODULES" ${ARGN})
    add_library(${name} OBJECT)
    foreach(_m IN LISTS ARG_MODULES)
        target_sources(${name} PRIVATE ${SOLVRIN_JUCE_SOURCES_${_m}})
        target_link_libraries(${name} PRIVATE juce::${_m})
    endforeach()
    target_link_libraries(${name} PRIVATE juce::juce_recommended_config_flags solvrin_juce_headers)
    # JUCE's own sources are not ours to warn about.
    target_compile_options(${name} PRIVATE -w)
    set_target_properties(${name} PROPERTIES SOLVRIN_JUCE_MODULES "${ARG_MODULES}")
endfunction()

# solvrin_juce_library(<name> MODULES <module>... [OBJECTS <object library>...]
#                      [DEFINITIONS <def>...] [PUBLIC_DEFINITIONS <def>...])
# A static library holding the given JUCE modules: those that an object
# library in OBJECTS provides come from there, the rest are compiled here.
function(solvrin_juce_library name)
    cmake_parse_arguments(ARG "" "" "MODULES;OBJECTS;DEFINITIONS;PUBLIC_DEFINITIONS" ${ARGN})
    add_library(${name} STATIC)
    set(_provided)
    foreach(_o IN LISTS ARG_OBJECTS)
        get_target_property(_o_modules ${_o} SOLVRIN_JUCE_MODULES)
        list(APPEND _provided ${_o_modules})
    endforeach()
    set(_modules)
    foreach(_m IN LISTS ARG_MODULES)
        list(APPEND _modules juce::${_m})
        if(_m IN_LIST _solvrin_shared_modules AND NOT _m IN_LIST _provided)
            target_sources(${name} PRIVATE ${SOLVRIN_JUCE_SOURCES_${_m}})
        endif()
    endforeach()
    # Object libraries linked directly put their objects into this archive.
    target_link_libraries(${name}
        PRIVATE ${_modules} ${ARG_OBJECTS} juce::juce_recommended_config_flags
        PUBLIC solvrin_juce_headers)
    target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS} PUBLIC ${ARG_PUBLIC_DEFINITIONS})
    target_compile_options(${name} PRIVATE -w)
endfunction()

solvrin_juce_objects(solvrin_juce_core_objects MODULES juce_core juce_data_structures juce_audio_basics)
solvrin_juce_objects(solvrin_juce_events_objects MODULES juce_events)
solvrin_juce_objects(solvrin_juce_formats_objects MODULES juce_audio_formats)
solvrin_juce_objects(solvrin_juce_graphics_objects MODULES juce_graphics)

solvrin_juce_library(solvrin_juce_base
    MODULES juce_core juce_events juce_data_structures juce_audio_basics juce_audio_formats
    OBJECTS solvrin_juce_core_objects solvrin_juce_events_objects solvrin_juce_formats_objects)

# What the gui tier adds for its users (the precompiled test headers too).
set(SOLVRIN_JUCE_GUI_DEFINITIONS JUCE_PLUGINHOST_VST3=1 JUCE_MODAL_LOOPS_PERMITTED=1)

# Modal loops change juce_events too: the gui tier compiles its own.
solvrin_juce_library(solvrin_juce_gui
    MODULES juce_core juce_events juce_data_structures juce_audio_basics juce_audio_formats
            juce_graphics juce_gui_basics juce_gui_extra juce_audio_processors
    OBJECTS solvrin_juce_core_objects solvrin_juce_formats_objects solvrin_juce_graphics_objects
    PUBLIC_DEFINITIONS ${SOLVRIN_JUCE_GUI_DEFINITIONS})
# Debian's JUCE decodes images with the system libpng/libjpeg, which only
# juce_add_* targets link by themselves.
target_link_libraries(solvrin_juce_gui INTERFACE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
