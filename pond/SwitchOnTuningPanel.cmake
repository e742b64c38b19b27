# Writes the control file of the renderer's test build: the shipped one, byte for byte, with the
# tuning panel switched on ("Tuning.EnableDraw" and "EnableControl" 1).
#   cmake -DINPUT=<ControlFile.txt> -DOUTPUT=<file> -P SwitchOnTuningPanel.cmake
foreach(key "Tuning.EnableDraw" "EnableControl")
    string(REPLACE "." "\\." pattern "^${key} ")
    file(STRINGS "${INPUT}" lines REGEX "${pattern}")
    if(NOT lines)
        message(FATAL_ERROR "${INPUT} has no line for ${key}")
    endif()
endforeach()
execute_process(
    COMMAND sed -E -e "s/^(Tuning\\.EnableDraw|EnableControl) [^ ]+/\\1 1.000000/" "${INPUT}"
    OUTPUT_FILE "${OUTPUT}"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Could not write ${OUTPUT}")
endif()
