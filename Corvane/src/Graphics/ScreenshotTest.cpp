/*
 * Tests screenshot naming and saving. The cases are numbered names in a pictures folder redirected
 * for the test, refusal of a null device, and a saved JPEG that takes the display mode's size and
 * replaces an existing file. PicturesFolder and NumberedName build the expected name the same way
 * the code under test does. PictureFiles creates, and later deletes, the numbered files that make
 * earlier numbers taken.
 */
#include "Engine/Graphics/Screenshot.h"
#include "ScopedPicturesFolder.h"
#include "TestDevice.h"
#include "TestFolder.h"

#include <d3dx9.h>
#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace
{
std::string PicturesFolder()
{
    char folder[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathA(nullptr, folder, CSIDL_MYPICTURES, FALSE))
        return "C:\\";
    return std::string(folder) + "\\";
}

std::string NumberedName(const std::string& prefix, int number)
{
    char suffix[32];
    snprintf(suffix, sizeof(suffix), " Screenshot %02i.jpg", number);
    return PicturesFolder() + prefix + suffix;
}

// Screenshot files made in the pictures folder for one test, removed afterwards.
class PictureFiles
{
public:
    // Creates empty files numbered 1 to count, so the next free number is count + 1; a count of 0
    // creates none.
    PictureFiles(const std::string& prefix, int count) : m_Prefix(prefix)
    {
        for (int number = 1; number <= count; ++number)
        {
            m_Paths.push_back(NumberedName(prefix, number));
            FILE* file = fopen(m_Paths.back().c_str(), "wb");
            if (file)
                fclose(file);
        }
    }
    // Only the files this object made are removed; the prefix is not used for cleanup.
    ~PictureFiles()
    {
        for (const std::string& path : m_Paths)
            DeleteFileA(path.c_str());
    }

private:
    std::string m_Prefix;
    std::vector<std::string> m_Paths;
};
}  // namespace

TEST(ScreenshotNameTest, FirstFreeNumberInThePicturesFolder)
{
    // A pictures folder of the test's own: files a killed run left in the user's do not count.
    const CTestFolder pictures("ScreenshotNamePictures");
    const CScopedPicturesFolder picturesFolder(pictures.GetPath());
    struct Case
    {
        int existing;
        int expected;
    };
    // 0 existing gives 01, 3 gives 04, and 99 gives 100, which runs past the two-digit padding.
    const Case cases[] = {{0, 1}, {3, 4}, {99, 100}};
    for (const Case& c : cases)
    {
        // The files live only for one iteration, so each case starts from an empty folder.
        const PictureFiles files("PondwickNameTest", c.existing);
        EXPECT_EQ(MakeScreenshotFileName("PondwickNameTest"), NumberedName("PondwickNameTest", c.expected))
            << c.existing << " existing";
    }
}

TEST(ScreenshotTest, NullDeviceIsRefused)
{
    try
    {
        SaveScreenshot(0, false, nullptr, "Pond", nullptr);
        FAIL() << "no exception";
    }
    catch (const std::invalid_argument& error)
    {
        EXPECT_STREQ(error.what(), "Function \"Screenshot\": LPDIRECT3DDEVICE9 lpDevice is NULL.");
    }
}

class ScreenshotDeviceTest : public CTestDeviceFixture
{
};

TEST_F(ScreenshotDeviceTest, ExplicitPathIsReplacedWithAPictureOfTheDisplayModesSize)
{
    CTestFolder folder("Screenshots");
    // The file starts as text that is not an image, so reading it back as a JPEG of the display
    // mode's size shows it was overwritten.
    const std::string path = folder.WriteFile("shot.jpg", "not a picture");
    // The red clear is presented so the front buffer holds a known picture.
    Device()->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(200, 40, 40), 1.0f, 0);
    Device()->Present(nullptr, nullptr, nullptr, nullptr);

    EXPECT_EQ(SaveScreenshot(0, false, Device(), nullptr, path.c_str()), 0);
    D3DXIMAGE_INFO info = {};
    ASSERT_EQ(D3DXGetImageInfoFromFileA(path.c_str(), &info), S_OK);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_JPG);
    D3DDISPLAYMODE mode = {};
    TestDevice().GetDirect3D()->GetAdapterDisplayMode(0, &mode);
    EXPECT_EQ(info.Width, mode.Width);
    EXPECT_EQ(info.Height, mode.Height);
}

TEST_F(ScreenshotDeviceTest, UnwritableFileIsReportedWithItsName)
{
    // A drive and folder assumed not to exist, so D3DX cannot create the file and the name must
    // appear in the error.
    const std::string path = "Z:\\no such folder\\shot.jpg";
    try
    {
        SaveScreenshot(0, false, Device(), nullptr, path.c_str());
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_EQ(std::string(error.what()), "Function \"Screenshot\": The file \"" + path + "\" could not be created.");
    }
}
