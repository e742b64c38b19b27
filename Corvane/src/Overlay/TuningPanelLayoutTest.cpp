// Where the tuning panel puts its texts, measured in a font whose every printable character is 10
// pixels wide and whose lines are 20 pixels high. No device: only the text batch is looked at.
#include "Engine/Overlay/BinaryFont.h"
#include "Engine/Overlay/CachedText.h"
#include "Engine/Tuning/TuningControl.h"
#include "FontFileBuilder.h"

#include "TestDevice.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace
{
// Builds a fixed-width font, loads a small control tree from a file, and sets colours and
// positions that the expected layouts are worked out from.
class TuningPanelLayout : public CTestDeviceFixture
{
protected:
    void SetUp() override
    {
        CTestDeviceFixture::SetUp();
        std::vector<TestGlyph> glyphs;
        // Every printable ASCII code gets the same glyph entry, which gives the uniform 10-pixel
        // advance the expected positions assume.
        for (uint16_t code = 32; code < 127; ++code)
            glyphs.push_back({code, 0, 0, 8, 20, 10});
        const std::vector<uint8_t> bytes = BuildFontFile('0', glyphs, {}, 20);
        ASSERT_TRUE(font.Load(bytes.data(), bytes.size()));
        text.SetFont(&font);

        const char* path = "TuningPanelLayout.txt";
        // Besides the parameters, the trailing lines leave A and A.v[] expanded and the cursor on
        // A.x, as the first test checks.
        std::ofstream(path) << "A.x 0.5 0.01 <0, 1>\nA.n 3 (int)\nA.b 1 (bool)\nA.v[] 1; 2\nB.y 1\n%A\n%A.v[]\n(A.x)\n";
        control.LoadFile(path, 2);
        remove(path);

        // The leaf colour and active add are chosen so that the brightened red exceeds 1 and must
        // be capped.
        const float leaf[4] = {0.2f, 0.6f, 0.1f, 1.0f};
        const float add[4] = {0.9f, 0.3f, 0.3f, 1.0f};
        std::copy(leaf, leaf + 4, settings.m_Leaves);
        std::copy(add, add + 4, settings.m_ActiveAdd);
        settings.m_iTabShift = 15;
        settings.m_fPosX = 10.0f;
        settings.m_fPosY = 100.0f;
        settings.m_iShownLines = 10;
    }

    // Every queued text as "text@x,y", one a line.
    std::string Layout()
    {
        text.Clear();
        control.Draw(text, settings);
        std::ostringstream out;
        for (const CachedText::Entry& entry : text.GetEntries())
            out << entry.text << "@" << entry.x - 0.5f << "," << entry.y - 0.5f << "\n";
        return out.str();
    }

    CBinaryFont font;
    CachedText text;
    TuningControl control;
    TuningControl::CPanelSettings settings;
};
}  // namespace

TEST_F(TuningPanelLayout, LinesScrollAroundTheCursorAndIndentByDepth)
{
    ASSERT_EQ("A.x", control.GetCursorPath());
    // The cursor line A.x is at y 100 and each line is 20 pixels: the root is at 60, A at 80, and
    // the header 12 lines up at -140. Depth 2 indents to 40, and the 12-character value runs from
    // 80 to 200.
    EXPECT_EQ("A.x@10,-140\n"
              "- @10,60\n --------@30,60\n"
              "- @25,80\nA@45,80\n"
              "@40,100\nx@40,100\n = @50,100\n0.5000000000@80,100\n @200,100\n"
              "(0.0100000000 [0.0000000000 - 1.0000000000])@210,100\n"
              "@40,120\nn@40,120\n = @50,120\n3@80,120\n @90,120\n(..)@100,120\n"
              "@40,140\nb@40,140\n = @50,140\ntrue@80,140\n @120,140\n"
              "- @40,160\nv@60,160\n @70,160\n(..)@80,160\n"
              "[@55,180\n0@65,180\n] = @75,180\n1.0000000000@115,180\n"
              "[@55,200\n1@65,200\n] = @75,200\n2.0000000000@115,200\n"
              "+ @25,220\nB@45,220\n",
              Layout());
    // The cursor line is brightened by the active colour, capped at 1, with full alpha.
    const CachedText::Entry& name = text.GetEntries()[6];
    // Entry 6 is the cursor line's name. Before it come the header, the root's two parts, A's two
    // parts and the empty scalar prefix.
    ASSERT_EQ("x", name.text);
    // 0.2 + 0.9 is capped at 1, 0.6 + 0.3 gives 0.9, and 0.1 + 0.3 gives 0.4.
    EXPECT_FLOAT_EQ(1.0f, name.color[0]);
    EXPECT_FLOAT_EQ(0.9f, name.color[1]);
    EXPECT_FLOAT_EQ(0.4f, name.color[2]);
}

TEST_F(TuningPanelLayout, DetailsHideWithIAndOnlyShownLinesAreDrawn)
{
    *control.GetValuePointer("Tuning.EnableDraw") = 1.0f;
    control.OnKeyDown('I');
    // One line either side keeps only y 80 to 120, so the root at 60 and b at 140 are dropped.
    settings.m_iShownLines = 1;
    const std::string layout = Layout();
    EXPECT_NE(std::string::npos, layout.find("(..)@210,100\n")) << layout;
    EXPECT_EQ(std::string::npos, layout.find("--------")) << layout;
    EXPECT_NE(std::string::npos, layout.find("A@45,80\n")) << layout;
    EXPECT_NE(std::string::npos, layout.find("n@40,120\n")) << layout;
    EXPECT_EQ(std::string::npos, layout.find("b@")) << layout;
}
