# cmake -DFOLDER=<folder of headers> -DLIMIT=<lines> -P CheckHeaderLength.cmake
# Fails when a header of the folder has LIMIT lines or more, naming each with its count.
file(GLOB headers "${FOLDER}/*.h")
set(long "")
foreach(header ${headers})
    # Counted by their line ends: a list of the lines would split those that hold a semicolon.
    file(READ "${header}" text)
    string(REGEX REPLACE "[^\n]" "" ends "${text}")
    string(LENGTH "${ends}" count)
    if(count GREATER_EQUAL LIMIT)
        get_filename_component(name "${header}" NAME)
        list(APPEND long "${name} (${count} lines)")
    endif()
endforeach()
if(long)
    message(FATAL_ERROR "Headers of ${LIMIT} lines or more: ${long}")
endif()
list(LENGTH headers total)
message(STATUS "Each of the ${total} headers is under ${LIMIT} lines")
