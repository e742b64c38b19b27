// The fading on-screen captions of the running screensaver (the F1 help): each caption fades in,
// stays and fades out on the caption clock, drawn over a black shadow. One list a process, made on
// first use; whoever shows a caption adds it, and the frame queues the visible ones once:
//   CaptionList::GetInstance()->AddCaption("F1", x, y, colour, scale, delay, duration);
//   CaptionList::GetInstance()->Draw(overlayText);
#pragma once

#include "Engine/Utils/LocalTimer.h"
#include "Engine/Utils/Singleton.h"

#include <cstdint>
#include <string>
#include <vector>

class CachedText;

class CaptionList : public singleton<CaptionList>
{
public:
    struct Caption
    {
        std::string text;
        // Seconds of the caption clock.
        float fStartTime = 0;
        float fDuration = 0;
        // Pixels of the top-left corner.
        float x = 0;
        float y = 0;
        float color[4] = {};
        float fScale = 1;
        // 0-255, as last drawn.
        int nAlpha = 0;
    };

    CaptionList();

    // Shows the text from delay seconds from now on, for duration seconds.
    void AddCaption(const std::string& text, float x, float y, const float color[4], float scale, float delay,
                    float duration);
    // Drops the captions whose time is over and queues the visible ones, shadow first.
    void Draw(CachedText& text);

    void SetFadeTimes(float fadeIn, float fadeOut);
    float GetFadeInTime() const { return m_fFadeInTime; }
    float GetFadeOutTime() const { return m_fFadeOutTime; }
    // The caption is drawn this far up and left of its shadow.
    void SetShadowOffset(float x, float y);
    uint32_t GetCount() const { return static_cast<uint32_t>(m_Captions.size()); }
    // The alpha of the first caption as last drawn, 0 without captions; the index is not used.
    int GetFirstAlpha(uint32_t index) const;
    // 0 when out of range.
    float GetStartTime(uint32_t index) const;
    // Ignored when out of range.
    void SetStartTime(uint32_t index, float time);
    const std::vector<Caption>& GetCaptions() const { return m_Captions; }
    // The caption clock: the global game clock's seconds since the list was made.
    float GetTime() { return static_cast<float>(m_Clock.GetTime()); }

private:
    float m_fFadeInTime = 0.25f;
    float m_fFadeOutTime = 0.25f;
    float m_fShadowOffsetX = 0.8f;
    float m_fShadowOffsetY = 0.9f;
    CLocalTimer m_Clock;
    std::vector<Caption> m_Captions;
};
