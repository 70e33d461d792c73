# The VST3 module. JUCE's plug-in client, gui_basics, gui_extra and
# audio_processors are compiled here with the plug-in's settings; the JUCE
# modules that do not depend on them come precompiled (cmake/SolvrinJuce.cmake),
# and our libraries are linked in as they are.

juce_add_plugin(Solvrin
    PRODUCT_NAME "Solvrin"
    COMPANY_NAME "Quillon Brae Labs"
    VERSION 1.4.0
    PLUGIN_MANUFACTURER_CODE Brdi
    PLUGIN_CODE Bd01
    FORMATS VST3
    VST3_CATEGORIES Fx Dynamics
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    COPY_PLUGIN_AFTER_BUILD FALSE)

target_compile_definitions(Solvrin PUBLIC
    # Replaces the VST2 build (unique ID 'Bd01'): VST2-compatible class IDs and
    # the 'VstW'/'CcnK'/'FBCh' state layout, so old projects keep their settings.
    JUCE_VST3_CAN_REPLACE_VST2=1
    # VST3 parameter IDs are the parameter indices 0-10.
    JUCE_FORCE_USE_LEGACY_PARAM_IDS=1
    JUCE_MODAL_LOOPS_PERMITTED=0)

# This target compiles only JUCE's own module sources (ours are linked in as
# libraries, the VST3 client is Solvrin_VST3's): they are not ours to warn about.
target_compile_options(Solvrin PRIVATE -w)

# Debian's JUCE ships no VST2 headers: the bank layout is our own.
target_include_directories(Solvrin PRIVATE ${PROJECT_SOURCE_DIR}/processor/vst2compat)

# JUCE's VST3 client trusts the length fields of the state stream a host hands
# it. It is compiled through processor/Vst3Client.cpp instead of JUCE's own
# translation unit: the same sources, with a component that checks every
# stream before the client reads it.
get_target_property(_vst3_client_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
list(FILTER _vst3_client_sources EXCLUDE REGEX "/juce_audio_plugin_client_VST3\\.cpp$")
set_target_properties(juce_audio_plugin_client_VST3 PROPERTIES INTERFACE_SOURCES "${_vst3_client_sources}")
target_sources(Solvrin_VST3 PRIVATE ${PROJECT_SOURCE_DIR}/processor/Vst3Client.cpp)
# It runs the module's event handling with X errors trapped, and subclasses
# the client's own classes (JuceInternals.h).
target_link_libraries(Solvrin_VST3 PRIVATE solvrin_x11 solvrin_juce_internals)

target_link_libraries(Solvrin
    PRIVATE
        solvrin_product
        solvrin_processor
        juce::juce_audio_processors
        juce::juce_gui_extra
        juce::juce_data_structures
        solvrin_juce_core_objects
        solvrin_juce_events_objects
        solvrin_juce_graphics_objects
    PUBLIC
        juce::juce_recommended_config_flags)

set(SOLVRIN_VST3_BUNDLE "${CMAKE_BINARY_DIR}/Solvrin_artefacts/${CMAKE_BUILD_TYPE}/VST3/Solvrin.vst3"
    CACHE INTERNAL "The built VST3 bundle")

if(SOLVRIN_SANITIZE)
    # The sanitizer runtimes are linked into the executable that loads the
    # module (our test host), so the module itself must be allowed to leave
    # their symbols undefined; JUCE links plug-in modules with --no-undefined.
    target_link_options(Solvrin_VST3 PRIVATE -Wl,-z,undefs)
endif()

# Only the VST3 entry points leave the module (see Solvrin.exports).
set(_solvrin_exports ${PROJECT_SOURCE_DIR}/cmake/Solvrin.exports)
target_link_options(Solvrin_VST3 PRIVATE "LINKER:--version-script=${_solvrin_exports}")
set_property(TARGET Solvrin_VST3 APPEND PROPERTY LINK_DEPENDS ${_solvrin_exports})
