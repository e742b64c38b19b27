/*
 * Keeps a list of registered CObjectInformation objects and lets a mouse pick step through the
 * ones under a point. The picked object is highlighted, its visibility and its descendants' can be
 * toggled, and a description of it is written as lines to CDebugInfo. Objects add themselves
 * through GetObjectInformationRegistry, which goes to GetInstance, and remove themselves through
 * the Peek variant, which only finds an existing panel. Removal shifts the selected index and
 * drops the highlight, so nothing points at an object that is gone. Highlighting sets
 * kHighlightFlags on the new object after clearing them from the previous one.
 */
#include "Engine/Overlay/ObjectInformationPanel.h"

#include "Engine/Overlay/DebugInfo.h"
#include "Engine/Utils/Log.h"

#include <d3d9.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
// Loaded by the constructor and again by ReloadFont for the panel's text.
const char kFontFile[] = "NewFont.fnt";

// The letters of the texture map slots, in slot order.
const char* const kMapLetters[CObjectInformation::kMapSlotCount] = {"D", "D", "D", "B",  "E", "A",
                                                                    "L", "Da", "Ea", "P", "S"};

struct SPositionName
{
    // A complete position field, compared for equality after masking, never as a single bit.
    DWORD bits;
    const char* name;
};
// Each name ends in a space so the parts join into one line.
const SPositionName kPositionNames[] = {
    {D3DFVF_XYZ, "POSITION "},       {D3DFVF_XYZRHW, "POSITION_RHW "}, {D3DFVF_XYZB1, "POSITION_B1 "},
    {D3DFVF_XYZB2, "POSITION_B2 "},  {D3DFVF_XYZB3, "POSITION_B3 "},   {D3DFVF_XYZB4, "POSITION_B4 "},
    {D3DFVF_XYZB5, "POSITION_B5 "},  {D3DFVF_XYZW, "POSITION_W "},
};

struct SFlagName
{
    DWORD bit;
    const char* name;
};
// Tested bit by bit, so each flag present adds its name.
const SFlagName kVertexElementNames[] = {
    {D3DFVF_NORMAL, "NORMAL "}, {D3DFVF_DIFFUSE, "COLOR0 "}, {D3DFVF_SPECULAR, "COLOR1 "}};

// Components of a texture coordinate set by its two format bits (D3DFVF_TEXCOORDSIZE*).
const int kTexCoordComponents[4] = {2, 3, 4, 1};

void AddLine(const std::string& line)
{
    // The line is taken as it stands: a percent sign in a name or in the metadata is no format.
    CDebugInfo::GetInstance()->AddInfoLine("%s", line.c_str());
}

// Letters follow slot order. For example, slots 0 and 3 set give "D" + "B" = "DB".
std::string MapLetters(uint32_t filledSlots)
{
    std::string letters;
    for (uint32_t slot = 0; slot < CObjectInformation::kMapSlotCount; ++slot)
        if (filledSlots & (1u << slot))
            letters += kMapLetters[slot];
    return letters;
}
}  // namespace

IObjectInformationRegistry* GetObjectInformationRegistry()
{
    // Used when an object is constructed, and may create the panel.
    return CObjectInformationPanel::GetInstance();
}

IObjectInformationRegistry* PeekObjectInformationRegistry()
{
    // Used when an object is destroyed. It only looks up a panel that already exists.
    return CObjectInformationPanel::PeekInstance();
}

CObjectInformationPanel::CObjectInformationPanel()
{
    m_Text.SetFont(&m_Font);
    m_Font.LoadFromFile(kFontFile);
}

CObjectInformationPanel::~CObjectInformationPanel() = default;

bool CObjectInformationPanel::ReloadFont()
{
    const bool loaded = m_Font.LoadFromFile(kFontFile);
    // Rebinds the text to the font after the reload, whether or not loading succeeded.
    m_Text.SetFont(&m_Font);
    return loaded;
}

void CObjectInformationPanel::AddObject(CObjectInformation* pObject)
{
    // Duplicates are not checked. A copied object registers under its own address.
    m_Objects.push_back(pObject);
}

