// A music track played by the system's DirectShow filters: any file a filter graph can render
// (MP3, WMA, WAV and the like). The object's thread waits for the graph's events: at the end of
// a looped play it runs the graph again from its start; at the end of a play once it stops and
// rewinds it. A graph that aborts with an error is stopped the same way, so that its
// owner sees it stop. A file with video plays its sound without opening a video window.
//   DirectShowObject track;
//   if (track.Init() && track.RenderFile(path))
//       track.Play(false);
// COM must be initialised on the calling thread. All operations but Run belong to the main thread;
// the lock keeps the thread's end-of-track handling and the main thread's play and stop apart.
#pragma once

#include "MutableVolume.h"
#include "ThreadImpl.h"

#include "Engine/Utils/ComRef.h"

#include <windows.h>
// dshow.h would bring strsafe.h, which renames the C library's string functions that the standard
// library's headers use.
#ifndef NO_DSHOW_STRSAFE
#define NO_DSHOW_STRSAFE
#endif
#include <dshow.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

class DirectShowObject : public CThreadImpl<DirectShowObject>
{
public:
    enum EState : int32_t
    {
        kNotInitialised = 0,
        kStopped = 1,
        kPlaying = 2,
        kPaused = 3,
    };

    DirectShowObject();
    DirectShowObject(const DirectShowObject&) = delete;
    DirectShowObject& operator=(const DirectShowObject&) = delete;
    // Stops a playing graph, then releases it.
    ~DirectShowObject() override;

    // Makes the filter graph and takes its interfaces (once).
    bool Init();
    bool RenderFile(const std::string& path);
    // What the graph answered to the last RenderFile.
    HRESULT GetRenderResult() const { return m_hrRendered; }
    // Ends the thread and releases the graph's interfaces.
    void Release();

    bool Play(bool looped);
    bool Stop();
    bool Pause();
    // Runs the graph again after Pause.
    bool Resume();
    bool Rewind();
    bool IsPlaying() const { return m_iState == kPlaying; }
    EState GetState() const { return static_cast<EState>(m_iState.load()); }

    float GetDuration() const;
    float GetPosition() const;

    bool SetVolume(uint32_t percent);
    uint32_t GetVolume() const;
    void ToggleMute();

    // The thread.
    DWORD Run();

private:
    void HandleGraphEvents();
    void OnPlayEnded(bool completed);
    bool StopLocked();
    bool PutVolume(LONG millibels);

    ComRef<IGraphBuilder> m_pGraphBuilder;
    ComRef<IMediaControl> m_pMediaControl;
    ComRef<IMediaPosition> m_pMediaPosition;
    ComRef<IMediaEvent> m_pMediaEvent;
    ComRef<IBasicAudio> m_pBasicAudio;
    CMutableVolume m_Volume;
    std::atomic<bool> m_bLooped{false};
    std::atomic<int32_t> m_iState{kNotInitialised};
    std::recursive_mutex m_Lock;
    HRESULT m_hrRendered = S_OK;
};
