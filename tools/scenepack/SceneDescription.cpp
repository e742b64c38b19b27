/*
 * Turns a line-based text scene description into a ScenePack::Scene protobuf, returned inside
 * TSceneDescription. CDescriptionReader reads the file one line at a time and splits each line
 * into tokens with ParseLine. It then tries the line as the start of a top-level block (material,
 * object, light, camera, environment), then as one of the nested blocks map, meshFrame and mesh,
 * and finally offers it to the handlers of the open blocks from innermost outward. Open blocks sit
 * on the m_Blocks stack, and their handlers hold pointers into the scene being built. A top-level
 * block or an image line empties that stack, while a nested block first pops back to its parent
 * kind.
 */
#include "SceneDescription.h"

#include "Engine/Scene/Mesh/VertexFormat.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

namespace
{
// The blanks between values, as isspace takes them in the C locale: form feed and vertical tab too.
const char kBlanks[] = " \t\n\v\f\r";

struct TLine
{
    std::vector<std::string> tokens;  // the keyword first
    std::string rest;                 // the text after the keyword and one blank, as written
};

// Splits on blanks. A token that starts with a double quote runs to the next unescaped quote and
// may hold blanks, and a backslash makes the following character literal, so name "a \"b\" c"
// gives the tokens name and a "b" c. A quote inside an unquoted token is an ordinary character,
// and a closing quote needs no blank after it, so "a"b gives a and b.
std::vector<std::string> SplitTokens(const std::string& text)
{
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < text.size())
    {
        if (isspace(static_cast<unsigned char>(text[i])))
        {
            ++i;
            continue;
        }
        std::string token;
        if (text[i] != '"')
        {
            while (i < text.size() && !isspace(static_cast<unsigned char>(text[i])))
                token += text[i++];
            tokens.push_back(token);
            continue;
        }
        // Starts past the opening quote. A backslash at the very end of the text is kept as a
        // plain character, and the unclosed-quote check below then throws.
        for (++i; i < text.size() && text[i] != '"'; ++i)
        {
            if (text[i] == '\\' && i + 1 < text.size())
                ++i;
            token += text[i];
        }
        if (i >= text.size())
            throw std::invalid_argument("a quoted name is not closed");
        // Steps over the closing quote so that the next token starts after it.
        ++i;
        tokens.push_back(token);
    }
    return tokens;
}

// The keyword here is the first run of non-blank characters, and rest is cut from the raw text, so
// quotes and inner spacing survive. For metadata  x "y" (two blanks after the keyword), rest is "
// x "y"": one blank is removed and the second is kept. A line holding only the keyword leaves rest
// empty.
TLine ParseLine(const std::string& text)
{
    TLine line;
    line.tokens = SplitTokens(text);
    const size_t start = text.find_first_not_of(kBlanks);
    const size_t afterKeyword = text.find_first_of(kBlanks, start);
    if (afterKeyword != std::string::npos)
        line.rest = text.substr(afterKeyword + 1);
    return line;
}

// The whole token must be consumed, so "1.5x" throws here. std::stof itself throws for text with
// no number at the front or outside float range.
float ToFloat(const std::string& token)
{
    size_t used = 0;
    const float value = std::stof(token, &used);
    if (used != token.size())
        throw std::invalid_argument("\"" + token + "\" is no number");
    return value;
}

int64_t ToInteger(const std::string& token)
{
    size_t used = 0;
    // Base 0 lets std::stoll read a 0x prefix as hexadecimal and a leading 0 as octal, so "0x10"
    // gives 16 and "010" gives 8.
    const long long value = std::stoll(token, &used, 0);
    if (used != token.size())
        throw std::invalid_argument("\"" + token + "\" is no whole number");
    return value;
}

int32_t ToInt32(const std::string& token)
{
    return static_cast<int32_t>(ToInteger(token));
}

// The values after the keyword, exactly count of them.
std::vector<std::string> Arguments(const TLine& line, size_t count)
{
    // Throws when there are too few or too many values. For "power 1 2" with count 1, the message
    // is "power takes 1 values".
    if (line.tokens.size() != count + 1)
        throw std::invalid_argument(line.tokens[0] + " takes " + std::to_string(count) + " values");
    return std::vector<std::string>(line.tokens.begin() + 1, line.tokens.end());
}

