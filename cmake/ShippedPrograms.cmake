# The programs a user gets (build/bin) carry no debug information: it would make them eight times
# their size. Each one's goes into "<program file>.debug" beside it, which the program names in its
# ".gnu_debuglink" section (with the file's checksum), so a debugger reading a crash dump of the
# program still finds its symbols and lines. Test programs keep theirs.
#   pondwick_split_debug_information(<target>)
function(pondwick_split_debug_information target)
    set(program "$<TARGET_FILE:${target}>")
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND "${CMAKE_OBJCOPY}" --only-keep-debug "${program}" "${program}.debug"
        COMMAND "${CMAKE_STRIP}" --strip-debug "${program}"
        COMMAND "${CMAKE_OBJCOPY}" "--add-gnu-debuglink=${program}.debug" "${program}"
        COMMENT "Moving the debug information of ${target} into a file beside it"
        VERBATIM)
endfunction()
