# Third-party libraries built for mingw by tools/deps (from Debian's source packages) into
# ${PONDWICK_DEPS}, as imported targets Deps::<name>. Link order between them is carried by the
# targets themselves, so a user links only the library it calls.

# Libraries that install a CMake package config into the cache are found through it (never in the
# cross toolchain's root); Deps::<name> stays the one name the project links them by.
foreach(package protobuf pugixml Ogg Vorbis)
    find_package(${package} CONFIG QUIET PATHS "${PONDWICK_DEPS}" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    if(NOT ${package}_FOUND)
        message(FATAL_ERROR "${package} is missing in ${PONDWICK_DEPS}: run tools/bootstrap.sh")
    endif()
endforeach()

# protobuf: Deps::protobuf is the full runtime (it holds the lite one as well, so it serves
# generated code of either optimize_for); Deps::protobuf_lite is the lite runtime alone. Never
# link both into one program.
add_library(Deps::protobuf ALIAS protobuf::libprotobuf)
add_library(Deps::protobuf_lite ALIAS protobuf::libprotobuf-lite)
add_library(Deps::pugixml ALIAS pugixml::static)

# Generated code must come from the protoc of the runtime's own version.
set(PONDWICK_PROTOC /usr/bin/protoc CACHE FILEPATH "Debian's host protoc, matching Deps::protobuf")
execute_process(COMMAND "${PONDWICK_PROTOC}" --version
    OUTPUT_VARIABLE protoc_version RESULT_VARIABLE protoc_result OUTPUT_STRIP_TRAILING_WHITESPACE)
set(runtime_version "${protobuf_VERSION_MAJOR}.${protobuf_VERSION_MINOR}.${protobuf_VERSION_PATCH}")
if(NOT protoc_result EQUAL 0 OR NOT protoc_version MATCHES " ${runtime_version}$")
    message(FATAL_ERROR "${PONDWICK_PROTOC} (${protoc_version}) does not match the protobuf runtime "
        "${runtime_version} in ${PONDWICK_DEPS}: run tools/bootstrap.sh")
endif()

# The libraries without a package config are declared by hand:
# pondwick_import_dependency(<name> <archive> [INCLUDE <dir>] [DEFINES <defs...>] [LINK <libs...>])
# <archive> and <dir> are relative to ${PONDWICK_DEPS}/lib and ${PONDWICK_DEPS}/include.
function(pondwick_import_dependency name archive)
    cmake_parse_arguments(ARG "" "INCLUDE" "DEFINES;LINK" ${ARGN})
    set(location "${PONDWICK_DEPS}/lib/${archive}")
    if(NOT EXISTS "${location}")
        message(FATAL_ERROR "${location} is missing (Deps::${name}): run tools/bootstrap.sh")
    endif()
    add_library(Deps::${name} STATIC IMPORTED GLOBAL)
    set_target_properties(Deps::${name} PROPERTIES
        IMPORTED_LOCATION "${location}"
        INTERFACE_INCLUDE_DIRECTORIES "${PONDWICK_DEPS}/include/${ARG_INCLUDE}"
        INTERFACE_COMPILE_DEFINITIONS "${ARG_DEFINES}"
        INTERFACE_LINK_LIBRARIES "${ARG_LINK}")
endfunction()

# TinyXML as Debian builds it: always with STL strings (its header defines TIXML_USE_STL).
pondwick_import_dependency(tinyxml libtinyxml.a DEFINES TIXML_USE_STL)

# LuaJIT for the renderer and Lua 5.1 for the settings program. Both define the same lua_* symbols:
# a program links one of them, never both.
pondwick_import_dependency(luajit libluajit.a INCLUDE luajit-2.1)
pondwick_import_dependency(lua51 liblua5.1.a INCLUDE lua5.1)

# pondwick_export_lua_api(<target>): links LuaJIT into the program and exports its C API (and
# nothing else) from it, so that native Lua modules bind to the interpreter inside the program.
set(PONDWICK_LUAJIT_EXPORTS "${PONDWICK_DEPS}/lib/luajit.def")
if(NOT EXISTS "${PONDWICK_LUAJIT_EXPORTS}")
    message(FATAL_ERROR "${PONDWICK_LUAJIT_EXPORTS} is missing: run tools/bootstrap.sh")
endif()
function(pondwick_export_lua_api target)
    target_link_libraries(${target} PRIVATE Deps::luajit)
    # The linker takes a module-definition file as an input; its exports also pull in every
    # API function from the static library.
    target_link_options(${target} PRIVATE "${PONDWICK_LUAJIT_EXPORTS}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${PONDWICK_LUAJIT_EXPORTS}")
endfunction()

# Ogg Vorbis decoding: Deps::vorbis is vorbisfile on vorbis on ogg.
add_library(Deps::ogg ALIAS Ogg::ogg)
add_library(Deps::vorbis_codec ALIAS Vorbis::vorbis)
add_library(Deps::vorbis ALIAS Vorbis::vorbisfile)

# libcurl for SMTP over Schannel. HTTP is compiled in as well (this curl's SMTP code needs it), so
# a transfer that must stay mail limits itself with CURLOPT_PROTOCOLS_STR "smtp,smtps". A static
# libcurl needs CURL_STATICLIB in its users too.
pondwick_import_dependency(curl libcurl.a DEFINES CURL_STATICLIB
    LINK ws2_32 crypt32 secur32 bcrypt advapi32)
