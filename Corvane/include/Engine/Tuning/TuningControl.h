// The engine's tree of tunable parameters, each a leaf addressed by a dotted path such as
// "Water.Waves.Number". The tree is loaded from the control file, read and bound by program code,
// browsed and edited in the on-screen panel and saved back as text. Main thread only.
#pragma once

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CachedText;

// How a control-file line that fails is logged: always with its line and the column where it stopped
// matching; a file read from disk also with its line number and text.
enum class ControlLineReport
{
    LineAndColumn,
    AlsoNumberAndText,
};

class TuningControl
{
public:
    class CNode;
    class CBranch;
    class CLeaf;
    class CStructLoader;
    class CPathWalker;
    class CVisibleFilter;

    enum ParamType
    {
        kTypeFloat = 0,
        kTypeInt = 1,
        kTypeBool = 2,
    };

    // Description of one parameter: type, bounds, enumeration and panel step.
    struct CParamInfo
    {
        int m_iStepExponent = 0;
        // A float parameter's precision tag; -5 means unset.
        int m_iPrecision = kNoPrecision;
        float m_fMax = 0.0f;
        bool m_bHasMax = false;
        float m_fMin = 0.0f;
        bool m_bHasMin = false;
        std::vector<std::pair<std::string, float>> m_Enumeration;
        int m_iType = kTypeFloat;
        bool m_bVector = false;
        bool m_bHidden = false;

        static constexpr int kNoPrecision = -5;

        void Reset() { *this = CParamInfo(); }
        // Ints never step below 1, bools always step by 1.
        void Normalize();
        // 10 to the step exponent, in single precision.
        float GetStep() const;
    };

    // One value slot of a leaf. Program code keeps pointers to m_fValue.
    class CValue
    {
    public:
        CValue(float value, const CParamInfo* pInfo);

        int FindEnumIndex() const;
        void Clamp();
        void SetValue(float value);
        bool IsTrue() const;
        std::string ToString() const;
        // Parses the typed text as one number and applies it; true when the whole text was one number.
        bool CommitText();

        float m_fReference;
        float m_fValue;
        bool m_bUsed = false;
        const CParamInfo* m_pInfo;
        bool m_bEnumView = false;
        bool m_bEnumAllowed = true;
        std::string m_strTyped;
    };

    class CChangeHandler
    {
    public:
        virtual void OnParameterChanged(const std::string& path, const float& value) = 0;

    protected:
        ~CChangeHandler() = default;
    };

    // What the panel needs to draw itself; filled by the caller each frame (ReadPanelSettings).
    struct CPanelSettings
    {
        float m_ActiveAdd[4] = {};
        float m_Branches[4] = {};
        float m_Leaves[4] = {};
        float m_Values[4] = {};
        float m_Details[4] = {};
        float m_Background[4] = {};
        float m_Filter[4] = {};
        float m_Path[4] = {};
        bool m_bBackground = false;
        float m_fMarginX = 0.0f;
        float m_fMarginY = 0.0f;
        int m_iTabShift = 0;
        float m_fFontScale = 1.0f;
        float m_fPosX = 0.0f;
        float m_fPosY = 0.0f;
        int m_iShownLines = 0;
    };
    using COverlayStyle = CPanelSettings;

    // A path pattern and its replacement (AddPathAlias); defined with the bindings.
    struct CPathAlias;

    using Callback1 = std::function<void(float)>;
    using Callback2 = std::function<void(float, float)>;
    using Callback3 = std::function<void(float, float, float)>;
    using Callback4 = std::function<void(float, float, float, float)>;
    using Callback5 = std::function<void(float, float, float, float, float)>;

    // A binding of N paths sits under each of its paths as key and holds all of them.
    template <class Callback, size_t N>
    struct CBinding
    {
        Callback m_Callback;
        std::string m_Paths[N];
    };

    TuningControl();
    TuningControl(const TuningControl&) = delete;
    TuningControl& operator=(const TuningControl&) = delete;
    virtual ~TuningControl();

    void SetChangeHandler(CChangeHandler* pHandler) { m_pChangeHandler = pHandler; }
    CBranch& GetRoot() { return *m_pRoot; }
    CPathWalker& GetWalker() { return *m_pWalker; }
    CStructLoader& GetLoader() { return *m_pLoader; }
    CVisibleFilter& GetFilter() { return *m_pFilter; }