std::vector<std::string> AtLeastOneArgument(const TLine& line)
{
    if (line.tokens.size() < 2)
        throw std::invalid_argument(line.tokens[0] + " takes at least one value");
    return std::vector<std::string>(line.tokens.begin() + 1, line.tokens.end());
}

// Exactly four floats must follow the keyword, in the order r, g, b, a.
void ReadColor(const TLine& line, ScenePack::Color& color)
{
    const auto values = Arguments(line, 4);
    color.set_r(ToFloat(values[0]));
    color.set_g(ToFloat(values[1]));
    color.set_b(ToFloat(values[2]));
    color.set_a(ToFloat(values[3]));
}

// Any number of values: a matrix is written with 16, but a description may get it wrong on purpose.
void ReadMatrix(const std::vector<std::string>& values, ScenePack::Matrix& matrix)
{
    for (const std::string& value : values)
        matrix.add_values(ToFloat(value));
}

// Copies raw memory, so floats land in the host's own byte order, unlike the integers written by
// AppendLittleEndian.
void AppendBytes(std::string& out, const void* bytes, size_t count)
{
    out.append(static_cast<const char*>(bytes), count);
}

// Writes the lowest width bytes of value, least significant first: 0x1234 with width 2 gives the
// byte 0x34, then 0x12.
void AppendLittleEndian(std::string& out, uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Binary mode passes the image bytes into the scene unchanged. The error thrown here is later
// tagged with the description's path and line.
std::string ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::invalid_argument("cannot read " + path);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// One open block of the description; keywords are tried on the innermost block first.
struct TBlock
{
    // Matched by CloseUntil when a nested block looks for its parent.
    std::string kind;
    // Returns true when it took the line; false lets the next outer block try it.
    std::function<bool(const TLine&)> handle;
    // The message that inner blocks add to.
    google::protobuf::Message* message;
};

class CDescriptionReader
{
public:
    // m_strFolder keeps the path up to and including the last '/', so "scenes/a.txt" gives
    // "scenes/" and "a.txt" gives an empty folder. Image paths are joined to it.
    explicit CDescriptionReader(const std::string& path) : m_strPath(path)
    {
        const size_t slash = path.find_last_of('/');
        m_strFolder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    }

    // Single use: the finished description is moved out at the end.
    TSceneDescription Read()
    {
        std::ifstream file(m_strPath);
        if (!file)
            throw CDescriptionError(m_strPath + ": cannot be read");
        std::string text;
        // Lines are numbered from 1. std::getline drops the '\n', and ReadLine strips any '\r'
        // left before it.
        for (int number = 1; std::getline(file, text); ++number)
        {
            try
            {
                ReadLine(text);
            }
            catch (const std::exception& error)
            {
                // Every std::exception thrown while reading a line, including those from std::stof
                // and std::stoll, becomes a CDescriptionError naming the file and the line, such
                // as "a.txt:12: power takes 1 values".
                throw CDescriptionError(m_strPath + ":" + std::to_string(number) + ": " + error.what());
            }
        }
        return std::move(m_Description);
    }

private:
    void ReadLine(const std::string& text)
    {
        const size_t start = text.find_first_not_of(kBlanks);
        // Skips blank lines and lines whose first non-blank character is '#'. A '#' after other
        // text is not a comment and becomes part of a token.
        if (start == std::string::npos || text[start] == '#')
            return;
        const TLine line = ParseLine(text.substr(0, text.find_last_not_of("\r") + 1));
        if (line.tokens.empty())
            return;
        // Block-opening keywords come before any handler, so "light" inside a material always
        // starts a new light rather than reaching the material.
        if (StartTopLevelBlock(line) || StartInnerBlock(line))
            return;
        // Handlers are tried innermost first. Inside a mesh, "metadata" sets the mesh's metadata.
        // Inside a bare meshFrame, whose handler takes nothing, it falls through to the object.
        for (auto block = m_Blocks.rbegin(); block != m_Blocks.rend(); ++block)
        {
            if (block->handle(line))
                return;
        }
        // Also reached when no block is open, for example "vertex" right after an image line.
        throw std::invalid_argument("\"" + line.tokens[0] + "\" does not belong here");
    }

    bool StartTopLevelBlock(const TLine& line)
    {
        ScenePack::Scene& scene = m_Description.scene;
        const std::string& keyword = line.tokens[0];
        // allowIncomplete and sceneMetadata leave the block stack as it is, so the lines after
        // them still reach the block that was open before.
        if (keyword == "allowIncomplete")
            m_Description.allowIncomplete = true;
        else if (keyword == "sceneMetadata")
            scene.set_metadata(line.rest);
        else if (keyword == "image")
            AddImage(Arguments(line, 2));
        else if (keyword == "material")
            OpenMaterial(line);
        else if (keyword == "object")
            OpenGeomObject(line);
        else if (keyword == "light")
            OpenLight(line);
        else if (keyword == "camera")
            OpenCamera(line);
        else if (keyword == "environment")
            OpenEnvironment(line);
        else
            return false;
        return true;
    }

    bool StartInnerBlock(const TLine& line)
    {
        const std::string& keyword = line.tokens[0];
        if (keyword == "map")
        {
            // A map inside a map, or anywhere under a material, closes back to that material. With
            // no material open, every block is popped and this throws.
            auto* const material = static_cast<ScenePack::Material*>(CloseUntil("material", keyword));
            const auto values = Arguments(line, 2);
            ScenePack::TextureMap* const map = material->add_texturemap();
            map->set_typename_(values[0]);
            map->set_texcoordchannel(ToInt32(values[1]));
            // The block's message is the map itself, which MapHandler also holds by reference.
            m_Blocks.push_back({"map", MapHandler(*map), map});
        }
        else if (keyword == "meshFrame")
        {
            // Only an object block qualifies: lights and cameras have kinds of their own, so a
            // meshFrame under them throws.
            auto* const object = static_cast<ScenePack::GeomObject*>(CloseUntil("object", keyword));
            ScenePack::MeshFrame* const frame = object->add_meshframe();
            frame->set_time(ToInt32(Arguments(line, 1)[0]));
            // Takes no keywords of its own, so every line except mesh falls through to the object.
            m_Blocks.push_back({"meshFrame", [](const TLine&) { return false; }, frame});
        }
        else if (keyword == "mesh")
        {
            OpenMesh(line);
        }
        else
        {
            return false;
        }
        return true;
    }

    // Closes inner blocks until one of the kind is innermost, and returns its message.
    google::protobuf::Message* CloseUntil(const std::string& kind, const std::string& keyword)
    {
        while (!m_Blocks.empty() && m_Blocks.back().kind != kind)
            m_Blocks.pop_back();
        if (m_Blocks.empty())
            throw std::invalid_argument(keyword + " belongs in a " + kind);
        return m_Blocks.back().message;
    }

    // Closes every open block and opens a top-level one.
    void Open(TBlock block)
    {
        m_Blocks.clear();
        m_Blocks.push_back(std::move(block));
    }

    void OpenMaterial(const TLine& line)
    {
        ScenePack::Material* const material = m_Description.scene.add_material();
        material->set_name(Arguments(line, 1)[0]);
        // Exactly one value, the material's name, must follow the keyword.
        Open({"material", MaterialHandler(*material), material});
    }

    void OpenGeomObject(const TLine& line)
    {
        ScenePack::GeomObject* const object = m_Description.scene.add_geomobject();
        // Geometry objects have no keywords of their own; only the object properties apply.
        OpenObject("object", *object->mutable_object(), line, [](const TLine&) { return false; }, object);
    }

    void OpenCamera(const TLine& line)
    {
        ScenePack::Camera* const camera = m_Description.scene.add_camera();
        OpenObject("camera", *camera->mutable_object(), line, CameraHandler(*camera), camera);
    }

    void AddImage(const std::vector<std::string>& values)
    {
        ScenePack::TextureImage* const image = m_Description.scene.add_textureimage();
        image->set_name(values[0]);
        // The file is found relative to the description's folder, and its whole content becomes
        // the image data.
        image->set_data(ReadWholeFile(m_strFolder + values[1]));
        // An image line closes every open block, so the lines after it need a new block.
        m_Blocks.clear();
    }

    // Opens the block of a geometry object, light or camera: its own keywords first, then those of
    // its object properties. Inner blocks hang off the owner message.
    void OpenObject(const std::string& kind, ScenePack::ObjectProperties& object, const TLine& line,
                    std::function<bool(const TLine&)> ownHandler, google::protobuf::Message* owner)
    {
        // Only tokens[1] is read as the name. Further tokens are not read here, except that
        // OpenLight reads the third one as its type.
        if (line.tokens.size() < 2)
            throw std::invalid_argument(kind + " needs a name");
        object.set_name(line.tokens[1]);
        Open({kind, [&object, ownHandler](const TLine& l) { return ownHandler(l) || HandleObjectProperty(object, l); }, owner});
    }

    void OpenLight(const TLine& line)
    {
        static const std::map<std::string, ScenePack::Light::Type> types = {
            {"POINT", ScenePack::Light::POINT}, {"SPOT", ScenePack::Light::SPOT}, {"DIRECTIONAL", ScenePack::Light::DIRECTIONAL}};
        ScenePack::Light* const light = m_Description.scene.add_light();
        // The type is the optional third token, as in "light Lamp SPOT". Without it, the light
        // keeps its default type; an unknown name throws.
        if (line.tokens.size() > 2)
        {
            const auto type = types.find(line.tokens[2]);
            if (type == types.end())
                throw std::invalid_argument("light types are POINT, SPOT and DIRECTIONAL");
            light->set_type(type->second);
        }
        OpenObject("light", *light->mutable_object(), line, LightHandler(*light), light);
    }

    void OpenEnvironment(const TLine& line)
    {
        ScenePack::Environment* const environment = m_Description.scene.mutable_environment();
        // Any value after the keyword means an ambient colour, which then needs exactly four
        // values. Repeated environment lines reopen the scene's single environment message.
        if (line.tokens.size() > 1)
            ReadColor(line, *environment->mutable_ambient());
        auto handler = [environment](const TLine& l) {
            if (l.tokens[0] != "exclude")
                return false;
            for (const std::string& name : AtLeastOneArgument(l))
                environment->add_ambientexcludedobject(name);
            return true;
        };
        Open({"environment", handler, environment});
    }

    void OpenMesh(const TLine& line)
    {
        // A mesh inside a mesh closes that mesh and adds a sibling to the same frame.
        auto* const frame = static_cast<ScenePack::MeshFrame*>(CloseUntil("meshFrame", "mesh"));
        const auto values = Arguments(line, 2);
        ScenePack::Mesh* const mesh = frame->add_mesh();
        // "-" means no material, and the name is left unset.
        if (values[0] != "-")
            mesh->set_materialname(values[0]);
        // Parsed through ToInteger, so the format may also be written in hexadecimal.
        const uint32_t format = static_cast<uint32_t>(ToInteger(values[1]));
        mesh->set_vertexformat(static_cast<int32_t>(format));
        // Starts with zero vertices and no vertex bytes, so vertex lines can count up and append.
        mesh->set_numvertices(0);
        mesh->set_vertices(std::string());
        // Shared so that every copy the std::function makes of the handler sees one state, which
        // the non-mutable lambda can still change.
        auto state = std::make_shared<TMeshState>();
        if (!VertexFormat::GetLayout(format, state->layout))
            throw std::invalid_argument("unknown vertex format " + values[1]);
        m_Blocks.push_back({"mesh", [mesh, state](const TLine& l) { return HandleMeshLine(*mesh, *state, l); }, mesh});
    }

    // layout lists, in order, the elements that each vertex line must fill. The flags record that
    // numVertices or numIndices was given, after which vertex and indices lines stop updating that
    // count.
    struct TMeshState
    {
        std::vector<VertexFormat::TElement> layout;
        bool vertexCountGiven = false;
        bool indexCountGiven = false;
    };

    // Builds the vertex in a local buffer and appends it only once all values fit the layout
    // exactly. A Float element takes element.count floats, UByte4 takes four integers stored as
    // one byte each, and any other kind takes one 4-byte little-endian integer. A layout of a
    // 3-float element followed by a UByte4 therefore needs seven values and adds 16 bytes.
    static void AppendVertex(ScenePack::Mesh& mesh, const std::vector<VertexFormat::TElement>& layout, const std::vector<std::string>& values)
    {
        std::string bytes;
        size_t next = 0;
        auto take = [&values, &next]() -> const std::string& {
            if (next >= values.size())
                throw std::invalid_argument("the vertex has fewer values than its format");
            return values[next++];
        };
        for (const VertexFormat::TElement& element : layout)
        {
            if (element.kind == VertexFormat::EElementKind::Float)
            {
                for (uint32_t i = 0; i < element.count; ++i)
                {
                    const float value = ToFloat(take());
                    AppendBytes(bytes, &value, sizeof(value));
                }
            }
            else if (element.kind == VertexFormat::EElementKind::UByte4)
            {
                for (int i = 0; i < 4; ++i)
                    AppendLittleEndian(bytes, static_cast<uint32_t>(ToInteger(take())), 1);
            }
            else
            {
                AppendLittleEndian(bytes, static_cast<uint32_t>(ToInteger(take())), 4);
            }
        }
        if (next != values.size())
            throw std::invalid_argument("the vertex has more values than its format");
        mesh.mutable_vertices()->append(bytes);
    }

    static bool HandleMeshLine(ScenePack::Mesh& mesh, TMeshState& state, const TLine& line)
    {
        const std::string& keyword = line.tokens[0];
        if (keyword == "vertex")
        {
            AppendVertex(mesh, state.layout, AtLeastOneArgument(line));
            // An explicit count wins: three vertex lines followed by numVertices 5 leave 5, and
            // later vertex lines no longer change it.
            if (!state.vertexCountGiven)
                mesh.set_numvertices(mesh.numvertices() + 1);
        }
        else if (keyword == "indices")
        {
            // Each index becomes two little-endian bytes, so "indices 0 1 2" adds six bytes.
            for (const std::string& value : AtLeastOneArgument(line))
                AppendLittleEndian(*mesh.mutable_indices(), static_cast<uint32_t>(ToInteger(value)), 2);
            if (!state.indexCountGiven)
                mesh.set_numindices(static_cast<int32_t>(mesh.indices().size() / 2));
        }
        else if (keyword == "numVertices")
        {
            mesh.set_numvertices(ToInt32(Arguments(line, 1)[0]));
            state.vertexCountGiven = true;
        }
        else if (keyword == "numIndices")
        {
            mesh.set_numindices(ToInt32(Arguments(line, 1)[0]));
            state.indexCountGiven = true;
        }
        else if (keyword == "bone")
        {
            const auto values = Arguments(line, 2);
            ScenePack::Bone* const bone = mesh.add_bone();
            bone->set_name(values[0]);
            bone->set_index(ToInt32(values[1]));
        }
        else if (keyword == "metadata")
        {
            // Takes the text after the keyword as written, quotes and blanks included.
            mesh.set_metadata(line.rest);
        }
        else
        {
            return false;
        }
        return true;
    }

    static bool HandleObjectProperty(ScenePack::ObjectProperties& object, const TLine& line)
    {
        const std::string& keyword = line.tokens[0];
        if (keyword == "parent")
        {
            object.set_parentname(Arguments(line, 1)[0]);
        }
        else if (keyword == "anim")
        {
            const auto values = Arguments(line, 2);
            object.set_animtimestart(ToInt32(values[0]));
            object.set_animtimeend(ToInt32(values[1]));
        }
        else if (keyword == "frame")
        {
            // frame takes a time, then the matrix values, which ReadMatrix accepts in any number,
            // none included.
            const auto values = AtLeastOneArgument(line);
            ScenePack::MatrixFrame* const frame = object.add_matrixframe();
            frame->set_time(ToInt32(values[0]));
            ReadMatrix(std::vector<std::string>(values.begin() + 1, values.end()), *frame->mutable_matrix());
        }
        else if (keyword == "metadata")
        {
            object.set_metadata(line.rest);
        }
        else
        {
            return false;
        }
        return true;
    }

    static std::function<bool(const TLine&)> MaterialHandler(ScenePack::Material& material)
    {
        return [&material](const TLine& line) {
            const std::string& keyword = line.tokens[0];
            // Rebuilt for each line; the map only chooses which colour field ReadColor fills.
            const std::map<std::string, ScenePack::Color*> colors = {
                {"diffuse", material.mutable_diffuse()},   {"ambient", material.mutable_ambient()},
                {"specular", material.mutable_specular()}, {"emissive", material.mutable_emissive()}};
            if (colors.count(keyword))
                ReadColor(line, *colors.at(keyword));
            else if (keyword == "power")
                material.set_power(ToFloat(Arguments(line, 1)[0]));
            else if (keyword == "twoSided")
                material.set_twosided(ToInteger(Arguments(line, 1)[0]) != 0);
            else if (keyword == "alphaRef")
                material.set_alpharef(ToInt32(Arguments(line, 1)[0]));
            else if (keyword == "metadata")
                material.set_metadata(line.rest);
            else
                return false;
            return true;
        };
    }

    static std::function<bool(const TLine&)> MapHandler(ScenePack::TextureMap& map)
    {
        return [&map](const TLine& line) {
            const std::string& keyword = line.tokens[0];
            if (keyword == "address")
            {
                map.set_addressmodes(ToInt32(Arguments(line, 1)[0]));
            }
            else if (keyword == "size")
            {
                const auto values = Arguments(line, 2);
                map.set_width(ToInt32(values[0]));
                map.set_height(ToInt32(values[1]));
            }
            else if (keyword == "texture")
            {
                for (const std::string& name : AtLeastOneArgument(line))
                    map.add_texture(name);
            }
            else if (keyword == "metadata")
            {
                map.set_metadata(line.rest);
            }
            else
            {
                return false;
            }
            return true;
        };
    }

    static std::function<bool(const TLine&)> CameraHandler(ScenePack::Camera& camera)
    {
        return [&camera](const TLine& line) {
            // The projection may carry any number of values, none included.
            if (line.tokens[0] != "projection")
                return false;
            ReadMatrix(std::vector<std::string>(line.tokens.begin() + 1, line.tokens.end()), *camera.mutable_projectionmatrix());
            return true;
        };
    }

    static std::function<bool(const TLine&)> LightHandler(ScenePack::Light& light)
    {
        return [&light](const TLine& line) {
            const std::string& keyword = line.tokens[0];
            const std::map<std::string, ScenePack::Color*> colors = {
                {"diffuse", light.mutable_diffuse()}, {"specular", light.mutable_specular()}, {"ambient", light.mutable_ambient()}};
            // Maps each keyword that takes one float to its setter.
            const std::map<std::string, std::function<void(float)>> values = {
                {"range", [&light](float v) { light.set_range(v); }},
                {"falloff", [&light](float v) { light.set_falloff(v); }},
                {"theta", [&light](float v) { light.set_theta(v); }},
                {"phi", [&light](float v) { light.set_phi(v); }},
            };
            if (colors.count(keyword))
            {
                ReadColor(line, *colors.at(keyword));
            }
            else if (values.count(keyword))
            {
                values.at(keyword)(ToFloat(Arguments(line, 1)[0]));
            }
            else if (keyword == "atten")
            {
                // Constant, linear and quadratic attenuation, in that order.
                const auto atten = Arguments(line, 3);
                light.set_attenconst(ToFloat(atten[0]));
                light.set_attenlinear(ToFloat(atten[1]));
                light.set_attenquad(ToFloat(atten[2]));
            }
            else if (keyword == "exclude")
            {
                for (const std::string& name : AtLeastOneArgument(line))
                    light.add_excludedobject(name);
            }
            else
            {
                return false;
            }
            return true;
        };
    }

    std::string m_strPath;
    std::string m_strFolder;
    // Filled in place by the block handlers through pointers into its scene, then moved out by
    // Read.
    TSceneDescription m_Description;
    // Open blocks, outermost first; ReadLine walks the stack backwards.
    std::vector<TBlock> m_Blocks;
};
}  // namespace

// Uses a fresh reader for each call. Throws CDescriptionError when the file cannot be opened or at
// the first line that fails.
TSceneDescription ReadSceneDescription(const std::string& path)
{
    return CDescriptionReader(path).Read();
}
