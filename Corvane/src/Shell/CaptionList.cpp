/*
 * Keeps timed captions, each starting at the list's current time plus its delay and lasting its
 * duration. Draw first drops captions past their end, then fades each showing one in and out and
 * queues two entries for it: a black shadow at the caption's position, then the coloured text
 * shifted up and left by the shadow offset. Index-based getters and setters ignore indices past
 * the list.
 */
#include "Engine/Shell/CaptionList.h"

#include "Engine/Overlay/CachedText.h"

#include <algorithm>

CaptionList::CaptionList() : m_Clock(1.0f, 0.0f, GetGlobalTimer())
{
}

void CaptionList::AddCaption(const std::string& text, float x, float y, const float color[4], float scale,
                             float delay, float duration)
{
    Caption caption;
    caption.text = text;
    caption.fStartTime = GetTime() + delay;
    caption.fDuration = duration;
    caption.x = x;
    caption.y = y;
    std::copy(color, color + 4, caption.color);
    caption.fScale = scale;
    m_Captions.push_back(caption);
}

void CaptionList::Draw(CachedText& text)
{
    const float now = GetTime();
    m_Captions.erase(std::remove_if(m_Captions.begin(), m_Captions.end(),
                                    [now](const Caption& caption) {
                                        // The strict comparison keeps a caption exactly at its end
                                        // for another frame; the loop below skips drawing it.
                                        return now - caption.fStartTime > caption.fDuration;
                                    }),
                     m_Captions.end());

    for (Caption& caption : m_Captions)
    {
        const float shown = now - caption.fStartTime;
        // A skipped caption keeps the alpha of its last drawn frame.
        if (shown <= 0.0f || shown >= caption.fDuration)
            continue;
        float alpha = caption.color[3];
        // Both fades scale linearly and both apply when they overlap; halfway into the fade-in the
        // alpha is halved.
        if (shown < m_fFadeInTime)
            alpha *= shown / m_fFadeInTime;
        if (shown > caption.fDuration - m_fFadeOutTime)
            alpha *= (caption.fDuration - shown) / m_fFadeOutTime;
        // Truncated, so half of 255 gives 127.
        caption.nAlpha = static_cast<int>(alpha * 255.0f);

        const float shadowPosition[2] = {caption.x, caption.y};
        const float shadowColor[4] = {0.0f, 0.0f, 0.0f, alpha};
        text.AddText(caption.text, shadowPosition, shadowColor, caption.fScale);
        const float position[2] = {caption.x - m_fShadowOffsetX, caption.y - m_fShadowOffsetY};
        const float color[4] = {caption.color[0], caption.color[1], caption.color[2], alpha};
        text.AddText(caption.text, position, color, caption.fScale);
    }
}

void CaptionList::SetFadeTimes(float fadeIn, float fadeOut)
{
    m_fFadeInTime = fadeIn;
    m_fFadeOutTime = fadeOut;
}

void CaptionList::SetShadowOffset(float x, float y)
{
    m_fShadowOffsetX = x;
    m_fShadowOffsetY = y;
}

// The index is ignored; the first caption's last alpha is reported, 0 for an empty list.
int CaptionList::GetFirstAlpha(uint32_t) const
{
    return m_Captions.empty() ? 0 : m_Captions.front().nAlpha;
}

float CaptionList::GetStartTime(uint32_t index) const
{
    return index < m_Captions.size() ? m_Captions[index].fStartTime : 0.0f;
}

void CaptionList::SetStartTime(uint32_t index, float time)
{
    if (index < m_Captions.size())
        m_Captions[index].fStartTime = time;
}
