// The water's damping tables: factors from upward rays against scene objects, and the files that
// keep them between runs ("Damping%02i.bin": every grid's W x H floats in grid-map order, nothing
// else, so only the size tells a file that fits).
#include "Water/WaterSurface.h"

#include "Water/DampingTableFolder.h"

#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Storage/OpenFile.h"
#include "Engine/Utils/Log.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace
{
// The reader's pattern finds two-digit numbers only.
constexpr int kLastTableNumber = 99;

struct SFileCloser
{
    void operator()(FILE* file) const { fclose(file); }
};

// Empty when every factor is a number from 0 to 1 (NaN fails both comparisons), else the reason.
std::string FindFactorFault(const std::vector<float>& factors, size_t tableSize)
{
    const auto bad = std::find_if(factors.begin(), factors.end(),
                                  [](float factor) { return !(factor >= 0.0f && factor <= 1.0f); });
    if (bad == factors.end())
        return std::string();
    const size_t index = size_t(bad - factors.begin());
    char value[32] = "not a finite number";
    if (std::isfinite(*bad))
        snprintf(value, sizeof(value), "%g", double(*bad));
    return "factor " + std::to_string(index % tableSize) + " of table " + std::to_string(index / tableSize + 1) +
           " is " + value + ", not a number from 0 to 1";
}

bool FileExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The first "Damping%02i.bin" the folder does not hold; empty (logged) when it holds them all.
std::string FindFreeTablePath(const std::string& folder)
{
    for (int number = 1; number <= kLastTableNumber; ++number)
    {
        char name[32];
        snprintf(name, sizeof(name), "Damping%02i.bin", number);
        if (!FileExists(folder + name))
            return folder + name;
    }
    LogPrint(GlobalLog, "FAILED to save water damping information: %s holds Damping01.bin to Damping%02i.bin\n",
             folder.c_str(), kLastTableNumber);
    return std::string();
}
}  // namespace

void CWaterSurface::ComputeDamping(float factor, const GeomObject& object)
{
    // Tens of thousands of rays a camera: each mesh is searched through a triangle octree, built on
    // a copy so that the scene's own meshes keep answering with their nearest hit.
    std::vector<CountedRef<Mesh>> searchable;
    for (const auto& mesh : object.GetMeshes())
    {
        if (!mesh)
            continue;
        searchable.push_back(MakeCounted<Mesh>(*mesh));
        searchable.back()->BuildTriangleOctree();
    }
    const D3DXVECTOR3 up(0, 0, 1);
    const D3DXMATRIX& world = object.GetWorldMatrix();
    const int w = m_uWidth;
    for (auto& [camera, grid] : m_Grids)
    {
        if (grid.Positions.size() < size_t(w) * m_uHeight)
            continue;
        for (int row = 1; row < m_uHeight - 1; ++row)
        {
            for (int i = row * w + 1, end = row * w + w - 1; i < end; ++i)
            {
                const auto hits = [&](const CountedRef<Mesh>& mesh) {
                    D3DXVECTOR3 point;
                    return mesh->IntersectRay(point, grid.Positions[i], up, world);
                };
                if (std::any_of(searchable.begin(), searchable.end(), hits))
                    grid.Damping[i] = factor;
            }
        }
    }
}

bool CWaterSurface::LoadDamping(std::string* refused)
{
    Storage::CMainStorage* const storage = Storage::GetMainStorage();
    std::vector<std::string> names;
    if (!storage || !storage->FindFiles(kDampingTablePattern, &names) || m_Grids.empty())
        return false;
    const size_t points = m_Grids.begin()->second.Damping.size();
    const size_t bytes = points * sizeof(float) * m_Grids.size();
    for (const std::string& name : names)
    {
        Storage::COpenFile file(storage, name.c_str());
        if (!file || file->GetSize() < 0 || size_t(file->GetSize()) != bytes)
            continue;
        // Read whole before any grid takes it, so that a short read leaves every table as it was.
        std::vector<float> tables(points * m_Grids.size());
        bool complete = true;
        for (size_t table = 0; table < m_Grids.size() && complete; ++table)
            complete = file->Read(tables.data() + table * points, int(points * sizeof(float))) != 0;
        if (!complete)
            continue;
        // Out of range, a factor would grow the waves without end or flatten them for good.
        const std::string fault = FindFactorFault(tables, points);
        if (!fault.empty())
        {
            LogPrint(GlobalLog, "Water damping table %s refused: %s\n", name.c_str(), fault.c_str());
            if (refused && refused->empty())
                *refused = name;
            continue;
        }
        const float* from = tables.data();
        for (auto& [camera, grid] : m_Grids)
        {
            grid.Damping.assign(from, from + points);
            from += points;
        }
        return true;
    }
    return false;
}

bool CWaterSurface::SaveDamping(const std::string& folder, const std::string& replacing) const
{
    const bool replace = !replacing.empty() && FileExists(folder + replacing);
    const std::string path = replace ? folder + replacing : FindFreeTablePath(folder);
    if (path.empty())
        return false;
    std::unique_ptr<FILE, SFileCloser> file(fopen(path.c_str(), "wb"));
    const auto fail = [&path, &file]() {
        LogPrint(GlobalLog, "FAILED to save water damping information to %s\n", path.c_str());
        // A short table would only take up a number: the reader refuses its size.
        if (file)
        {
            file.reset();
            DeleteFileA(path.c_str());
        }
        return false;
    };
    if (!file)
        return fail();
    for (const auto& [camera, grid] : m_Grids)
    {
        if (fwrite(grid.Damping.data(), sizeof(float), grid.Damping.size(), file.get()) != grid.Damping.size())
            return fail();
    }
    if (fflush(file.get()) != 0)
        return fail();
    return true;
}