void CObjectInformationPanel::RemoveObject(CObjectInformation* pObject)
{
    const auto found = std::find(m_Objects.begin(), m_Objects.end(), pObject);
    if (found == m_Objects.end())
        return;
    // The position is taken before the erase so the selection can follow the shift. For example,
    // with selection 3, removing index 1 leaves 2, and removing index 3 clears it to -1.
    const int32_t index = int32_t(found - m_Objects.begin());
    m_Objects.erase(found);
    // The object is going: its own part is already destroyed, so its flags are left alone.
    if (m_pHighlighted == pObject)
        m_pHighlighted = nullptr;
    if (m_iSelectedIndex == index)
        m_iSelectedIndex = -1;
    else if (m_iSelectedIndex > index)
        --m_iSelectedIndex;
}

void CObjectInformationPanel::SetCamera(CCamera* pCamera)
{
    // A null camera is ignored and the earlier one kept, so the distance line still uses it.
    if (pCamera)
        m_pCamera = pCamera;
}

void CObjectInformationPanel::SetHighlight(CObjectInformation* pObject, bool on)
{
    if (!pObject)
        return;
    const uint32_t flags = pObject->GetDebugDisplayFlags();
    // Only the kHighlightFlags bits change, and the object's other flag bits stay as they were.
    pObject->SetDebugDisplayFlags(on ? flags | kHighlightFlags : flags & ~kHighlightFlags);
}

void CObjectInformationPanel::SetHighlightedObject(CObjectInformation* pObject)
{
    // The old object is cleared before the new one is set. Passing the current object clears its
    // flags and sets them again.
    SetHighlight(m_pHighlighted, false);
    m_pHighlighted = pObject;
    SetHighlight(m_pHighlighted, true);
}

void CObjectInformationPanel::OnMouseAction(int32_t action, int32_t x, int32_t y)
{
    // Any other action value does nothing.
    if (action == kPick)
        Pick(x, y);
    else if (action == kToggleVisibility)
        ToggleVisibility();
}

void CObjectInformationPanel::Pick(int32_t x, int32_t y)
{
    // A pick at a new point drops the selection, so the cycle restarts at the nearest hit.
    if (x != m_iLastPickX || y != m_iLastPickY)
        m_iSelectedIndex = -1;

    // By distance; an equal distance goes after the ones already there.
    std::multimap<float, int32_t> hits;
    for (size_t i = 0; i < m_Objects.size(); ++i)
    {
        float distance = 0.0f;
        // Disabled objects are skipped, and so are hits at zero or negative distance.
        if (m_Objects[i]->IsEnabled() && m_Objects[i]->HitTest(x, y, distance) && distance > 0.0f)
            hits.emplace(distance, int32_t(i));
    }
    if (hits.empty())
        return;

    auto chosen = hits.begin();
    const auto selected = std::find_if(hits.begin(), hits.end(),
                                       [this](const auto& hit) { return hit.second == m_iSelectedIndex; });
    // If the current selection is a hit and not the farthest one, the next farther hit is chosen;
    // otherwise the nearest. For example, hits B 2, A 5 and C 9 are picked as B, A, C, then B
    // again.
    if (selected != hits.end() && std::next(selected) != hits.end())
        chosen = std::next(selected);

    m_iSelectedIndex = chosen->second;
    CObjectInformation* const item = m_Objects[size_t(m_iSelectedIndex)];
    if (item == m_pHighlighted)
    {
        // A second pick of a lone object lets go of it; the pick point stays.
        SetHighlightedObject(nullptr);
        return;
    }
    SetHighlightedObject(item);
    // The point is recorded only when a new object becomes highlighted.
    m_iLastPickX = x;
    m_iLastPickY = y;
}

void CObjectInformationPanel::ToggleVisibility()
{
    if (m_pHighlighted)
        m_pHighlighted->SetVisible(!m_pHighlighted->IsVisible(), true);
}

