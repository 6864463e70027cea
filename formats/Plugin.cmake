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
        JUCE_REPORT_APP_USAGE=0)

target_link_libraries (Varnholt
    PRIVATE
        juce::juce_audio_utils
        juce::juce_dsp
        PkgConfig::VARNHOLT_CODECS
    PUBLIC
        juce::juce_recommended_config_flags)

# JUCE's headers are system headers to our code, so its warnings do not fail our build.
target_include_directories (Varnholt SYSTEM PUBLIC ${JUCE_MODULES_DIR})
