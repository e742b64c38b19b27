/*
 * Collects one frame of debug output and keeps a few things across frames. Screen text, console
 * lines, graph bars and frames, and 3D labels are queued into cached texts, lists and line meshes,
 * and `Render` in DebugInfoRender.cpp draws them later. The constructor loads a single font, and
 * the three cached texts all share it. `ClearFrame` drops the per-frame queues and puts the
 * console cursor back at its top. Timed lines, graph histories, the console layout and the
 * console's widest line all survive it. A frame's calls therefore run as: queue, `Render`,
 * `ClearFrame`.
 */
#include "Engine/Overlay/DebugInfo.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/Log.h"
#include "Overlay/OverlayDraw.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace
{
// Disk fonts in the working folder, in the order of preference, and the renderer's own font.
const char* const kFontFiles[] = {"SmallFont.fnt", "NewFont.fnt"};
// Tried only after both disk files have failed to load.
const char kFontResource[] = "NEWFONT.FNT";

constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kNoAlignment[2] = {0.0f, 0.0f};

// The message cut at kMessageMax characters.
std::string FormatDebugMessage(const char* format, va_list arguments)
{
    // The buffer is zero-filled, and `vsnprintf` is limited to `kMessageMax + 1` bytes, so at most
    // `kMessageMax` characters plus a terminator are written. A 3000-character argument comes back
    // as 2046 characters, which the tests expect.
    char buffer[CDebugInfo::kMessageMax + 2] = {};
    vsnprintf(buffer, CDebugInfo::kMessageMax + 1, format, arguments);
    return buffer;
}
}  // namespace

CDebugInfo::CDebugInfo() : m_pDeviceManager(CDeviceManager::GetInstance()), m_Timer(1.0f, 0.0f, GetGlobalTimer())
{
    if (!LoadFont())
        LogPrint(GlobalLog, "CDebugInfo: FAILED to find any fonts\n");
    // The texts keep a pointer to `m_Font`, so they depend on the font member living as long as
    // they do.
    for (CachedText* text : {&m_FrameText, &m_ImmediateText, &m_LabelText})
    {
        text->SetFont(&m_Font);
        text->DisableLinearFiltering();
    }
}

CDebugInfo::~CDebugInfo() = default;

// Tries SmallFont.fnt, then NewFont.fnt, then the built-in resource, and stops at the first that
// loads. It returns false only when all three fail, which the tests show happens when there is no
// device to hold the atlas.
bool CDebugInfo::LoadFont()
{
    for (const char* file : kFontFiles)
        if (m_Font.LoadFromFile(file))
            return true;
    return m_Font.LoadFromResource(kFontResource);
}

void CDebugInfo::QueueText(CachedText& text, uint32_t x, uint32_t y, const float* alignment, const char* string,
                           const float* color)
{
    const float position[2] = {float(x), float(y)};
    text.AddTextAligned(string, position, alignment, color, 1.0f);
}

// A non-immediate call only queues into `m_FrameText`, which `Render` draws later. An immediate
// call clears `m_ImmediateText` first so that earlier immediate strings are not drawn again, and
// it draws at once, so it must happen while a frame is being drawn.
void CDebugInfo::PrintTextTo(uint32_t x, uint32_t y, const float* alignment, const char* text, const float* color,
                             bool immediate)
{
    if (!immediate)
    {
        QueueText(m_FrameText, x, y, alignment, text, color);
        return;
    }
    // Every immediate call draws its own text only.
    m_ImmediateText.Clear();
    QueueText(m_ImmediateText, x, y, alignment, text, color);
    m_ImmediateText.Draw();
}

void CDebugInfo::PrintText(uint32_t x, uint32_t y, const char* text, const float* color, bool immediate)
{
    PrintTextTo(x, y, kNoAlignment, text, color, immediate);
}

void CDebugInfo::PrintTextAligned(uint32_t x, uint32_t y, float alignX, float alignY, const char* text,
                                  const float* color, bool immediate)
{
    const float alignment[2] = {alignX, alignY};
    PrintTextTo(x, y, alignment, text, color, immediate);
}

// The width is measured by the frame text at scale 1 and truncated to whole pixels.
int32_t CDebugInfo::GetTextWidth(const char* text) const
{
    return int32_t(m_FrameText.GetTextWidth(text, 1.0f));
}

int32_t CDebugInfo::GetLineHeight() const
{
    // Returns 0 when the font holds no glyphs.
    return m_Font.HasGlyphs() ? m_Font.GetLineHeight() : 0;
}

