/*
 * Turns the words of an effect description into Direct3D 9 numbers: state names into state
 * numbers, and each state's literal into the DWORD the device takes. Each value table and each
 * state table is a function-local static, built on its first call and shared afterwards. A state
 * table maps names to states through one CKeywordTable, and maps each state to the row that says
 * how its literal is read, so a lookup and a parse must use the same table. A failure never
 * throws: it returns 0 and appends text to the caller's expectation, so a caller knows it
 * succeeded only when the expectation stays empty.
 */
#include "EffectKeywords.h"

#include <d3d9.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// How the literal of a state is written.
enum class EValueForm
{
    Keyword,            // a name of the state's value table
    Integer,            // "%i", then "0x%x"
    Float,              // "%f", kept as its bit pattern
    Boolean,            // TRUE or FALSE, any case
    IntegerOrKeyword,   // a number, else a name of the value table
};

// One row of a state table: the name a description uses, the Direct3D state it sets, and how that
// state's literal is read.
struct SStateKeyword
{
    const char* pName;
    DWORD uState;
    EValueForm eForm;
    // The value table of a keyword form; null for the others.
    const CKeywordTable& (*pValues)();
};

// Texts appended when a literal does not read. The integer-or-keyword one ends in "or " because
// the value table's names are appended after it.
const char kIntegerExpected[] = "dec or hex number";
const char kFloatExpected[] = "float number";
const char kBooleanExpected[] = "TRUE or FALSE";
const char kIntegerOrKeywordExpected[] = "Dec or Hex number or ";

// The states of one kind (texture stage, sampler or render state) with the form of their values.
class CStateTable
{
public:
    // Both maps are filled from the same rows: names to states for the lookup, and states to rows
    // for the parse. emplace keeps the first row on a repeated name or state, so a later duplicate
    // is ignored.
    CStateTable(std::initializer_list<SStateKeyword> states) : m_Names(NamesOf(states))
    {
        for (const SStateKeyword& state : states)
            m_States.emplace(state.uState, state);
    }

    // The name is upper-cased and matched whole. A miss returns 0 and appends every state name of
    // this table.
    DWORD LookupState(const std::string& text, std::string& expectation) const { return m_Names.Find(text, expectation); }

    // State numbers mean something only within one table, so the state must come from this table's
    // LookupState. A literal 0 and a failed read both return 0; only the expectation tells them
    // apart.
    DWORD ParseValue(DWORD state, const std::string& text, std::string& expectation) const
    {
        const auto found = m_States.find(state);
        // A state this table has no row for gets the list of this table's state names as its
        // expectation.
        if (found == m_States.end())
        {
            expectation += m_Names.GetNames();
            return 0;
        }
        const SStateKeyword& keyword = found->second;
        DWORD value = 0;
        switch (keyword.eForm)
        {
        case EValueForm::Keyword:
            return keyword.pValues().Find(text, expectation);
        // value stays 0 when the text does not read, because ReadIntegerLiteral writes it only on
        // success.
        case EValueForm::Integer:
            if (!ReadIntegerLiteral(text, value))
                expectation += kIntegerExpected;
            return value;
        // The float comes back as its bit pattern: "1.0" gives 0x3F800000.
        case EValueForm::Float:
            if (!ReadFloatLiteral(text, value))
                expectation += kFloatExpected;
            return value;
        // Only a whole TRUE or FALSE, in any case, reads. Texts such as "1" or "yes" append the
        // expectation and give 0.
        case EValueForm::Boolean:
            if (EqualsIgnoringCase(text, "TRUE"))
                return 1;
            if (!EqualsIgnoringCase(text, "FALSE"))
                expectation += kBooleanExpected;
            return 0;
        // A number is tried first, so "2" gives 2 for TEXCOORDINDEX while "CameraSpaceNormal"
        // falls through to the value table. ReadIntegerLiteral ignores trailing characters, so a
        // text that begins with a number that fits a long long never reaches the keyword lookup.
        case EValueForm::IntegerOrKeyword:
            if (ReadIntegerLiteral(text, value))
                return value;
            // The keyword lookup gets a throwaway expectation. A miss then appends one combined
            // text, "Dec or Hex number or " followed by the value names, instead of the bare
            // names.
            std::string unused;
            value = keyword.pValues().Find(text, unused);
            if (!unused.empty())
                expectation += kIntegerOrKeywordExpected + keyword.pValues().GetNames();
            return value;
        }
        // Reached only when eForm holds a value that none of the cases name.
        return 0;
    }

private:
    // Keyed by name, so the CKeywordTable built from it can upper-case lookups and list the names
    // in ascending order.
    static std::map<std::string, DWORD> NamesOf(std::initializer_list<SStateKeyword> states)
    {
        std::map<std::string, DWORD> names;
        for (const SStateKeyword& state : states)
            names.emplace(state.pName, state.uState);
        return names;
    }

