# Writes a resource script holding a 4x4 cube map in the DDS format (A8R8G8B8, one level), each
# face one colour: +x red, -x green, +y blue, -y yellow, +z magenta, -z cyan.
#   cmake -DOUTPUT=<file.rc> -P CubeMapResource.cmake
set(header
    0x20534444 124 0x1007 4 4 0 0 0   0 0 0 0 0 0 0 0 0 0 0
    32 0x41 0 32 0x00FF0000 0x0000FF00 0x000000FF 0xFF000000
    0x1008 0xFE00 0 0 0)
set(faces 0xFFFF0000 0xFF00FF00 0xFF0000FF 0xFFFFFF00 0xFFFF00FF 0xFF00FFFF)

set(words ${header})
foreach(colour ${faces})
    foreach(texel RANGE 1 16)
        list(APPEND words ${colour})
    endforeach()
endforeach()
list(TRANSFORM words APPEND "L")
list(JOIN words ",\n    " body)
file(WRITE "${OUTPUT}" "// Generated at build time.\nCUBEMAP RCDATA\nBEGIN\n    ${body}\nEND\n")
