// Branches and leaves of the tuning tree. Nodes live inside their parent's lists and never move,
// so pointers to nodes and to live values stay valid for the life of the tree.
// Included by Engine/Tuning/TuningControl.h; not meant to be included alone.
#pragma once

#include <list>
#include <unordered_map>

class TuningControl::CNode
{
public:
    struct CLineHit
    {
        CNode* m_pNode = nullptr;
        int m_iElement = 0;
        std::string m_strPath;
    };

    virtual ~CNode() = default;

    virtual int GetNodeType() const = 0;
    virtual void SetExpanded(bool expanded) { m_bExpanded = expanded; }
    virtual bool IsExpanded() const { return m_bExpanded; }
    virtual int GetLineCount() const = 0;
    virtual CLineHit GetNodeAtLine(int line, const std::string& path) = 0;
    // Queues the node's panel lines into the text batch and draws their backgrounds at once.
    virtual void Draw(CachedText& text, const CPanelSettings& settings, int line, int depth, const std::string& name,
                      int cursorLine, bool details) = 0;
    virtual void WriteValues(FILE* pFile, const std::string& path) const = 0;
    virtual void WriteExpanded(FILE* pFile, const std::string& path) const = 0;
    virtual bool IsHidden() const = 0;
    virtual bool IsVisible() const = 0;
    virtual void Hide() = 0;
    virtual void SetFilterMatch(bool match) = 0;

    bool m_bExpanded = false;
    bool m_bSelected = false;
};

class TuningControl::CLeaf : public CNode
{
public:
    CLeaf() = default;
    CLeaf(const CLeaf&) = delete;
    CLeaf& operator=(const CLeaf&) = delete;

    int GetNodeType() const override { return 1; }
    int GetLineCount() const override;
    CLineHit GetNodeAtLine(int line, const std::string& path) override;
    void Draw(CachedText& text, const CPanelSettings& settings, int line, int depth, const std::string& name,
              int cursorLine, bool details) override;
    void WriteValues(FILE* pFile, const std::string& path) const override;
    void WriteExpanded(FILE* pFile, const std::string& path) const override;
    bool IsHidden() const override { return m_Info.m_bHidden; }
    bool IsVisible() const override { return !m_Info.m_bHidden && m_bFilterMatch; }
    void Hide() override { m_Info.m_bHidden = true; }
    void SetFilterMatch(bool match) override { m_bFilterMatch = match; }

    // Replaces the description and the values. Value slots already handed out are reused in order.
    void Set(const CParamInfo& info, const std::vector<float>& values);
    void SetInfo(const CParamInfo& info);
    void RemoveElement(int index);
    void InsertElement(int index);
    bool SetEnumView(int index, bool on);
    bool GetEnumView(int index) const { return GetValue(index).m_bEnumView; }
    bool IsModified() const;

    const CParamInfo& GetInfo() const { return m_Info; }
    CParamInfo& GetInfo() { return m_Info; }
    int GetValueCount() const { return static_cast<int>(m_Values.size()); }
    CValue& GetValue(int index) { return *m_Values[index]; }
    const CValue& GetValue(int index) const { return *m_Values[index]; }
    std::vector<float> GetValues() const;

    // The accessors for program code: they un-hide the leaf and mark values used.
    float* GetValuePointer();
    std::vector<float> CopyValues();

    bool m_bFilterMatch = true;
    int m_iSelectedElement = 0;

private:
    void ResizeValues(size_t count);

    CParamInfo m_Info;
    // Each slot is its own allocation and keeps its place: inserting and removing elements moves
    // contents between slots, never the slots, and slots no longer in use are retired, not freed.
    std::vector<std::unique_ptr<CValue>> m_Values;
    std::vector<std::unique_ptr<CValue>> m_RetiredValues;
};

class TuningControl::CBranch : public CNode
{
public:
    CBranch() = default;
    CBranch(const CBranch&) = delete;
    CBranch& operator=(const CBranch&) = delete;

    int GetNodeType() const override { return 0; }
    void SetExpanded(bool expanded) override;
    bool IsExpanded() const override;
    int GetLineCount() const override;
    CLineHit GetNodeAtLine(int line, const std::string& path) override;
    void Draw(CachedText& text, const CPanelSettings& settings, int line, int depth, const std::string& name,
              int cursorLine, bool details) override;
    void WriteValues(FILE* pFile, const std::string& path) const override;
    void WriteExpanded(FILE* pFile, const std::string& path) const override;
    bool IsHidden() const override;
    bool IsVisible() const override;
    void Hide() override;
    void SetFilterMatch(bool match) override;

    CBranch* FindChildBranch(const std::string& name);
    CLeaf* FindChildLeaf(const std::string& name);
    CLeaf* FindLeaf(const std::vector<std::string>& components);
    CBranch* FindBranch(const std::vector<std::string>& components);
    CLeaf& AddParameter(const std::vector<std::string>& components, const CParamInfo& info,
                        const std::vector<float>& values);
    bool IsModified() const;
    void SetExpandedRecursive(bool expanded);
    void ClearSelection();
    void OpenPath(const std::vector<std::string>& components);
    int GetLineOfPath(const std::vector<std::string>& components, int element) const;
    // Clears the opened-by-filter flag here and in every descendant branch.
    void ClearOpenedByFilter();
    // Matches the panel filter's components against the names below this branch.
    void MatchFilter(const std::vector<std::string>& components, size_t first);

    using BranchList = std::list<std::pair<std::string, CBranch>>;
    using LeafList = std::list<std::pair<std::string, CLeaf>>;
    BranchList& GetBranches() { return m_Branches; }
    LeafList& GetLeaves() { return m_Leaves; }
    const BranchList& GetBranches() const { return m_Branches; }
    const LeafList& GetLeaves() const { return m_Leaves; }

    bool m_bForcedVisible = false;
    bool m_bOpenedByFilter = false;

private:
    bool IsOpenedByFilterBelow() const;
    CBranch& AppendBranch(const std::string& name);
    CLeaf& AppendLeaf(const std::string& name);

    BranchList m_Branches;
    LeafList m_Leaves;
    // Children by name, so that a branch of many children finds each in constant time.
    std::unordered_map<std::string, CBranch*> m_BranchIndex;
    std::unordered_map<std::string, CLeaf*> m_LeafIndex;
};
