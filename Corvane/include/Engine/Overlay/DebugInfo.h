// The debug overlay: one process-wide object into which any code queues, during a frame, what is
// to be drawn over the picture: world-space lines and wire shapes, arrows, screen-space lines
// (graphs), 3-D labels, screen text, console lines (also ones that stay for some seconds) and plain
// information lines. The frame starts with ClearFrame; Render draws what was queued. Text printed
// with the immediate flag is drawn at the call.
//   CDebugInfo::GetInstance()->AddLine(from, to, kRed);
//   CDebugInfo::GetInstance()->PrintText(10, 10, "paused", kWhite, true);
// Positions are world units, screen positions pixels from the top-left of the back buffer, colours
// four floats r, g, b, a (nominally 0 to 1). Main thread only.
#pragma once

#include "Engine/Overlay/BinaryFont.h"
#include "Engine/Overlay/CachedText.h"
#include "Engine/Overlay/SimpleMesh.h"
#include "Engine/Utils/LocalTimer.h"
#include "Engine/Utils/Singleton.h"

#include <windows.h>
#include <d3d9.h>
#include <d3dx9math.h>

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

class CDeviceManager;

class CDebugInfo : public singleton<CDebugInfo>
{
public:
    using Vertex = DebugVertex;
    using ScreenVertex = DebugScreenVertex;
    using LineMesh = SimpleMesh<Vertex, kDebugVertexFvf, D3DPT_LINELIST>;
    using ScreenLineMesh = SimpleMesh<ScreenVertex, kDebugScreenVertexFvf, D3DPT_LINELIST>;
    using TriangleMesh = SimpleMesh<Vertex, kDebugVertexFvf, D3DPT_TRIANGLELIST>;

    // A 3-D label queued for this frame.
    struct Label
    {
        D3DXVECTOR3 position;
        std::string text;
        float color[4];
        float scale;
    };

    // A console line that stays while its seconds last (counted down by Render).
    struct TimedLine
    {
        float secondsLeft;
        std::string text;
    };

    // Longest information or timed line; longer messages are cut.
    static constexpr size_t kMessageMax = 2046;
    // A graph keeps this many newest values, more than any screen is wide.
    static constexpr size_t kGraphValueLimit = 8192;

    // Loads the overlay font: "SmallFont.fnt", else "NewFont.fnt" from the working folder, else the
    // program's own "NEWFONT.FNT" resource; logs only when none of them loads.
    CDebugInfo();
    ~CDebugInfo();
    CDebugInfo(const CDebugInfo&) = delete;
    CDebugInfo& operator=(const CDebugInfo&) = delete;

    // World-space geometry: each line or shape goes to the world-line queue, triangles and arrows to
    // the triangle queue (drawn without culling).
    void AddLine(const D3DXVECTOR3& from, const D3DXVECTOR3& to, const float* color);
    void AddTriangle(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c, const float* color);
    // The 12 edges: 0-1-2-3 and 4-5-6-7 as rings, and 4-0, 5-1, 6-2, 7-3.
    void AddBox(const D3DXVECTOR3 corners[8], const float* color);
    // size is the full extent; the orientation rotates and scales (its translation is ignored).
    void AddOrientedBox(const D3DXVECTOR3& centre, const D3DXVECTOR3& size, const D3DXMATRIX& orientation,
                        const float* color);
    void AddAxisAlignedBox(const D3DXVECTOR3& centre, float width, float height, float depth, const float* color);
    // A grid in the XY plane; nothing with fewer than one column or row.
    void AddGrid(const D3DXVECTOR3& centre, float width, float height, int32_t columns, int32_t rows,
                 const float* color);
    // A double pyramid 5 units wide and 7.5 units tall along Z.
    void AddPointMarker(const D3DXVECTOR3& point, const float* color);
    // 40 segments; the radius is exact only for a unit normal, as for the axes.
    void AddCircle(const D3DXVECTOR3& centre, const D3DXVECTOR3& normal, const float* color, float radius);
    // Three circles around the X, Y and Z axes.
    void AddSphere(const D3DXVECTOR3& centre, const float* color, float radius);
    void AddCone(const D3DXVECTOR3& base, const D3DXVECTOR3& axis, float height, float radius, const float* color);
    void AddCylinder(const D3DXVECTOR3& base, const D3DXVECTOR3& axis, float length, float radius, bool farSpokes,
                     bool nearSpokes, const float* color, float startAngle);
    // The head always reaches one world unit beyond the end point.
    void AddArrow(const D3DXVECTOR3& from, const D3DXVECTOR3& to, const float* color);

