// The object information panel: the process-wide list of every object that can describe itself
// (CObjectInformation), with four services on it: picking the object under a screen point (repeated
// picks at one point step through the objects hit there, nearest first, and wrap around),
// highlighting the picked object by switching its debug drawings on, toggling the visibility of
// the highlighted object and its geometry descendants, and describing the highlighted object as
// information lines of the debug overlay.
//   CObjectInformationPanel::GetInstance()->OnMouseAction(CObjectInformationPanel::kPick, x, y);
//   CObjectInformationPanel::GetInstance()->PrintObjectInformation();
#pragma once

#include "Engine/Overlay/BinaryFont.h"
#include "Engine/Overlay/CachedText.h"
#include "Engine/Overlay/ObjectInformation.h"
#include "Engine/Overlay/ObjectInformationRegistry.h"
#include "Engine/Utils/Singleton.h"

#include <cstdint>
#include <string>
#include <vector>

class CObjectInformationPanel final : public IObjectInformationRegistry, public singleton<CObjectInformationPanel>
{
public:
    // The camera the panel measures distances from.
    class CCamera
    {
    public:
        // Three floats x, y, z in world units.
        virtual const float* GetWorldPosition() const = 0;

    protected:
        ~CCamera() = default;
    };

    enum EMouseAction : int32_t
    {
        kPick = 0,
        kToggleVisibility = 1
    };

    // The debug drawings a highlight switches on.
    static constexpr uint32_t kHighlightFlags = 0x3F;

    // Loads "NewFont.fnt" from the working folder; without it the font stays empty, unreported.
    CObjectInformationPanel();
    ~CObjectInformationPanel();
    CObjectInformationPanel(const CObjectInformationPanel&) = delete;
    CObjectInformationPanel& operator=(const CObjectInformationPanel&) = delete;

    bool ReloadFont();

    void AddObject(CObjectInformation* pObject) override;
    // Also lets go of the object when it is the highlighted or the selected one.
    void RemoveObject(CObjectInformation* pObject) override;
    const std::vector<CObjectInformation*>& GetObjects() const { return m_Objects; }

    // Not owned; null is ignored.
    void SetCamera(CCamera* pCamera);
    CObjectInformation* GetHighlightedObject() const { return m_pHighlighted; }
    // Clears the highlight of the previous object and sets that of the new one (null for none).
    void SetHighlightedObject(CObjectInformation* pObject);
    int32_t GetSelectedIndex() const { return m_iSelectedIndex; }

    // kPick picks at (x, y); kToggleVisibility hides or shows the highlighted object; any other
    // action does nothing.
    void OnMouseAction(int32_t action, int32_t x, int32_t y);
    // The highlighted object as information lines of the debug overlay; nothing without one.
    void PrintObjectInformation();

    // "r g b a" with two decimals each.
    static std::string FormatColor(const float* color);
    // The vertex streams of the mesh: its FVF, then the tangent and bone streams it binds.
    static std::string FormatVertexFormat(const CObjectInformation::SMeshInformation& mesh);

private:
    void Pick(int32_t x, int32_t y);
    void ToggleVisibility();
    void PrintMesh(uint32_t index, const CObjectInformation::SMeshInformation& mesh);
    static void SetHighlight(CObjectInformation* pObject, bool on);

    CBinaryFont m_Font;
    CachedText m_Text;
    CCamera* m_pCamera = nullptr;
    std::vector<CObjectInformation*> m_Objects;
    int32_t m_iSelectedIndex = -1;
    int32_t m_iLastPickX = 0;
    int32_t m_iLastPickY = 0;
    CObjectInformation* m_pHighlighted = nullptr;
};