std::string CObjectInformationPanel::FormatColor(const float* color)
{
    // Four components at two decimals, so 0.1 0.2 0.3 1 prints as "0.10 0.20 0.30 1.00".
    return FormatTemp("%.2f %.2f %.2f %.2f", color[0], color[1], color[2], color[3]);
}

std::string CObjectInformationPanel::FormatVertexFormat(const CObjectInformation::SMeshInformation& mesh)
{
    const DWORD fvf = mesh.fvf;
    std::string text = "S: ";
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    for (const SPositionName& entry : kPositionNames)
        if (entry.bits == position)
            text += entry.name;
    for (const SFlagName& entry : kVertexElementNames)
        if (fvf & entry.bit)
            text += entry.name;
    // The set count comes from the TEXCOUNT field, and each set's size comes from two bits
    // starting at bit 16. For example, 0x112 gives POSITION, then NORMAL, then one set with size
    // bits 0, written TEXCOORD0(2).
    const int setCount = int((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    for (int set = 0; set < setCount; ++set)
        text += FormatTemp("TEXCOORD%i(%i) ", set, kTexCoordComponents[(fvf >> (16 + 2 * set)) & 3]);
    // The further streams the mesh binds beside its FVF stream.
    if (mesh.material && mesh.material->needsTangentStream)
        text += " S: TANGENT BINORMAL ";
    if (mesh.skinned)
        text += " S: TEXCOORD0(3) BLENDINDICES ";
    return text;
}

void CObjectInformationPanel::PrintMesh(uint32_t index, const CObjectInformation::SMeshInformation& mesh)
{
    // Without a material, this header is written once here and then again with "]" as the closing
    // line.
    std::string line = FormatTemp("Mesh %u: [faces: %u   vertices: %u", index, mesh.faceCount, mesh.vertexCount);
    const auto& material = mesh.material;
    if (material)
    {
        // With a material, the header carries the name and map letters and is written at once. The
        // variable is then reused for the effect line.
        line += "   material: " + material->name + "   maps: " + MapLetters(material->filledMapSlots);
        AddLine(line);
        line = "   effect: " + material->effectName;
    }
    AddLine(line);
    // The format line carries a newline of its own at the end.
    AddLine("   format: " + FormatVertexFormat(mesh) + "\n");
    if (material)
    {
        AddLine("   material props: (D " + FormatColor(material->diffuse) + ", A " + FormatColor(material->ambient) +
                ", S " + FormatColor(material->specular) + ")");
        // After this clear, the closing "]" stands alone unless metadata is added.
        line.clear();
        if (material->metadata && !material->metadata->is_null())
            line = "   metadata: " + material->metadata->dump();
    }
    AddLine(line + "]");
}

void CObjectInformationPanel::PrintObjectInformation()
{
    // With no object highlighted, no line is written and the text is not cleared.
    if (!m_pHighlighted)
        return;
    m_Text.Clear();
    CObjectInformation& object = *m_pHighlighted;
    const float* const position = object.GetWorldPosition();
    AddLine("Object: " + object.GetName());
    AddLine(FormatTemp("Position: %f, %f, %f", position[0], position[1], position[2]));
    AddLine(FormatTemp("Animation time: %f", object.GetAnimationTime()));
    if (m_pCamera)
    {
        const float* const camera = m_pCamera->GetWorldPosition();
        const float dx = position[0] - camera[0], dy = position[1] - camera[1], dz = position[2] - camera[2];
        // Straight-line distance. For example, (1,2,3) against a camera at (1,2,13) gives 10.
        AddLine(FormatTemp("Distance from camera: %f", std::sqrt(dx * dx + dy * dy + dz * dz)));
    }
    if (const std::string* parent = object.GetParentName())
        AddLine("Parent: " + *parent);
    AddLine(std::string("Visible: ") + (object.IsVisible() ? "true" : "false"));
    for (uint32_t i = 0; i < object.GetMeshCount(); ++i)
        PrintMesh(i, object.GetMeshInformation(i));
}
