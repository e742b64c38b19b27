// Told after every piece of sound data loaded, so that a loading screen can be redrawn. One handler
// serves every sound object (SoundObject::SetLoadingProgressHandler); the process-wide list of
// sounds keeps it.
#pragma once

class CSoundLoadingProgressHandler
{
public:
    virtual void OnLoadingProgress(int step, int count) = 0;

protected:
    ~CSoundLoadingProgressHandler() = default;
};
