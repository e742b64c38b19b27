# Writes the control file of a test build of the renderer: the shipped one, byte for byte, with the
# values of the named keys replaced. Each key must have its line.
#   cmake -DINPUT=<ControlFile.txt> -DOUTPUT=<file> "-DVALUES=Key=1.000000;Other.Key=2.000000" -P SetControlValues.cmake
set(expressions)
foreach(pair ${VALUES})
    string(REGEX MATCH "^([^=]+)=(.*)$" matched "${pair}")
    if(NOT matched)
        message(FATAL_ERROR "\"${pair}\" is no key=value pair")
    endif()
    set(key "${CMAKE_MATCH_1}")
    set(value "${CMAKE_MATCH_2}")
    string(REPLACE "." "\\." pattern "${key}")
    file(STRINGS "${INPUT}" lines REGEX "^${pattern} ")
    if(NOT lines)
        message(FATAL_ERROR "${INPUT} has no line for ${key}")
    endif()
    # The value ends at a blank or at the line's end (the file has CR LF line ends).
    list(APPEND expressions -e "s/^${pattern} [^ \\r]+/${key} ${value}/")
endforeach()
execute_process(
    COMMAND sed -E ${expressions} "${INPUT}"
    OUTPUT_FILE "${OUTPUT}"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Could not write ${OUTPUT}")
endif()
