# The pond's sound effects and music, made during the build by the scripts in tools/audio (numpy
# for the effects; the music's score rendered by FluidSynth with a General MIDI sound font; both
# encoded by oggenc) into <build>/sounds, from where the renderer's resource script takes them.
find_program(PONDWICK_FLUIDSYNTH fluidsynth REQUIRED)
find_program(PONDWICK_OGGENC oggenc REQUIRED)
set(PONDWICK_SOUND_FONT "/usr/share/sounds/sf2/FluidR3_GM.sf2" CACHE FILEPATH "General MIDI sound font of the music")
set(PONDWICK_SOUND_DIR "${CMAKE_BINARY_DIR}/sounds")
set(PONDWICK_AUDIO_TOOLS "${CMAKE_SOURCE_DIR}/tools/audio")

set(effects ambient01 dragonfly01 dragonfly02 splash_1_01 splash_2_01 splash_3_01 splash_4_01
    water_drop_1_01 water_drop_2_01 water_drop_3_01 water_drop_4_01)
list(TRANSFORM effects PREPEND "${PONDWICK_SOUND_DIR}/")
list(TRANSFORM effects APPEND ".ogg")
add_custom_command(
    OUTPUT ${effects}
    COMMAND "${PONDWICK_PYTHON}" "${PONDWICK_AUDIO_TOOLS}/make_sounds.py" "${PONDWICK_SOUND_DIR}"
    DEPENDS "${PONDWICK_AUDIO_TOOLS}/make_sounds.py" "${PONDWICK_AUDIO_TOOLS}/pondaudio.py"
            "${PONDWICK_AUDIO_TOOLS}/water.py" "${PONDWICK_AUDIO_TOOLS}/wings.py"
            "${PONDWICK_AUDIO_TOOLS}/ambient.py" "${PONDWICK_AUDIO_TOOLS}/birds.py"
    COMMENT "Writing the pond's sound effects")
add_custom_command(
    OUTPUT "${PONDWICK_SOUND_DIR}/music01.ogg"
    COMMAND "${PONDWICK_PYTHON}" "${PONDWICK_AUDIO_TOOLS}/make_music.py" "${PONDWICK_SOUND_DIR}"
            "${PONDWICK_SOUND_FONT}"
    DEPENDS "${PONDWICK_AUDIO_TOOLS}/make_music.py" "${PONDWICK_AUDIO_TOOLS}/music01.py"
            "${PONDWICK_AUDIO_TOOLS}/midi.py" "${PONDWICK_AUDIO_TOOLS}/pondaudio.py" "${PONDWICK_SOUND_FONT}"
    COMMENT "Rendering the pond's music")
set(PONDWICK_SOUNDS ${effects} "${PONDWICK_SOUND_DIR}/music01.ogg")
add_custom_target(PondSounds DEPENDS ${PONDWICK_SOUNDS})

# Measures every sound as a listener would judge it (format, length, level, spectrum, envelope,
# loop seams); runs natively, no Wine.
add_test(NAME PondSounds
         COMMAND "${PONDWICK_PYTHON}" "${PONDWICK_AUDIO_TOOLS}/check_sounds.py" "${PONDWICK_SOUND_DIR}")
set_tests_properties(PondSounds PROPERTIES TIMEOUT 120)