    // m_Names serves lookups by name; m_States serves ParseValue and is keyed by the state number.
    CKeywordTable m_Names;
    std::map<DWORD, SStateKeyword> m_States;
};

// Value tables ---------------------------------------------------------------------------------

const CKeywordTable& TextureOps()
{
    // Names are stored as written and only the searched text is upper-cased, so a name must be in
    // upper case to be found; every name in these tables is.
    static const CKeywordTable table{
        {"ADD", D3DTOP_ADD},
        {"ADDSIGNED", D3DTOP_ADDSIGNED},
        {"ADDSIGNED2X", D3DTOP_ADDSIGNED2X},
        {"ADDSMOOTH", D3DTOP_ADDSMOOTH},
        {"BLENDCURRENTALPHA", D3DTOP_BLENDCURRENTALPHA},
        {"BLENDDIFFUSEALPHA", D3DTOP_BLENDDIFFUSEALPHA},
        {"BLENDFACTORALPHA", D3DTOP_BLENDFACTORALPHA},
        {"BLENDTEXTUREALPHA", D3DTOP_BLENDTEXTUREALPHA},
        {"BLENDTEXTUREALPHAPM", D3DTOP_BLENDTEXTUREALPHAPM},
        {"BUMPENVMAP", D3DTOP_BUMPENVMAP},
        {"BUMPENVMAPLUMINANCE", D3DTOP_BUMPENVMAPLUMINANCE},
        {"DISABLE", D3DTOP_DISABLE},
        {"DOTPRODUCT3", D3DTOP_DOTPRODUCT3},
        {"LERP", D3DTOP_LERP},
        {"MODULATE", D3DTOP_MODULATE},
        {"MODULATE2X", D3DTOP_MODULATE2X},
        {"MODULATE4X", D3DTOP_MODULATE4X},
        {"MODULATEALPHAADDCOLOR", D3DTOP_MODULATEALPHA_ADDCOLOR},
        {"MODULATECOLORADDALPHA", D3DTOP_MODULATECOLOR_ADDALPHA},
        {"MODULATEINVALPHAADDCOLOR", D3DTOP_MODULATEINVALPHA_ADDCOLOR},
        {"MODULATEINVCOLORADDALPHA", D3DTOP_MODULATEINVCOLOR_ADDALPHA},
        {"MULTIPLYADD", D3DTOP_MULTIPLYADD},
        {"PREMODULATE", D3DTOP_PREMODULATE},
        {"SELECTARG1", D3DTOP_SELECTARG1},
        {"SELECTARG2", D3DTOP_SELECTARG2},
        {"SUBTRACT", D3DTOP_SUBTRACT},
    };
    return table;
}

const CKeywordTable& TextureArguments()
{
    static const CKeywordTable table{
        {"CURRENT", D3DTA_CURRENT}, {"DIFFUSE", D3DTA_DIFFUSE}, {"SELECTMASK", D3DTA_SELECTMASK},
        {"SPECULAR", D3DTA_SPECULAR}, {"TEMP", D3DTA_TEMP},       {"TEXTURE", D3DTA_TEXTURE},
        {"TFACTOR", D3DTA_TFACTOR},
    };
    return table;
}

