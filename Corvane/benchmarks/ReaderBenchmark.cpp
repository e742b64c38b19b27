// Prints the time one load of each shipped data file takes through the engine's own readers: the
// control file, a play list of 50,000 lines (a hundredth as often), the localisation table, the two
// bitmap fonts, the pond scene pack and the effect descriptions (the library's scan of their headers,
// then each file loaded with its shaders), each loaded a thousand times (or as often as the first
// argument says). Run it from the build folder in a display (the fonts need a device):
//   cd build && ../tools/wine-run.sh Corvane/ReaderBenchmark.exe [loads]
#include "Engine/Effects/Effect.h"
#include "Engine/Effects/EffectManager.h"
#include "Engine/Overlay/BinaryFont.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Storage/DiskStorage.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Utils/FileList.h"
#include "Engine/Utils/Translator.h"
#include "Engine/Tuning/TuningControl.h"
#include "TestDevice.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Each program defines its translator; this one reads the shipped table beside the sources.
CTranslator GlobalTranslator(READER_BENCHMARK_DATA_FOLDER "\\Languages.xml", 0);

namespace
{
constexpr int kDefaultLoads = 1000;

// Milliseconds per load, and how many of the loads succeeded.
void Measure(const char* what, int loads, const std::function<bool()>& load)
{
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    int succeeded = 0;
    QueryPerformanceCounter(&start);
    for (int i = 0; i < loads; ++i)
        succeeded += load() ? 1 : 0;
    QueryPerformanceCounter(&end);
    const double milliseconds = 1000.0 * double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
    printf("%-28s %9.3f ms per load (%d of %d loads succeeded)\n", what, milliseconds / loads, succeeded, loads);
    fflush(stdout);
}
}  // namespace

int main(int argc, char** argv)
{
    const int loads = argc > 1 ? std::max(1, atoi(argv[1])) : kDefaultLoads;
    Storage::CDiskStorage dataFolder;
    dataFolder.SetRoot(READER_BENCHMARK_DATA_FOLDER);
    Storage::CDiskStorage buildFolder;
    buildFolder.SetRoot(READER_BENCHMARK_BUILD_FOLDER);
    Storage::GetMainStorage()->AddStorage(&dataFolder, false);
    Storage::GetMainStorage()->AddStorage(&buildFolder, false);

    CTestDevice device;
    if (!device.Create())
    {
        printf("No Direct3D device: %s\n", device.GetError());
        return 1;
    }

    Measure("ControlFile.txt", loads, [] {
        TuningControl control;
        return control.LoadFromStorage("ControlFile.txt", 2);
    });
    // A play list of 50,000 lines that each name a file: only its first entries are probed and kept.
    std::string playList;
    for (int i = 0; i < 50000; ++i)
        playList += "ControlFile.txt\n";
    Measure("play list of 50,000 lines", std::max(1, loads / 100), [&playList] {
        StringVector files;
        return ParseFileList(files, READER_BENCHMARK_DATA_FOLDER "\\", playList);
    });
    const std::string languages = std::string(READER_BENCHMARK_DATA_FOLDER) + "\\Languages.xml";
    Measure("Languages.xml", loads, [&languages] {
        CTranslator translator(languages, 0);
        return translator.SetLanguage("de");
    });
    for (const char* name : {"NEWFONT.FNT", "RUSFONT.FNT"})
    {
        const std::string path = std::string(READER_BENCHMARK_BUILD_FOLDER) + "\\fonts\\" + name;
        Measure(name, loads, [&path] {
            CBinaryFont font;
            return font.LoadFromFile(path);
        });
    }
    Measure("PONDWICK.SSS", loads, [] {
        Scene scene;
        return scene.ParseScenePack("PONDWICK.SSS") > 0;
    });

    Storage::CDiskStorage effectsFolder;
    effectsFolder.SetRoot(READER_BENCHMARK_DATA_FOLDER "\\effects");
    std::vector<std::string> effectFiles;
    effectsFolder.FindFiles(".*\\.xml", &effectFiles);
    Measure("effects\\*.xml", loads, [&effectsFolder, &effectFiles] {
        // The scene's materials made a library over the main storage: each load starts a new one.
        EffectManager::DestroyInstance();
        EffectManager* const library = EffectManager::GetInstance(&effectsFolder);
        // A lookup that matches nothing still lists every file and reads its header.
        bool loaded = library && !library->FindEffect({}, "no effect has this name");
        for (const std::string& name : effectFiles)
        {
            const std::shared_ptr<Effect> effect = loaded ? library->LoadEffectFile(name.c_str()) : nullptr;
            loaded = effect && effect->GetTechniqueCount() > 0;
        }
        EffectManager::DestroyInstance();
        return loaded && !effectFiles.empty();
    });

    device.Destroy();
    Storage::GetMainStorage()->RemoveStorage(&buildFolder);
    Storage::GetMainStorage()->RemoveStorage(&dataFolder);
    return 0;
}
