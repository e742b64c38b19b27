# Native Linux tools that make data during the build. They get a configure of their own, so the
# cross toolchain never reaches them; they are rebuilt whenever their sources change.
include(ExternalProject)

set(PONDWICK_HOST_TOOLS "${CMAKE_BINARY_DIR}/host-tools")
set(PONDWICK_SCENEPACK "${PONDWICK_HOST_TOOLS}/scenepack/scenepack")

ExternalProject_Add(scenepack_tool
    SOURCE_DIR "${CMAKE_SOURCE_DIR}/tools/scenepack"
    BINARY_DIR "${PONDWICK_HOST_TOOLS}/scenepack"
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release "-DPONDWICK_ROOT=${CMAKE_SOURCE_DIR}"
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS "${PONDWICK_SCENEPACK}")

# pondwick_add_scene_packs(<target> <output folder> <descriptions...>)
# Writes <output folder>/<name>.sss and its text dump <name>.txt from each <name>.scene.
function(pondwick_add_scene_packs target folder)
    set(packs)
    foreach(description ${ARGN})
        get_filename_component(name "${description}" NAME_WE)
        get_filename_component(source_folder "${description}" DIRECTORY)
        file(GLOB inputs CONFIGURE_DEPENDS "${source_folder}/*")
        add_custom_command(
            OUTPUT "${folder}/${name}.sss" "${folder}/${name}.txt"
            COMMAND "${CMAKE_COMMAND}" -E make_directory "${folder}"
            COMMAND "${PONDWICK_SCENEPACK}" "${description}" "${folder}/${name}.sss" "${folder}/${name}.txt"
            DEPENDS "${PONDWICK_SCENEPACK}" scenepack_tool ${inputs}
            COMMENT "Writing scene pack ${name}.sss")
        list(APPEND packs "${folder}/${name}.sss")
    endforeach()
    add_custom_target(${target} DEPENDS ${packs})
endfunction()

# The renderer's bitmap fonts, written into <build>/fonts from a DejaVu font of Debian's
# fonts-dejavu-core: "NEWFONT.FNT" for code page 1252 and "RUSFONT.FNT" for code page 1251.
set(PONDWICK_FONTGEN "${PONDWICK_HOST_TOOLS}/fontgen/fontgen")
set(PONDWICK_FONT_DIR "${CMAKE_BINARY_DIR}/fonts")
set(PONDWICK_FONT_SOURCE "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
ExternalProject_Add(fontgen_tool
    SOURCE_DIR "${CMAKE_SOURCE_DIR}/tools/fontgen"
    BINARY_DIR "${PONDWICK_HOST_TOOLS}/fontgen"
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS "${PONDWICK_FONTGEN}")
set(PONDWICK_FONTS)
foreach(font "NEWFONT.FNT:1252" "RUSFONT.FNT:1251")
    string(REPLACE ":" ";" font "${font}")
    list(GET font 0 name)
    list(GET font 1 codepage)
    add_custom_command(
        OUTPUT "${PONDWICK_FONT_DIR}/${name}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${PONDWICK_FONT_DIR}"
        COMMAND "${PONDWICK_FONTGEN}" "${PONDWICK_FONT_SOURCE}" ${codepage} "${PONDWICK_FONT_DIR}/${name}"
        DEPENDS "${PONDWICK_FONTGEN}" fontgen_tool "${PONDWICK_FONT_SOURCE}"
        COMMENT "Writing font ${name}")
    list(APPEND PONDWICK_FONTS "${PONDWICK_FONT_DIR}/${name}")
endforeach()
add_custom_target(PondwickFonts DEPENDS ${PONDWICK_FONTS})

# The pond scene: tools/scenegen paints the textures and lays out the scene into <build>/scenegen
# (Debian's python3 with numpy and PIL), and the scene pack writer makes "PONDWICK.SSS" in the
# build folder from it, with its text dump "PONDWICK.txt" beside it. The pack carries its texture
# images, so it needs no texture folder.
set(PONDWICK_PYTHON "/usr/bin/python3" CACHE FILEPATH "the python that runs the data generators")
set(PONDWICK_SCENE_DIR "${CMAKE_BINARY_DIR}/scenegen")
set(PONDWICK_SCENE_PACK "${CMAKE_BINARY_DIR}/PONDWICK.SSS")
file(GLOB PONDWICK_SCENEGEN_SOURCES CONFIGURE_DEPENDS
     "${CMAKE_SOURCE_DIR}/tools/scenegen/scenegen.py" "${CMAKE_SOURCE_DIR}/tools/scenegen/pondgen/*.py")
add_custom_command(
    OUTPUT "${PONDWICK_SCENE_DIR}/PONDWICK.scene"
    COMMAND "${PONDWICK_PYTHON}" "${CMAKE_SOURCE_DIR}/tools/scenegen/scenegen.py" "${PONDWICK_SCENE_DIR}"
    DEPENDS ${PONDWICK_SCENEGEN_SOURCES}
    COMMENT "Generating the pond scene and its textures")
add_custom_command(
    OUTPUT "${PONDWICK_SCENE_PACK}" "${CMAKE_BINARY_DIR}/PONDWICK.txt"
    COMMAND "${PONDWICK_SCENEPACK}" "${PONDWICK_SCENE_DIR}/PONDWICK.scene" "${PONDWICK_SCENE_PACK}"
            "${CMAKE_BINARY_DIR}/PONDWICK.txt"
    DEPENDS "${PONDWICK_SCENE_DIR}/PONDWICK.scene" "${PONDWICK_SCENEPACK}" scenepack_tool
    COMMENT "Writing scene pack PONDWICK.SSS")
add_custom_target(PondwickScenePack ALL DEPENDS "${PONDWICK_SCENE_PACK}")
# The water's sky cube maps, drawn by the scene generator's sky module into the build folder.
set(PONDWICK_SKY_CUBES "${CMAKE_BINARY_DIR}/Environment.dds" "${CMAKE_BINARY_DIR}/Specular.dds")
add_custom_command(
    OUTPUT ${PONDWICK_SKY_CUBES}
    COMMAND "${PONDWICK_PYTHON}" "${CMAKE_SOURCE_DIR}/tools/scenegen/skycubes.py" "${CMAKE_BINARY_DIR}"
    DEPENDS "${CMAKE_SOURCE_DIR}/tools/scenegen/skycubes.py" "${CMAKE_SOURCE_DIR}/tools/scenegen/pondgen/skycubes.py"
            "${CMAKE_SOURCE_DIR}/tools/scenegen/pondgen/noise.py"
    COMMENT "Drawing the water's sky cube maps")
add_custom_target(PondwickSkyCubes ALL DEPENDS ${PONDWICK_SKY_CUBES})