const CKeywordTable& TexCoordIndexFlags()
{
    static const CKeywordTable table{
        {"CAMERASPACENORMAL", D3DTSS_TCI_CAMERASPACENORMAL},
        {"CAMERASPACEPOSITION", D3DTSS_TCI_CAMERASPACEPOSITION},
        {"CAMERASPACEREFLECTIONVECTOR", D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR},
    };
    return table;
}

const CKeywordTable& TextureTransformFlags()
{
    // A combined flag is a name of its own. "count2|projected" upper-cases to a listed name, but
    // "PROJECTED|COUNT2", or spaces around the bar, match nothing.
    static const CKeywordTable table{
        {"COUNT1", D3DTTFF_COUNT1},
        {"COUNT1|PROJECTED", D3DTTFF_COUNT1 | D3DTTFF_PROJECTED},
        {"COUNT2", D3DTTFF_COUNT2},
        {"COUNT2|PROJECTED", D3DTTFF_COUNT2 | D3DTTFF_PROJECTED},
        {"COUNT3", D3DTTFF_COUNT3},
        {"COUNT3|PROJECTED", D3DTTFF_COUNT3 | D3DTTFF_PROJECTED},
        {"COUNT4", D3DTTFF_COUNT4},
        {"COUNT4|PROJECTED", D3DTTFF_COUNT4 | D3DTTFF_PROJECTED},
        {"DISABLE", D3DTTFF_DISABLE},
        {"PROJECTED", D3DTTFF_PROJECTED},
    };
    return table;
}

const CKeywordTable& TextureAddresses()
{
    static const CKeywordTable table{
        {"BORDER", D3DTADDRESS_BORDER}, {"CLAMP", D3DTADDRESS_CLAMP}, {"MIRROR", D3DTADDRESS_MIRROR},
        {"MIRRORONCE", D3DTADDRESS_MIRRORONCE}, {"WRAP", D3DTADDRESS_WRAP},
    };
    return table;
}

const CKeywordTable& TextureFilters()
{
    static const CKeywordTable table{
        {"ANISOTROPIC", D3DTEXF_ANISOTROPIC}, {"LINEAR", D3DTEXF_LINEAR}, {"NONE", D3DTEXF_NONE}, {"POINT", D3DTEXF_POINT},
    };
    return table;
}

const CKeywordTable& ZBufferTypes()
{
    // TRUE and FALSE are plain keywords here, so ZENABLE reads them through Find in any case and
    // also accepts USEW, which the Boolean form would refuse.
    static const CKeywordTable table{{"FALSE", D3DZB_FALSE}, {"TRUE", D3DZB_TRUE}, {"USEW", D3DZB_USEW}};
    return table;
}

const CKeywordTable& FillModes()
{
    static const CKeywordTable table{{"POINT", D3DFILL_POINT}, {"SOLID", D3DFILL_SOLID}, {"WIREFRAME", D3DFILL_WIREFRAME}};
    return table;
}

const CKeywordTable& ShadeModes()
{
    static const CKeywordTable table{{"FLAT", D3DSHADE_FLAT}, {"GOURAUD", D3DSHADE_GOURAUD}, {"PHONG", D3DSHADE_PHONG}};
    return table;
}

