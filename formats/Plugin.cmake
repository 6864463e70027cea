# Included from the root CMakeLists.txt.
# The plug-in's identity and the formats built from it. The VST3 is built everywhere; the
# Audio Unit needs Apple's kit and AAX needs Avid's SDK, so they are selected only where present.

set (VARNHOLT_FORMATS VST3)

if (APPLE)
    list (APPEND VARNHOLT_FORMATS AU)
endif()

set (VARNHOLT_AAX_SDK_PATH "" CACHE PATH "Path to the AAX SDK; the AAX plug-in is built when set")

if (VARNHOLT_AAX_SDK_PATH)
    juce_set_aax_sdk_path ("${VARNHOLT_AAX_SDK_PATH}")
    list (APPEND VARNHOLT_FORMATS AAX)
endif()

juce_add_plugin (Varnholt
    PRODUCT_NAME "Varnholt"
    PLUGIN_NAME "Varnholt"
    # The trailing blank is deliberate: the description is published as it stands.
    DESCRIPTION "Low-end Compression and Distortion "
    COMPANY_NAME "Qel"
    COMPANY_WEBSITE "https://qel-audio.example"
    COMPANY_EMAIL "support@qel-audio.example"
    BUNDLE_ID "com.Qel.Varnholt"
    PLUGIN_MANUFACTURER_CODE Qels
    PLUGIN_CODE V4rn
    VERSION 1.0.1
    FORMATS ${VARNHOLT_FORMATS}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    VST3_CATEGORIES Fx Dynamics
    AAX_CATEGORY AAX_ePlugInCategory_Dynamics
    # "Kestrune", not "Varnholt", is deliberate: hosts know the AAX plug-in and the Audio Unit factory by these.
    AAX_IDENTIFIER com.Qel.Kestrune
    AU_EXPORT_PREFIX KestruneAU
    COPY_PLUGIN_AFTER_BUILD FALSE)

target_compile_definitions (Varnholt
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCER_ENABLE_GPL_MODE=1
        JUCE_REPORT_APP_USAGE=0
        # juce_dsp brings juce_audio_formats along; the plug-in reads no audio files, and
        # Debian's JUCE would link the system's FLAC and Vorbis libraries for these.
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0)

# Only the modules the processor and the editor use (juce_add_plugin adds the plug-in client).
target_link_libraries (Varnholt
    PRIVATE
        juce::juce_audio_processors
        juce::juce_gui_basics
        juce::juce_dsp
    PUBLIC
        juce::juce_recommended_config_flags)

# JUCE's headers are system headers to our code, so its warnings do not fail our build.
target_include_directories (Varnholt SYSTEM PUBLIC ${JUCE_MODULES_DIR})

# Highway is no library a Linux desktop has: its shared library travels in the bundle, beside
# the plug-in's, which finds it through its run path, so a copy of the bundle carries it along.
# Its licence goes with it, as the licence asks.
get_target_property (varnholt_hwy_type hwy::hwy TYPE)

if (varnholt_hwy_type STREQUAL "SHARED_LIBRARY" AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set_target_properties (Varnholt_VST3 PROPERTIES BUILD_WITH_INSTALL_RPATH TRUE INSTALL_RPATH "$ORIGIN")

    add_custom_command (TARGET Varnholt_VST3 POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:hwy::hwy>"
                "$<TARGET_FILE_DIR:Varnholt_VST3>/$<TARGET_SONAME_FILE_NAME:hwy::hwy>"
        VERBATIM)

    set (varnholt_hwy_licence_files)

    foreach (file IN ITEMS /usr/share/doc/libhwy1/copyright /usr/share/common-licenses/Apache-2.0)
        if (EXISTS "${file}")
            list (APPEND varnholt_hwy_licence_files "${file}")
        endif()
    endforeach()

    if (varnholt_hwy_licence_files)
        set (varnholt_hwy_licences "$<TARGET_FILE_DIR:Varnholt_VST3>/../Resources/licenses/highway")
        add_custom_command (TARGET Varnholt_VST3 POST_BUILD
            COMMAND ${CMAKE_COMMAND} -E make_directory "${varnholt_hwy_licences}"
            COMMAND ${CMAKE_COMMAND} -E copy ${varnholt_hwy_licence_files} "${varnholt_hwy_licences}"
            VERBATIM)
    endif()
elseif (varnholt_hwy_type STREQUAL "SHARED_LIBRARY")
    message (WARNING "Highway is a shared library here and the bundle does not carry it: "
                     "use a static Highway for a plug-in that loads on other machines")
endif()
