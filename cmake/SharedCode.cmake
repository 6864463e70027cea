# Helpers for executables that use the plug-in's compiled code or that host the built bundle.

# Links an executable to the plug-in's shared-code library, so that JUCE is compiled once
# and the test sees exactly the code and the definitions that ship.
function (varnholt_use_shared_code target)
    target_link_libraries (${target} PRIVATE Varnholt)
    target_include_directories (${target} PRIVATE $<TARGET_PROPERTY:Varnholt,INCLUDE_DIRECTORIES>)
    target_compile_definitions (${target} PRIVATE $<TARGET_PROPERTY:Varnholt,COMPILE_DEFINITIONS>)
    target_compile_features (${target} PRIVATE cxx_std_17)
endfunction()

# A second, small JUCE build with the VST3 host compiled in: the offline host and the
# host-level tests load the built bundle through it, as a DAW does.
if (NOT TARGET varnholt_hosting)
    add_library (varnholt_hosting STATIC "${CMAKE_CURRENT_LIST_DIR}/HostingModules.cpp")
    target_link_libraries (varnholt_hosting
        PRIVATE
            juce::juce_recommended_config_flags
            juce::juce_audio_utils
            $<TARGET_NAME_IF_EXISTS:juce::pkgconfig_JUCE_IMG_LINUX_DEPS>)
    target_compile_definitions (varnholt_hosting
        PRIVATE
            JUCE_PLUGINHOST_VST3=1
            JUCE_PLUGINHOST_LADSPA=0
            JUCE_PLUGINHOST_LV2=0
            JUCE_WEB_BROWSER=0
            JUCE_USE_CURL=0
            JUCE_MODAL_LOOPS_PERMITTED=1
            JUCE_STANDALONE_APPLICATION=1
            JUCE_DISPLAY_SPLASH_SCREEN=0
            JUCER_ENABLE_GPL_MODE=1)

    # The tools read and write audio files through this library. Debian's JUCE leaves out its
    # own copies of the FLAC and Ogg Vorbis codecs and uses the system's libraries instead.
    file (STRINGS "${JUCE_MODULES_DIR}/juce_core/juce_core.h" varnholt_juce_without_codecs
          REGEX "define JUCE_INCLUDE_FLAC_CODE 0")

    if (varnholt_juce_without_codecs)
        find_package (PkgConfig REQUIRED)
        pkg_check_modules (VARNHOLT_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg)
        target_link_libraries (varnholt_hosting PRIVATE PkgConfig::VARNHOLT_CODECS)
    endif()
endif()

# Links an executable to the hosting library, taking its include paths and definitions
# without compiling the JUCE modules again.
function (varnholt_use_hosting target)
    target_link_libraries (${target} PRIVATE varnholt_hosting)
    target_include_directories (${target} PRIVATE $<TARGET_PROPERTY:varnholt_hosting,INCLUDE_DIRECTORIES>)
    target_compile_definitions (${target} PRIVATE $<TARGET_PROPERTY:varnholt_hosting,COMPILE_DEFINITIONS>)
    target_compile_features (${target} PRIVATE cxx_std_17)
endfunction()