const CKeywordTable& Blends()
{
    static const CKeywordTable table{
        {"BOTHINVSRCALPHA", D3DBLEND_BOTHINVSRCALPHA},
        {"BOTHSRCALPHA", D3DBLEND_BOTHSRCALPHA},
        {"DESTALPHA", D3DBLEND_DESTALPHA},
        {"DESTCOLOR", D3DBLEND_DESTCOLOR},
        {"INVDESTALPHA", D3DBLEND_INVDESTALPHA},
        {"INVDESTCOLOR", D3DBLEND_INVDESTCOLOR},
        {"INVSRCALPHA", D3DBLEND_INVSRCALPHA},
        {"INVSRCCOLOR", D3DBLEND_INVSRCCOLOR},
        {"ONE", D3DBLEND_ONE},
        {"SRCALPHA", D3DBLEND_SRCALPHA},
        {"SRCALPHASAT", D3DBLEND_SRCALPHASAT},
        {"SRCCOLOR", D3DBLEND_SRCCOLOR},
        {"ZERO", D3DBLEND_ZERO},
    };
    return table;
}

const CKeywordTable& CullModes()
{
    static const CKeywordTable table{{"CCW", D3DCULL_CCW}, {"CW", D3DCULL_CW}, {"NONE", D3DCULL_NONE}};
    return table;
}

const CKeywordTable& CompareFunctions()
{
    static const CKeywordTable table{
        {"ALWAYS", D3DCMP_ALWAYS}, {"EQUAL", D3DCMP_EQUAL}, {"GREATER", D3DCMP_GREATER},
        {"GREATEREQUAL", D3DCMP_GREATEREQUAL}, {"LESS", D3DCMP_LESS}, {"LESSEQUAL", D3DCMP_LESSEQUAL},
        {"NEVER", D3DCMP_NEVER}, {"NOTEQUAL", D3DCMP_NOTEQUAL},
    };
    return table;
}

const CKeywordTable& FogModes()
{
    static const CKeywordTable table{{"EXP", D3DFOG_EXP}, {"EXP2", D3DFOG_EXP2}, {"LINEAR", D3DFOG_LINEAR}, {"NONE", D3DFOG_NONE}};
    return table;
}

const CKeywordTable& StencilOps()
{
    static const CKeywordTable table{
        {"DECR", D3DSTENCILOP_DECR}, {"DECRSAT", D3DSTENCILOP_DECRSAT}, {"INCR", D3DSTENCILOP_INCR},
        {"INCRSAT", D3DSTENCILOP_INCRSAT}, {"INVERT", D3DSTENCILOP_INVERT}, {"KEEP", D3DSTENCILOP_KEEP},
        {"REPLACE", D3DSTENCILOP_REPLACE}, {"ZERO", D3DSTENCILOP_ZERO},
    };
    return table;
}

const CKeywordTable& MaterialColorSources()
{
    static const CKeywordTable table{{"COLOR1", D3DMCS_COLOR1}, {"COLOR2", D3DMCS_COLOR2}, {"MATERIAL", D3DMCS_MATERIAL}};
    return table;
}

const CKeywordTable& VertexBlends()
{
    static const CKeywordTable table{
        {"0WEIGHTS", D3DVBF_0WEIGHTS}, {"1WEIGHTS", D3DVBF_1WEIGHTS}, {"2WEIGHTS", D3DVBF_2WEIGHTS},
        {"3WEIGHTS", D3DVBF_3WEIGHTS}, {"DISABLE", D3DVBF_DISABLE},   {"TWEENING", D3DVBF_TWEENING},
    };
    return table;
}

const CKeywordTable& PatchEdgeStyles()
{
    static const CKeywordTable table{{"CONTINUOUS", D3DPATCHEDGE_CONTINUOUS}, {"DISCRETE", D3DPATCHEDGE_DISCRETE}};
    return table;
}

const CKeywordTable& DebugMonitorTokens()
{
    static const CKeywordTable table{{"DISABLE", D3DDMT_DISABLE}, {"ENABLE", D3DDMT_ENABLE}};
    return table;
}

const CKeywordTable& BlendOps()
{
    static const CKeywordTable table{
        {"ADD", D3DBLENDOP_ADD}, {"MAX", D3DBLENDOP_MAX}, {"MIN", D3DBLENDOP_MIN},
        {"REVSUBTRACT", D3DBLENDOP_REVSUBTRACT}, {"SUBTRACT", D3DBLENDOP_SUBTRACT},
    };
    return table;
}

