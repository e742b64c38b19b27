// scenepack: writes a scene pack (one ScenePack::Scene message) from a scene description.
//
//   scenepack <description> <pack> [<text dump>]
//
// The optional text dump is the written message in the protocol-buffer text format, to compare
// a pack field for field with what a reader made of it.
//
// Description format: one keyword a line with its values, separated by blanks; a name with blanks
// goes in double quotes; a line whose first non-blank character is "#" is a comment. A top-level
// keyword opens a block, and the lines after it fill that block until the next top-level keyword;
// "map", "meshFrame" and "mesh" open blocks inside the block around them. A keyword belongs to the
// innermost open block that knows it ("metadata" after a "mesh" line is the mesh's). "metadata"
// takes the rest of its line as written (JSON for materials and objects).
//
//   image <name> <file>                 a texture image; the file is read relative to the description
//   material <name>                     diffuse|ambient|specular|emissive <r> <g> <b> <a>,
//                                       power <p>, twoSided <0|1>, alphaRef <n>, metadata <text>
//     map <typeName> <texCoordChannel>  address <modes>, size <w> <h>, texture <image name>...,
//                                       metadata <text>
//   object <name>                       a geometry object
//   light <name> [POINT|SPOT|DIRECTIONAL]
//                                       diffuse|specular|ambient <r> <g> <b> <a>, range|falloff|
//                                       theta|phi <value>, atten <const> <linear> <quad>,
//                                       exclude <object name>...
//   camera <name>                       projection <16 values, row by row>
//     (objects, lights, cameras)        parent <name>, anim <start ms> <end ms>, metadata <text>,
//                                       frame <ms> <16 values, row by row>
//     meshFrame <ms>                    (in an object)
//       mesh <material|-> <vertex format code>
//                                       vertex <values>: one vertex in the order of its format
//                                       (floats; four 0..255 numbers for packed blend indices;
//                                       one number for a colour), indices <i>..., bone <name>
//                                       <index>, metadata <text>; numVertices <n> and
//                                       numIndices <n> replace the counts taken from the data
//   environment [<r> <g> <b> <a>]       the ambient colour; exclude <object name>...
//   sceneMetadata <text>
//   allowIncomplete                     write the pack although required fields are missing
//
// A required field is set only when its line is given, so a description can leave one out; the
// pack is then refused unless the description says allowIncomplete.
#include "SceneDescription.h"

#include <google/protobuf/text_format.h>

#include <fstream>
#include <iostream>

namespace
{
bool WritePack(const ScenePack::Scene& scene, const std::string& path)
{
    std::ofstream pack(path, std::ios::binary | std::ios::trunc);
    return pack && scene.SerializePartialToOstream(&pack) && pack.flush();
}

bool WriteTextDump(const ScenePack::Scene& scene, const std::string& path)
{
    std::string text;
    std::ofstream dump(path, std::ios::trunc);
    return google::protobuf::TextFormat::PrintToString(scene, &text) && dump << text && dump.flush();
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4)
    {
        std::cerr << "usage: scenepack <description> <pack> [<text dump>]\n";
        return 2;
    }
    try
    {
        const TSceneDescription description = ReadSceneDescription(argv[1]);
        if (!description.allowIncomplete && !description.scene.IsInitialized())
        {
            std::cerr << argv[1] << ": required fields are missing: " << description.scene.InitializationErrorString() << "\n";
            return 1;
        }
        if (!WritePack(description.scene, argv[2]))
        {
            std::cerr << argv[2] << ": cannot be written\n";
            return 1;
        }
        if (argc == 4 && !WriteTextDump(description.scene, argv[3]))
        {
            std::cerr << argv[3] << ": cannot be written\n";
            return 1;
        }
    }
    catch (const CDescriptionError& error)
    {
        std::cerr << error.what() << "\n";
        return 1;
    }
    return 0;
}
