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