// State tables ---------------------------------------------------------------------------------

constexpr EValueForm K = EValueForm::Keyword;
// One-letter aliases keep the rows below short; IntegerOrKeyword is used once and is written out
// in full.
constexpr EValueForm I = EValueForm::Integer;
constexpr EValueForm F = EValueForm::Float;
constexpr EValueForm B = EValueForm::Boolean;

// Rows read through a value table (the Keyword ones, and TEXCOORDINDEX as IntegerOrKeyword) carry
// that table. The others carry null, which ParseValue never calls for their forms.
const CStateTable& TextureStageStates()
{
    static const CStateTable table{
        {"ALPHAARG0", D3DTSS_ALPHAARG0, K, &TextureArguments},
        {"ALPHAARG1", D3DTSS_ALPHAARG1, K, &TextureArguments},
        {"ALPHAARG2", D3DTSS_ALPHAARG2, K, &TextureArguments},
        {"ALPHAOP", D3DTSS_ALPHAOP, K, &TextureOps},
        {"BUMPENVLOFFSET", D3DTSS_BUMPENVLOFFSET, F, nullptr},
        {"BUMPENVLSCALE", D3DTSS_BUMPENVLSCALE, F, nullptr},
        {"BUMPENVMAT00", D3DTSS_BUMPENVMAT00, F, nullptr},
        {"BUMPENVMAT01", D3DTSS_BUMPENVMAT01, F, nullptr},
        {"BUMPENVMAT10", D3DTSS_BUMPENVMAT10, F, nullptr},
        {"BUMPENVMAT11", D3DTSS_BUMPENVMAT11, F, nullptr},
        {"COLORARG0", D3DTSS_COLORARG0, K, &TextureArguments},
        {"COLORARG1", D3DTSS_COLORARG1, K, &TextureArguments},
        {"COLORARG2", D3DTSS_COLORARG2, K, &TextureArguments},
        {"COLOROP", D3DTSS_COLOROP, K, &TextureOps},
        {"RESULTARG", D3DTSS_RESULTARG, K, &TextureArguments},
        {"TEXCOORDINDEX", D3DTSS_TEXCOORDINDEX, EValueForm::IntegerOrKeyword, &TexCoordIndexFlags},
        {"TEXTURETRANSFORMFLAGS", D3DTSS_TEXTURETRANSFORMFLAGS, K, &TextureTransformFlags},
    };
    return table;
}

// BORDERCOLOR takes an integer, so a colour such as 0xFF000000 must come through
// ReadIntegerLiteral whole.
const CStateTable& SamplerStates()
{
    static const CStateTable table{
        {"ADDRESSU", D3DSAMP_ADDRESSU, K, &TextureAddresses},
        {"ADDRESSV", D3DSAMP_ADDRESSV, K, &TextureAddresses},
        {"ADDRESSW", D3DSAMP_ADDRESSW, K, &TextureAddresses},
        {"BORDERCOLOR", D3DSAMP_BORDERCOLOR, I, nullptr},
        {"MAGFILTER", D3DSAMP_MAGFILTER, K, &TextureFilters},
        {"MAXANISOTROPY", D3DSAMP_MAXANISOTROPY, I, nullptr},
        {"MAXMIPLEVEL", D3DSAMP_MAXMIPLEVEL, I, nullptr},
        {"MINFILTER", D3DSAMP_MINFILTER, K, &TextureFilters},
        {"MIPFILTER", D3DSAMP_MIPFILTER, K, &TextureFilters},
        {"MIPMAPLODBIAS", D3DSAMP_MIPMAPLODBIAS, F, nullptr},
    };
    return table;
}

