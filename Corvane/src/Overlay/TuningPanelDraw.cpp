// Drawing the tuning panel: an indented list of the tree around the cursor line, which always
// stays at the panel position while the list scrolls. Texts go into the caller's batch, which is
// drawn later; background rectangles are drawn at once, so the texts end up on top of them.
#include "Engine/Overlay/CachedText.h"
#include "Engine/Overlay/Font.h"
#include "Engine/Utils/Log.h"
#include "Engine/Tuning/TuningControl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
using Settings = TuningControl::CPanelSettings;

const char kRootName[] = " --------";

// Where one panel line starts and how it is drawn.
struct PanelLine
{
    // The settings and batch are held by reference, so a PanelLine must not outlive the call that
    // builds it.
    const Settings& settings;
    CachedText& text;
    float x;
    float y;
    float height;
    bool highlighted;

    PanelLine(CachedText& batch, const Settings& s, int line, int depth, int cursorLine, bool highlight)
        : settings(s), text(batch), highlighted(highlight)
    {
        // Example: a font line height of 43 at scale 0.5 gives 21.5 pixels.
        height = float(batch.GetLineHeight()) * s.m_fFontScale;
        // The line is indented by one tab per depth level and truncated to whole pixels. Depth 2
        // with a tab of 15 at x 10 gives 40.
        x = float(int(float(depth * s.m_iTabShift) + s.m_fPosX));
        y = float(int(float(line - cursorLine) * height + s.m_fPosY));
    }

    // The part's colour, brightened on the highlighted line.
    void Colour(const float* colour, bool canHighlight, float out[4]) const
    {
        std::copy(colour, colour + 4, out);
        if (!highlighted || !canHighlight)
            return;
        // Each RGB channel gains m_ActiveAdd and is capped at 1, and alpha becomes opaque. Leaf
        // 0.2, 0.6, 0.1 plus 0.9, 0.3, 0.3 gives 1, 0.9, 0.4.
        for (int i = 0; i < 3; ++i)
            out[i] = std::min(1.0f, colour[i] + settings.m_ActiveAdd[i]);
        out[3] = 1.0f;
    }

    // Queues a text at the pen and returns the pen after it.
    float Add(float pen, const std::string& part, const float* colour, bool canHighlight = true) const
    {
        float rgba[4];
        Colour(colour, canHighlight, rgba);
        const float position[2] = {pen, y};
        // AddText returns the pixel width of the queued text, so chained Add calls lay the parts
        // side by side.
        return pen + float(text.AddText(part, position, rgba, settings.m_fFontScale));
    }

    void Background(float left, float right) const
    {
        if (!settings.m_bBackground)
            return;
        const float* c = settings.m_Background;
        // The rectangle covers the line plus the margins on every side. It is drawn immediately,
        // while the texts wait for the batch, so the texts land on top.
        Font::DrawRect(nullptr, int(left - settings.m_fMarginX), int(y - settings.m_fMarginY),
                       int(right + settings.m_fMarginX), int(y + height + settings.m_fMarginY), c[0], c[1], c[2], c[3]);
    }

    float Label(const std::string& prefix, const std::string& name, const float* colour) const
    {
        // Returns the pen after the name, so callers can continue the line and then widen the
        // background.
        const float end = Add(Add(x, prefix, colour), name, colour);
        Background(x, end);
        return end;
    }
};

bool IsShown(int line, int cursorLine, const Settings& settings)
{
    // The line is kept when it lies within m_iShownLines of the cursor on either side. A setting
    // of 10 shows up to 21 lines. Lines outside the range still take their place in the layout.
    return std::abs(line - cursorLine) <= settings.m_iShownLines;
}

std::string FormatByType(const TuningControl::CParamInfo& info, double value)
{
    // Integer parameters are truncated, not rounded.
    if (info.m_iType == TuningControl::kTypeInt)
        return FormatTemp("%i", int(value));
    return FormatTemp("%.10f", value);
}

std::string DetailsText(const TuningControl::CParamInfo& info, bool highlighted, bool details)
{
    // The full details appear only on the highlighted line with details on; every other line shows
    // the placeholder.
    if (!details || !highlighted)
        return "(..)";
    // Shown in double precision, so a step of 0.01 reads 0.0100000000.
    std::string text = "(" + FormatByType(info, std::pow(10.0, info.m_iStepExponent));
    if (info.m_bHasMin || info.m_bHasMax)
    {
        // A missing bound prints as "..", e.g. "(1 [0 - ..])" for an int with only a minimum.
        text += " [" + (info.m_bHasMin ? FormatByType(info, info.m_fMin) : std::string("..")) + " - " +
                (info.m_bHasMax ? FormatByType(info, info.m_fMax) : std::string("..")) + "]";
    }
    return text + ")";
}
}  // namespace

