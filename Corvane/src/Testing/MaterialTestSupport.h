// The material tests' fixture: the recording device, and an effect library over a memory storage
// that the tests fill with effect descriptions before the first material looks for one.
#pragma once

#include "Engine/Effects/EffectManager.h"
#include "Engine/Graphics/TexMap.h"
#include "MemoryStorage.h"
#include "RecordingDeviceFixture.h"

#include <cstdint>
#include <string>
#include <vector>

// One pass; with a variable name, its alpha reference reads that variable.
inline std::string OnePass(const std::string& variable = std::string(), const std::string& more = std::string())
{
    const std::string state =
        variable.empty() ? std::string() : "<RenderState State=\"AlphaRef\" Value=\"Variable:" + variable + "\"/>";
    return "<Pass>" + state + more + "</Pass>";
}

// An effect description: the condition's maps, then each technique with the same passes.
inline std::string EffectText(const std::string& name, const std::vector<std::string>& maps,
                              const std::vector<std::string>& passes,
                              const std::vector<std::string>& techniques = {"Only"})
{
    std::string text = "<Effect>\n<Name>" + name + "</Name>\n<Condition>";
    for (const std::string& map : maps)
        text += "<Texture>" + map + "</Texture>";
    text += "</Condition>\n";
    for (const std::string& technique : techniques)
    {
        text += "<Technique><Name>" + technique + "</Name>";
        for (const std::string& pass : passes)
            text += pass;
        text += "</Technique>\n";
    }
    return text + "</Effect>\n";
}

// A meta effect whose every expansion is cut inside its pass: the Lua block spares it the header's
// parse check, and only the compile finds the text not well-formed.
inline std::string CutMetaEffectText(const std::string& name, const std::vector<std::string>& maps)
{
    std::string text = "<Effect>\n<Name>" + name + "</Name>\n<Condition>";
    for (const std::string& map : maps)
        text += "<Texture>" + map + "</Texture>";
    return text + "</Condition>\n<Technique><Name>Cut<lua>print(1)</lua></Name><Pass>\n</Technique>\n</Effect>\n";
}

// Finds no image.
inline TextureImageLookup NoImages()
{
    return [](const std::string&, TextureData&) { return false; };
}

// Gives the map the texture-coordinate channel, without an image.
inline void SetChannel(Map& map, uint32_t channel)
{
    TextureMapDesc desc;
    desc.uTexCoordChannel = channel;
    map.LoadTextures(desc, NoImages(), nullptr, std::string());
}

class CMaterialFixture : public CRecordingDeviceFixture
{
protected:
    void SetUp() override
    {
        CRecordingDeviceFixture::SetUp();
        // Made over the test storage before a material would make it over the main storage.
        EffectManager::GetInstance(&m_Storage);
    }

    void AddEffect(const std::string& fileName, const std::string& text) { m_Storage.AddFile(fileName, text); }

    CMemoryStorage m_Storage;
};