const CStateTable& RenderStates()
{
    // A name ending in ENABLE is not always Boolean: CLIPPLANEENABLE and COLORWRITEENABLE take
    // integers, and ZENABLE takes a keyword.
    static const CStateTable table{
        {"ALPHABLENDENABLE", D3DRS_ALPHABLENDENABLE, B, nullptr},
        {"ALPHAFUNC", D3DRS_ALPHAFUNC, K, &CompareFunctions},
        {"ALPHAREF", D3DRS_ALPHAREF, I, nullptr},
        {"ALPHATESTENABLE", D3DRS_ALPHATESTENABLE, B, nullptr},
        {"AMBIENT", D3DRS_AMBIENT, I, nullptr},
        {"AMBIENTMATERIALSOURCE", D3DRS_AMBIENTMATERIALSOURCE, K, &MaterialColorSources},
        {"BLENDOP", D3DRS_BLENDOP, K, &BlendOps},
        {"CLIPPING", D3DRS_CLIPPING, B, nullptr},
        {"CLIPPLANEENABLE", D3DRS_CLIPPLANEENABLE, I, nullptr},
        {"COLORVERTEX", D3DRS_COLORVERTEX, B, nullptr},
        {"COLORWRITEENABLE", D3DRS_COLORWRITEENABLE, I, nullptr},
        {"CULLMODE", D3DRS_CULLMODE, K, &CullModes},
        {"DEBUGMONITORTOKEN", D3DRS_DEBUGMONITORTOKEN, K, &DebugMonitorTokens},
        {"DEPTHBIAS", D3DRS_DEPTHBIAS, F, nullptr},
        {"DESTBLEND", D3DRS_DESTBLEND, K, &Blends},
        {"DIFFUSEMATERIALSOURCE", D3DRS_DIFFUSEMATERIALSOURCE, K, &MaterialColorSources},
        {"DITHERENABLE", D3DRS_DITHERENABLE, B, nullptr},
        {"EMISSIVEMATERIALSOURCE", D3DRS_EMISSIVEMATERIALSOURCE, K, &MaterialColorSources},
        {"FILLMODE", D3DRS_FILLMODE, K, &FillModes},
        {"FOGCOLOR", D3DRS_FOGCOLOR, I, nullptr},
        {"FOGDENSITY", D3DRS_FOGDENSITY, F, nullptr},
        {"FOGENABLE", D3DRS_FOGENABLE, B, nullptr},
        {"FOGEND", D3DRS_FOGEND, F, nullptr},
        {"FOGSTART", D3DRS_FOGSTART, F, nullptr},
        {"FOGTABLEMODE", D3DRS_FOGTABLEMODE, K, &FogModes},
        {"FOGVERTEXMODE", D3DRS_FOGVERTEXMODE, K, &FogModes},
        {"INDEXEDVERTEXBLENDENABLE", D3DRS_INDEXEDVERTEXBLENDENABLE, B, nullptr},
        {"LASTPIXEL", D3DRS_LASTPIXEL, B, nullptr},
        {"LIGHTING", D3DRS_LIGHTING, B, nullptr},
        {"LOCALVIEWER", D3DRS_LOCALVIEWER, B, nullptr},
        {"MULTISAMPLEANTIALIAS", D3DRS_MULTISAMPLEANTIALIAS, B, nullptr},
        {"MULTISAMPLEMASK", D3DRS_MULTISAMPLEMASK, I, nullptr},
        {"NORMALIZENORMALS", D3DRS_NORMALIZENORMALS, B, nullptr},
        {"PATCHEDGESTYLE", D3DRS_PATCHEDGESTYLE, K, &PatchEdgeStyles},
        {"POINTSCALEA", D3DRS_POINTSCALE_A, F, nullptr},
        {"POINTSCALEB", D3DRS_POINTSCALE_B, F, nullptr},
        {"POINTSCALEC", D3DRS_POINTSCALE_C, F, nullptr},
        {"POINTSCALEENABLE", D3DRS_POINTSCALEENABLE, B, nullptr},
        {"POINTSIZE", D3DRS_POINTSIZE, F, nullptr},
        {"POINTSIZEMAX", D3DRS_POINTSIZE_MAX, F, nullptr},
        {"POINTSIZEMIN", D3DRS_POINTSIZE_MIN, F, nullptr},
        {"POINTSPRITEENABLE", D3DRS_POINTSPRITEENABLE, B, nullptr},
        {"RANGEFOGENABLE", D3DRS_RANGEFOGENABLE, B, nullptr},
        {"SHADEMODE", D3DRS_SHADEMODE, K, &ShadeModes},
        {"SPECULARENABLE", D3DRS_SPECULARENABLE, B, nullptr},
        {"SPECULARMATERIALSOURCE", D3DRS_SPECULARMATERIALSOURCE, K, &MaterialColorSources},
        {"SRCBLEND", D3DRS_SRCBLEND, K, &Blends},
        {"STENCILENABLE", D3DRS_STENCILENABLE, B, nullptr},
        {"STENCILFAIL", D3DRS_STENCILFAIL, K, &StencilOps},
        {"STENCILFUNC", D3DRS_STENCILFUNC, K, &CompareFunctions},
        {"STENCILMASK", D3DRS_STENCILMASK, I, nullptr},
        {"STENCILPASS", D3DRS_STENCILPASS, K, &StencilOps},
        {"STENCILREF", D3DRS_STENCILREF, I, nullptr},
        {"STENCILWRITEMASK", D3DRS_STENCILWRITEMASK, I, nullptr},
        {"STENCILZFAIL", D3DRS_STENCILZFAIL, K, &StencilOps},
        {"TEXTUREFACTOR", D3DRS_TEXTUREFACTOR, I, nullptr},
        {"TWEENFACTOR", D3DRS_TWEENFACTOR, F, nullptr},
        {"VERTEXBLEND", D3DRS_VERTEXBLEND, K, &VertexBlends},
        {"WRAP0", D3DRS_WRAP0, I, nullptr},
        {"WRAP1", D3DRS_WRAP1, I, nullptr},
        {"WRAP2", D3DRS_WRAP2, I, nullptr},
        {"WRAP3", D3DRS_WRAP3, I, nullptr},
        {"WRAP4", D3DRS_WRAP4, I, nullptr},
        {"WRAP5", D3DRS_WRAP5, I, nullptr},
        {"WRAP6", D3DRS_WRAP6, I, nullptr},
        {"WRAP7", D3DRS_WRAP7, I, nullptr},
        {"ZENABLE", D3DRS_ZENABLE, K, &ZBufferTypes},
        {"ZFUNC", D3DRS_ZFUNC, K, &CompareFunctions},
        {"ZWRITEENABLE", D3DRS_ZWRITEENABLE, B, nullptr},
    };
    return table;
}