    // Screen space and text.
    void AddLine2D(const D3DXVECTOR2& from, const D3DXVECTOR2& to, const float* color);
    // Not immediate: queued as frame text. Immediate: drawn now, alone.
    void PrintText(uint32_t x, uint32_t y, const char* text, const float* color, bool immediate);
    // The position moves left by width x alignX and up by the line height x alignY.
    void PrintTextAligned(uint32_t x, uint32_t y, float alignX, float alignY, const char* text, const float* color,
                          bool immediate);
    int32_t GetTextWidth(const char* text) const;
    // 0 without a font.
    int32_t GetLineHeight() const;
    void AddText3D(const D3DXVECTOR3& position, const std::string& text, const float* color, float scale);
    void AddInfoLine(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool HasInfoLines() const { return !m_InfoLines.empty(); }
    void AddTimedLine(float seconds, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // A white console line at the console's next line.
    void PrintLine(const char* text);
    void SetConsoleLayout(int32_t x, int32_t y, int32_t lineHeight);
    void AddGraphValue(const std::string& name, float value);
    // The name, the newest values as bars from the middle line (newest at the right) and a frame.
    void DrawGraph(int32_t x, int32_t y, int32_t width, int32_t height, const std::string& name, float scale,
                   const float* color, const float* frameColor);

    // Empties this frame's geometry, labels, screen text and information lines; graphs, timed
    // lines and the console layout stay.
    void ClearFrame();
    // Draws everything queued; empties nothing.
    void Render();
    // The line states of Render, without drawing.
    void SetLineStates();
    void DrawTimedLines();
    void DrawLabels();

    // What is queued, for the views that read it back.
    const LineMesh& GetWorldLines() const { return m_WorldLines; }
    const ScreenLineMesh& GetScreenLines() const { return m_ScreenLines; }
    const TriangleMesh& GetTriangles() const { return m_Triangles; }
    const CachedText& GetFrameText() const { return m_FrameText; }
    const std::vector<Label>& GetLabels() const { return m_Labels; }
    const std::list<std::string>& GetInfoLines() const { return m_InfoLines; }
    const std::vector<TimedLine>& GetTimedLines() const { return m_TimedLines; }
    const std::vector<float>* FindGraph(const std::string& name) const;
    const CBinaryFont& GetFont() const { return m_Font; }
    int32_t GetConsoleWidth() const { return m_iConsoleWidth; }
    int32_t GetCurrentLine() const { return m_iCurrentLine; }

private:
    bool LoadFont();
    void SetTriangleStates();
    void DrawConsoleBackground();
    void AddWorldVertex(const D3DXVECTOR3& position, D3DCOLOR color);
    void AddLineColored(const D3DXVECTOR3& from, const D3DXVECTOR3& to, D3DCOLOR color);
    void AddTriangleColored(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c, D3DCOLOR color);
    void AddScreenLine(float x0, float y0, float x1, float y1, D3DCOLOR color);
    void QueueText(CachedText& text, uint32_t x, uint32_t y, const float* alignment, const char* string,
                   const float* color);
    void PrintTextTo(uint32_t x, uint32_t y, const float* alignment, const char* text, const float* color,
                     bool immediate);

    CDeviceManager* m_pDeviceManager;
    IDirect3DDevice9* m_pDevice = nullptr;
    LineMesh m_WorldLines;
    ScreenLineMesh m_ScreenLines;
    TriangleMesh m_Triangles;
    CBinaryFont m_Font;
    CachedText m_FrameText;
    CachedText m_ImmediateText;
    CachedText m_LabelText;
    std::vector<Label> m_Labels;
    std::map<std::string, std::vector<float>> m_Graphs;
    int32_t m_iConsoleX = 0;
    int32_t m_iConsoleY = 0;
    int32_t m_iConsoleWidth = 0;
    int32_t m_iLineHeight = 0;
    int32_t m_iCurrentLine = 0;
    std::list<std::string> m_InfoLines;
    std::vector<TimedLine> m_TimedLines;
    CLocalTimer m_Timer;
};
