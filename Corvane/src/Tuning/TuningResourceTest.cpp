/*
 * Loads the control file built into the program and checks that it parses without a single log
 * line and gives the panel the colours, margins, position, switches and cursor listed here. The
 * second test loads a broken control file and checks that the bad line is skipped and reported
 * with its line and column, while the parameters around it still load.
 */
#include "Engine/Utils/Log.h"
#include "Tuning/TuningInternal.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

TEST(TuningResource, ShippedControlFileGivesThePanelItsLook)
{
    TuningControl control;
    const CLogCapture log;
    ASSERT_TRUE(control.LoadFromResource());
    EXPECT_EQ("", log.Text());

    const TuningControl::CPanelSettings settings = control.ReadPanelSettings("Tuning");
    const struct
    {
        const float* colour;
        float r, g, b;
    } colours[] = {
        {settings.m_ActiveAdd, 0.79f, 0.65f, 0.65f}, {settings.m_Branches, 0.64f, 0.40f, 0.00f},
        {settings.m_Leaves, 0.16f, 0.60f, 0.05f},    {settings.m_Values, 0.40f, 0.22f, 0.50f},
        {settings.m_Details, 0.18f, 0.22f, 0.51f},   {settings.m_Background, 0.0f, 0.0f, 0.0f},
        {settings.m_Path, 0.70f, 0.20f, 0.00f},      {settings.m_Filter, 0.80f, 0.70f, 0.50f},
    };
    // Each colour must match in r, g and b, with alpha fixed at 1 by ReadPanelSettings.
    for (const auto& c : colours)
    {
        EXPECT_FLOAT_EQ(c.r, c.colour[0]);
        EXPECT_FLOAT_EQ(c.g, c.colour[1]);
        EXPECT_FLOAT_EQ(c.b, c.colour[2]);
        EXPECT_FLOAT_EQ(1.0f, c.colour[3]);
    }
    EXPECT_TRUE(settings.m_bBackground);
    EXPECT_FLOAT_EQ(3.0f, settings.m_fMarginX);
    EXPECT_FLOAT_EQ(5.0f, settings.m_fMarginY);
    EXPECT_EQ(15, settings.m_iTabShift);
    EXPECT_FLOAT_EQ(1.0f, settings.m_fFontScale);
    EXPECT_FLOAT_EQ(10.0f, settings.m_fPosX);
    EXPECT_FLOAT_EQ(240.0f, settings.m_fPosY);
    EXPECT_EQ(7, settings.m_iShownLines);
    EXPECT_FLOAT_EQ(0.0f, *control.GetValuePointer("Tuning.EnableDraw"));
    // The panel's keys stay with the program unless a developer switches them over.
    ASSERT_TRUE(control.HasParameter("EnableControl"));
    EXPECT_FLOAT_EQ(0.0f, *control.GetValuePointer("EnableControl"));
    // The cursor line stored in the file is restored on load.
    EXPECT_EQ("Tuning.EnableDraw", control.GetCursorPath());
}

TEST(TuningResource, BrokenResourceSkipsTheBadLineAndSaysWhere)
{
    TuningControl control;
    const CLogCapture log;
    // Load reports failure for the broken input, yet the log names the line and column of the one
    // bad line.
    EXPECT_FALSE(control.Load("NoSuchValues.txt", 107, 2));
    EXPECT_NE(std::string::npos,
              log.Text().find("CONTROLFILE 107 : Error: Unrecognised line, it is skipped [Line: 3; Column: 11]"))
        << log.Text();
    // Lines on both sides of the bad one still give parameters A.y and A.z.
    EXPECT_NE(nullptr, control.GetRoot().FindLeaf({"A", "y"}));
    EXPECT_NE(nullptr, control.GetRoot().FindLeaf({"A", "z"}));
    EXPECT_FALSE(control.Load("NoSuchValues.txt", 108, 2));
}