// Transform states have only names here and no literal forms, so this is a plain CKeywordTable
// with no ParseValue to go with it.
const CKeywordTable& TransformStates()
{
    static const CKeywordTable table{
        {"PROJECTION", D3DTS_PROJECTION}, {"TEXTURE0", D3DTS_TEXTURE0}, {"TEXTURE1", D3DTS_TEXTURE1},
        {"TEXTURE2", D3DTS_TEXTURE2},     {"TEXTURE3", D3DTS_TEXTURE3}, {"TEXTURE4", D3DTS_TEXTURE4},
        {"TEXTURE5", D3DTS_TEXTURE5},     {"TEXTURE6", D3DTS_TEXTURE6}, {"TEXTURE7", D3DTS_TEXTURE7},
        {"VIEW", D3DTS_VIEW},
    };
    return table;
}
}  // namespace

// Goes through a std::map, which sorts the names and keeps a single entry per name before the
// names string is built.
CKeywordTable::CKeywordTable(std::initializer_list<std::pair<const char*, DWORD>> keywords)
    : CKeywordTable(std::map<std::string, DWORD>(keywords.begin(), keywords.end()))
{
}

// Names are joined in map order; CullModes, for example, gives "CCW, CW, NONE". The first name
// gets no leading separator because m_strNames is still empty.
CKeywordTable::CKeywordTable(const std::map<std::string, DWORD>& keywords) : m_Values(keywords)
{
    for (const auto& entry : m_Values)
        m_strNames += (m_strNames.empty() ? "" : ", ") + entry.first;
}

