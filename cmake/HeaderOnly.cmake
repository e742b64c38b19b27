# Header-only libraries come from Debian's -dev packages. Only their own folders reach the mingw
# compiler, through links in the build folder, never the host's /usr/include as a whole.
set(PONDWICK_HOST_HEADERS "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${PONDWICK_HOST_HEADERS}")
foreach(dir boost nlohmann)
    if(NOT EXISTS "/usr/include/${dir}")
        message(FATAL_ERROR "/usr/include/${dir} is missing: run tools/bootstrap.sh")
    endif()
    file(CREATE_LINK "/usr/include/${dir}" "${PONDWICK_HOST_HEADERS}/${dir}" SYMBOLIC)
endforeach()

add_library(HeaderOnly INTERFACE)
target_include_directories(HeaderOnly SYSTEM INTERFACE "${PONDWICK_HOST_HEADERS}")
target_compile_definitions(HeaderOnly INTERFACE BOOST_ALL_NO_LIB BOOST_SPIRIT_THREADSAFE_DISABLED)