    // Loading (load mode 0 drops "#" lines, 1 ignores the "#", 2 adds them hidden).
    bool LoadFromResource();
    bool LoadFile(const std::string& path, int mode);
    // Through the main storage; the storage room defines it (Engine/Storage/TuningStorage.h).
    bool LoadFromStorage(const std::string& path, int mode);
    // Parses the lines in order; a line that fails is logged under the name source and skipped. Every
    // loader ends here, so a text gives the same parameters whichever loader read it.
    bool LoadLines(const std::vector<std::string>& lines, int mode, const std::string& source,
                   ControlLineReport report = ControlLineReport::LineAndColumn);
    // A whole control file's text, cut into lines at any of the three line ends.
    bool LoadText(const std::string& text, int mode, const std::string& source);
    bool Load(const std::string& path, int resourceId, int mode);

    // Saving through path + ".tmp" with five numbered backups.
    bool Save(const std::string& path);
    void WriteCursor(FILE* pFile) const;

    // Access by dotted path; a missing parameter is created with 0.0.
    bool HasParameter(const std::string& path);
    float* GetValuePointer(const std::string& path);
    // The value at a path (a vector's first): the one way a part reads its tuning.
    float ReadValue(const std::string& path);
    float* GetValuePointerWithDefault(const std::string& path, float value);
    CValue* GetValueRecordWithDefault(const std::string& path, float value);
    std::vector<float> GetVector(const std::string& path);

    void BindCallback(const std::string& path, const Callback1& callback);
    void BindCallback2(const std::string& path1, const std::string& path2, const Callback2& callback);
    void BindCallback3(const std::string& path1, const std::string& path2, const std::string& path3,
                       const Callback3& callback);
    void BindCallback4(const std::string& path1, const std::string& path2, const std::string& path3,
                       const std::string& path4, const Callback4& callback);
    void BindCallback5(const std::string& path1, const std::string& path2, const std::string& path3,
                       const std::string& path4, const std::string& path5, const Callback5& callback);
    void NotifyChanged(float value, const std::string& path);
    void ApplyBindings(const std::string& path);
    void ApplyAllBindings();
    void AddPathAlias(const std::string& pattern, const std::string& replacement);
    void UnbindMatching(const std::string& pattern);

    // The on-screen panel.
    int OnKeyDown(int key);
    void MoveCursor(int delta);
    void RestoreCursor(const std::vector<std::string>& components, int element);
    void SetAllExpanded(bool expanded);
    CPanelSettings ReadPanelSettings(const std::string& prefix);
    // Queue the panel's texts into the batch; the overlay room defines them.
    void DrawHeader(CachedText& text, const CPanelSettings& settings);
    void Draw(CachedText& text, const CPanelSettings& settings);

    CNode* GetCursorNode() const { return m_pCursorNode; }
    int GetCursorElement() const { return m_iCursorElement; }
    const std::string& GetCursorPath() const { return m_strCursorPath; }
    int GetCursorLine() const { return m_iCursorLine; }
    bool GetDetails() const { return m_bDetails; }
    // What the user has typed into the panel's filter.
    const std::string& GetFilterText() const;

private:
    CLeaf* UseLeaf(const std::string& path, bool vector);
    std::string RewritePath(const std::string& path) const;
    void CallBindings(const std::string& path, float value);
    // Common ending of every loader: the root opens and the cursor returns to the last cursor line.
    void FinishLoading();

    // Panel keys.
    bool IsPanelEnabled();
    void ToggleParameter(const std::string& path, bool notify);
    void TypeFilterChar(int key);
    void OnShiftDelete();
    void OnPlainKey(int key);
    CLeaf* GetCursorLeaf() const;
    CValue* GetCursorValue() const;
    void NotifyCursorLeaf();
    void StepValue(CValue& value, int direction);
    void RestoreCursorFromPath();

    std::unique_ptr<CStructLoader> m_pLoader;
    std::unique_ptr<CPathWalker> m_pWalker;
    std::unique_ptr<CVisibleFilter> m_pFilter;
    // Held through a pointer so that node pointers stay valid whatever happens to the control.
    std::unique_ptr<CBranch> m_pRoot;
    CChangeHandler* m_pChangeHandler = nullptr;
    CNode* m_pCursorNode = nullptr;
    int m_iCursorElement = 0;
    std::string m_strCursorPath;
    int m_iCursorLine = 0;
    bool m_bDetails = true;
    std::multimap<std::string, Callback1> m_Bindings1;
    std::multimap<std::string, CBinding<Callback2, 2>> m_Bindings2;
    std::multimap<std::string, CBinding<Callback3, 3>> m_Bindings3;
    std::multimap<std::string, CBinding<Callback4, 4>> m_Bindings4;
    std::multimap<std::string, CBinding<Callback5, 5>> m_Bindings5;
    std::vector<CPathAlias> m_Aliases;
};

#include "Engine/Tuning/TuningNodes.h"