// "ccw" upper-cases to "CCW" and returns D3DCULL_CCW. A miss returns 0 and appends the names, with
// no separator, to whatever the expectation already holds.
DWORD CKeywordTable::Find(const std::string& text, std::string& expectation) const
{
    const auto found = m_Values.find(ToUpperAscii(text));
    if (found != m_Values.end())
        return found->second;
    expectation += m_strNames;
    return 0;
}

// Only a to z change. Every other byte, non-ASCII ones included, is kept, so the result does not
// depend on the locale.
std::string ToUpperAscii(const std::string& text)
{
    std::string upper = text;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b)
{
    // The size test comes first, so strings of different lengths are rejected without copying
    // either one.
    return a.size() == b.size() && ToUpperAscii(a) == ToUpperAscii(b);
}

bool ReadIntegerLiteral(const std::string& text, DWORD& value)
{
    // strtoll with base 0 reads what "%i" reads (sign, 0x for hex, a leading 0 for octal) and keeps
    // colours above 0x7FFFFFFF whole; characters after the number are ignored.
    const char* const start = text.c_str();
    char* end = nullptr;
    // errno is cleared because strtoll sets it only on overflow and never clears it, so a stale
    // value would reject a good number.
    errno = 0;
    const long long number = std::strtoll(start, &end, 0);
    // end == start means no digits were read; ERANGE means the number did not fit a long long. A
    // number that fits is narrowed to DWORD by keeping its low 32 bits: "-1" gives 0xFFFFFFFF, and
    // "0xFF000000" stays 0xFF000000.
    if (end != start && errno == 0)
    {
        value = static_cast<DWORD>(number);
        return true;
    }
    // Tried only when strtoll read nothing or overflowed. sscanf needs the text itself to begin
    // with 0x, with no leading blanks.
    unsigned int hex = 0;
    if (std::sscanf(start, "0x%x", &hex) == 1)
    {
        value = hex;
        return true;
    }
    return false;
}

// As with the integer reader, trailing characters are ignored, "%f" skips leading blanks, and an
// integer text such as "2" reads as 2.0.
bool ReadFloatLiteral(const std::string& text, DWORD& value)
{
    float number = 0.0f;
    if (std::sscanf(text.c_str(), "%f", &number) != 1)
        return false;
    // memcpy copies the float's four bytes into the same-sized DWORD without converting the
    // number.
    std::memcpy(&value, &number, sizeof(value));
    return true;
}

// The lookups and parses below only forward to the static tables, each of which is built on its
// first use.
DWORD LookupTextureStageState(const std::string& text, std::string& expectation)
{
    return TextureStageStates().LookupState(text, expectation);
}

DWORD LookupSamplerState(const std::string& text, std::string& expectation)
{
    return SamplerStates().LookupState(text, expectation);
}

DWORD LookupRenderState(const std::string& text, std::string& expectation)
{
    return RenderStates().LookupState(text, expectation);
}

DWORD LookupTransformState(const std::string& text, std::string& expectation)
{
    return TransformStates().Find(text, expectation);
}

// The state must come from LookupTextureStageState, because the parse looks for it only among
// texture-stage rows.
DWORD ParseTextureStageValue(DWORD state, const std::string& text, std::string& expectation)
{
    return TextureStageStates().ParseValue(state, text, expectation);
}

DWORD ParseSamplerValue(DWORD state, const std::string& text, std::string& expectation)
{
    return SamplerStates().ParseValue(state, text, expectation);
}

DWORD ParseRenderStateValue(DWORD state, const std::string& text, std::string& expectation)
{
    return RenderStates().ParseValue(state, text, expectation);
}