void CDebugInfo::AddText3D(const D3DXVECTOR3& position, const std::string& text, const float* color, float scale)
{
    Label label{position, text, {}, scale};
    // `color` must point at four floats. They are copied into the label, so the caller's array
    // need not outlive this call.
    std::copy(color, color + 4, label.color);
    m_Labels.push_back(label);
}

void CDebugInfo::AddInfoLine(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // `format` is read as printf-style, and the result is cut to `kMessageMax` characters.
    m_InfoLines.push_back(FormatDebugMessage(format, arguments));
    va_end(arguments);
}

void CDebugInfo::AddTimedLine(float seconds, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // `secondsLeft` starts at `seconds`, and `DrawTimedLines` counts it down.
    m_TimedLines.push_back({seconds, FormatDebugMessage(format, arguments)});
    va_end(arguments);
}

// Queues at the console cursor, then moves the cursor down by `m_iLineHeight`. The console width
// only ever grows. With layout (200, 0, 10), two lines are queued at y 0 and 10, and the cursor
// ends at 20.
void CDebugInfo::PrintLine(const char* text)
{
    PrintText(uint32_t(m_iConsoleX), uint32_t(m_iCurrentLine), text, kWhite, false);
    m_iCurrentLine += m_iLineHeight;
    m_iConsoleWidth = std::max(m_iConsoleWidth, GetTextWidth(text));
}

// Moves the cursor to the new top but leaves the remembered console width alone.
void CDebugInfo::SetConsoleLayout(int32_t x, int32_t y, int32_t lineHeight)
{
    m_iConsoleX = x;
    m_iConsoleY = y;
    m_iLineHeight = lineHeight;
    m_iCurrentLine = y;
}

// `operator[]` creates an empty history for a new name. Once the history is full, the oldest
// values are erased so that it holds exactly `kGraphValueLimit` after the push. The erase count
// `size - limit + 1` also handles a history that is already over the limit.
void CDebugInfo::AddGraphValue(const std::string& name, float value)
{
    std::vector<float>& values = m_Graphs[name];
    if (values.size() >= kGraphValueLimit)
        values.erase(values.begin(), values.begin() + ptrdiff_t(values.size() - kGraphValueLimit + 1));
    values.push_back(value);
}

// Unlike `m_Graphs[name]`, this never creates an entry. It returns `nullptr` for a name that has
// never had a value.
const std::vector<float>* CDebugInfo::FindGraph(const std::string& name) const
{
    const auto found = m_Graphs.find(name);
    return found == m_Graphs.end() ? nullptr : &found->second;
}

// Prints the name into the frame text, then draws bars from the right edge `x + width - 2`
// leftwards, newest value first, at most `width - 2` bars. Each bar rises `scale * value` above
// the middle line, and the four frame edges come last. For x 100, y 50, width 10, height 20,
// values 5 and 7, scale 2: the middle line is at 60, the bar at 108 reaches 46, and the bar at 107
// reaches 50.
void CDebugInfo::DrawGraph(int32_t x, int32_t y, int32_t width, int32_t height, const std::string& name, float scale,
                           const float* color, const float* frameColor)
{
    PrintText(uint32_t(x + 1), uint32_t(y + 1), name.c_str(), color, false);
    // Drawing an unknown name creates an empty history, so only the name and the frame appear.
    const std::vector<float>& values = m_Graphs[name];
    const D3DCOLOR barColor = ColorToD3D(color);
    const int32_t count = int32_t(values.size());
    // `(height - 2) / 2` is integer division, so the middle line is on a whole pixel.
    const float baseY = float(y + 1 + (height - 2) / 2);
    for (int32_t i = 0; i < width - 2 && i < count; ++i)
    {
        const float barX = float(x + width - 2 - i);
        AddScreenLine(barX, baseY, barX, baseY - scale * values[size_t(count - 1 - i)], barColor);
    }
    const D3DCOLOR frame = ColorToD3D(frameColor);
    const float left = float(x), top = float(y), right = float(x + width), bottom = float(y + height);
    AddScreenLine(left, top, right, top, frame);
    AddScreenLine(left, top, left, bottom, frame);
    AddScreenLine(right, top, right, bottom, frame);
    AddScreenLine(left, bottom, right, bottom, frame);
}

// Timed lines, graphs, the console layout and `m_iConsoleWidth` are kept. Resetting the cursor to
// `m_iConsoleY` is what lets `DrawConsoleBackground` see an empty console.
void CDebugInfo::ClearFrame()
{
    m_WorldLines.Clear();
    m_ScreenLines.Clear();
    m_Triangles.Clear();
    m_FrameText.Clear();
    m_Labels.clear();
    m_InfoLines.clear();
    m_iCurrentLine = m_iConsoleY;
}