void TuningControl::CBranch::Draw(CachedText& text, const CPanelSettings& settings, int line, int depth,
                                  const std::string& name, int cursorLine, bool details)
{
    // A hidden branch draws nothing and does not visit its children.
    if (!IsVisible())
        return;
    const bool expanded = IsExpanded();
    // The range test gates only this branch's own line; its children are still walked, because
    // they may fall inside the shown range.
    if (IsShown(line, cursorLine, settings))
    {
        const PanelLine panelLine(text, settings, line, depth, cursorLine, m_bSelected);
        panelLine.Label(expanded ? "- " : "+ ", name, settings.m_Branches);
    }
    if (!expanded)
        return;
    // Child branches come first, then leaves. Each child advances the next line by its own line
    // count, so subtrees stack one below another.
    int childLine = line + 1;
    for (auto& child : m_Branches)
    {
        child.second.Draw(text, settings, childLine, depth + 1, child.first, cursorLine, details);
        childLine += child.second.GetLineCount();
    }
    for (auto& child : m_Leaves)
    {
        child.second.Draw(text, settings, childLine, depth + 1, child.first, cursorLine, details);
        childLine += child.second.GetLineCount();
    }
}

void TuningControl::CLeaf::Draw(CachedText& text, const CPanelSettings& settings, int line, int depth,
                                const std::string& name, int cursorLine, bool details)
{
    if (!IsVisible())
        return;
    const bool vector = m_Info.m_bVector;
    if (IsShown(line, cursorLine, settings))
    {
        // A vector's header line counts as selected at element -1, a scalar's line at element 0.
        const bool highlighted = m_bSelected && m_iSelectedElement == (vector ? -1 : 0);
        const PanelLine panelLine(text, settings, line, depth, cursorLine, highlighted);
        // A vector gets a "+ " or "- " prefix; a scalar gets an empty prefix, which still queues
        // an empty text.
        float pen = panelLine.Label(vector ? (m_bExpanded ? "- " : "+ ") : "", name, settings.m_Leaves);
        if (!vector)
        {
            pen = panelLine.Add(pen, " = ", settings.m_Leaves);
            pen = panelLine.Add(pen, GetValue(0).ToString(), settings.m_Values);
        }
        // The spacer is never brightened.
        pen = panelLine.Add(pen, " ", settings.m_Leaves, false);
        // Bool parameters show no details part.
        if (m_Info.m_iType != kTypeBool)
            pen = panelLine.Add(pen, DetailsText(m_Info, highlighted, details), settings.m_Details);
        // The background is drawn again, now across the whole line.
        panelLine.Background(panelLine.x, pen);
    }
    if (!vector || !m_bExpanded)
        return;
    for (int k = 0; k < GetValueCount(); ++k)
    {
        // Element k sits k+1 lines below the vector's line, and each element is range-tested on
        // its own.
        const int elementLine = line + 1 + k;
        if (!IsShown(elementLine, cursorLine, settings))
            continue;
        const bool highlighted = m_bSelected && m_iSelectedElement == k;
        PanelLine panelLine(text, settings, elementLine, depth, cursorLine, highlighted);
        panelLine.x += float(settings.m_iTabShift);
        float pen = panelLine.Add(panelLine.x, "[", settings.m_Leaves);
        pen = panelLine.Add(pen, FormatTemp("%i", k), settings.m_Leaves);
        pen = panelLine.Add(pen, "] = ", settings.m_Leaves);
        pen = panelLine.Add(pen, GetValue(k).ToString(), settings.m_Values);
        panelLine.Background(panelLine.x, pen);
    }
}

void TuningControl::DrawHeader(CachedText& text, const CPanelSettings& settings)
{
    // The header sits m_iShownLines + 2 lines above the cursor line, at depth 0. The cursor line
    // is passed as 0, so this relative line is used directly. With 10 shown lines, height 20 and y
    // 100, it lands at y -140.
    const PanelLine header(text, settings, -(settings.m_iShownLines + 2), 0, 0, false);
    float pen = header.Add(header.x, m_strCursorPath, settings.m_Path);
    const std::string& filter = GetFilterText();
    if (!filter.empty())
        pen = header.Add(pen, " (" + filter + ")", settings.m_Filter);
    header.Background(header.x, pen);
}

void TuningControl::Draw(CachedText& text, const CPanelSettings& settings)
{
    DrawHeader(text, settings);
    m_pRoot->Draw(text, settings, 0, 0, kRootName, m_iCursorLine, m_bDetails);
}
