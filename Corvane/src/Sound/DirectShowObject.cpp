/*
 * Plays a file through a DirectShow filter graph, with a background thread that watches the
 * graph's events to stop or loop the track at its end. Init builds the graph and takes its
 * control, event, position and audio interfaces, and RenderFile then builds the chain for one
 * file. Play, Pause, Resume and Stop drive the graph under a recursive lock that the thread's end
 * handling also takes. Play, Resume and Stop wake the thread once the lock is released. Release
 * calls Join before dropping the interfaces.
 */
#include "DirectShowObject.h"

#include "Engine/Sound/SoundVolume.h"
#include "Engine/Utils/Log.h"

#include <evcode.h>

namespace
{
// Takes one interface of the graph; a missing one is logged and its operations do nothing.
template <typename T>
void QueryGraph(IGraphBuilder* graph, REFIID iid, ComRef<T>& target, const char* failure)
{
    const HRESULT result = graph->QueryInterface(iid, reinterpret_cast<void**>(&target));
    if (FAILED(result))
        LogPrint(GlobalLog, failure, unsigned(result));
}

bool EndsPlay(long code)
{
    // Abort codes end a play without looping; EC_COMPLETE is handled apart because it may loop.
    return code == EC_USERABORT || code == EC_ERRORABORT || code == EC_ERRORABORTEX;
}
}  // namespace

DirectShowObject::DirectShowObject() = default;

DirectShowObject::~DirectShowObject()
{
    if (IsPlaying())
        Stop();
    Release();
}

bool DirectShowObject::Init()
{
    if (m_iState != kNotInitialised)
        return true;
    const HRESULT created = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                             reinterpret_cast<void**>(&m_pGraphBuilder));
    if (FAILED(created))
    {
        LogPrint(GlobalLog, "CoCreateInstance(CLSID_FilterGraph) FAILED: %x\n", unsigned(created));
        return false;
    }
    IGraphBuilder* const graph = m_pGraphBuilder.Get();
    QueryGraph(graph, IID_IMediaControl, m_pMediaControl, "m_pGraphBuilder->QueryInterface(IID_IMediaControl) FAILED: %x\n");
    QueryGraph(graph, IID_IMediaEvent, m_pMediaEvent, "m_pGraphBuilder->QueryInterface(IID_IMediaEvent) FAILED: %x\n");
    QueryGraph(graph, IID_IMediaPosition, m_pMediaPosition,
               "m_pGraphBuilder->QueryInterface(IID_IMediaPosition) FAILED: %x\n");
    QueryGraph(graph, IID_IBasicAudio, m_pBasicAudio, "m_pGraphBuilder->QueryInterface(IID_IBasicAudio) FAILED: %x\n");
    // Stopped even when some interfaces are missing; each method checks the one it needs.
    m_iState = kStopped;
    return true;
}

bool DirectShowObject::RenderFile(const std::string& path)
{
    if (!m_pGraphBuilder)
        return false;
    // The length counts the terminator; a failed conversion gives 0, and the buffer then holds one
    // null character, so an empty name is passed.
    const int length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    std::wstring widePath(length > 0 ? length : 1, L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, &widePath[0], length);
    const HRESULT rendered = m_pGraphBuilder->RenderFile(widePath.c_str(), nullptr);
    m_hrRendered = rendered;
    if (FAILED(rendered))
    {
        LogPrint(GlobalLog, "m_pGraphBuilder->RenderFile FAILED: %x\n", unsigned(rendered));
        return false;
    }
    // A file with a video stream is kept from opening its own window.
    ComRef<IVideoWindow> video;
    if (SUCCEEDED(m_pGraphBuilder->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&video))))
        video->put_AutoShow(OAFALSE);
    return true;
}

void DirectShowObject::Release()
{
    // Join comes first because the thread's loop uses the event interface without taking the lock.
    Join();
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_pBasicAudio.Reset();
    m_pMediaPosition.Reset();
    m_pMediaEvent.Reset();
    m_pMediaControl.Reset();
    m_pGraphBuilder.Reset();
    m_iState = kNotInitialised;
}

bool DirectShowObject::Play(bool looped)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        if (!m_pMediaControl)
            return false;
        // A playing graph is stopped and rewound first, so playing it again restarts from 0.
        if (m_iState == kPlaying)
            StopLocked();
        // The end of an earlier play must not end this one.
        if (m_pMediaEvent)
        {
            long code = 0;
            LONG_PTR first = 0;
            LONG_PTR second = 0;
            // Zero timeout: only events already queued are taken and freed.
            while (SUCCEEDED(m_pMediaEvent->GetEvent(&code, &first, &second, 0)))
                m_pMediaEvent->FreeEventParams(code, first, second);
        }
        const HRESULT run = m_pMediaControl->Run();
        if (FAILED(run))
        {
            LogPrint(GlobalLog, "m_pMediaControl->Run FAILED: %x\n", unsigned(run));
            return false;
        }
        // Set only after Run succeeded; a failed Run leaves the earlier state and loop choice.
        m_bLooped = looped;
        m_iState = kPlaying;
    }
    // The wake lets the thread move from waiting for a wake to waiting on the graph's events.
    Wake();
    return true;
}

bool DirectShowObject::Stop()
{
    const bool stopped = [this] {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        return StopLocked();
    }();
    // The thread leaves its wait on the graph's events.
    Wake();
    return stopped;
}

bool DirectShowObject::StopLocked()
{
    if (!m_pMediaControl)
        return false;
    // Already stopped is success without touching the graph; a paused graph is stopped and rewound
    // like a playing one.
    if (m_iState == kStopped)
        return true;
    const HRESULT stopped = m_pMediaControl->Stop();
    if (FAILED(stopped))
    {
        LogPrint(GlobalLog, "m_pMediaControl->Stop FAILED: %x\n", unsigned(stopped));
        return false;
    }
    // Rewinding here makes the next Run start at 0; a failed Stop leaves the state and position
    // unchanged.
    Rewind();
    m_iState = kStopped;
    return true;
}

bool DirectShowObject::Pause()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (!m_pMediaControl)
        return false;
    const HRESULT paused = m_pMediaControl->Pause();
    if (FAILED(paused))
    {
        LogPrint(GlobalLog, "m_pMediaControl->Pause FAILED: %x\n", unsigned(paused));
        return false;
    }
    // No wake follows: the thread keeps its wait until a graph event or a later wake, then sees
    // the paused state and waits only for a wake.
    m_iState = kPaused;
    return true;
}

bool DirectShowObject::Resume()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        if (!m_pMediaControl)
            return false;
        // Run goes on from the current position, since Pause did not rewind.
        const HRESULT run = m_pMediaControl->Run();
        if (FAILED(run))
        {
            LogPrint(GlobalLog, "m_pMediaControl->Run FAILED: %x\n", unsigned(run));
            return false;
        }
        m_iState = kPlaying;
    }
    Wake();
    return true;
}

bool DirectShowObject::Rewind()
{
    if (!m_pMediaPosition)
        return false;
    const HRESULT result = m_pMediaPosition->put_CurrentPosition(0.0);
    if (FAILED(result))
    {
        LogPrint(GlobalLog, "m_pMediaPosition->put_CurrentPosition FAILED: %x\n", unsigned(result));
        return false;
    }
    return true;
}

float DirectShowObject::GetDuration() const
{
    if (!m_pMediaPosition)
        return 0.0f;
    REFTIME seconds = 0.0;
    const HRESULT result = m_pMediaPosition->get_Duration(&seconds);
    if (FAILED(result))
    {
        LogPrint(GlobalLog, "m_pMediaPosition->get_Duration FAILED: %x\n", unsigned(result));
        return 0.0f;
    }
    return static_cast<float>(seconds);
}

float DirectShowObject::GetPosition() const
{
    if (!m_pMediaPosition)
        return 0.0f;
    REFTIME seconds = 0.0;
    const HRESULT result = m_pMediaPosition->get_CurrentPosition(&seconds);
    if (FAILED(result))
    {
        LogPrint(GlobalLog, "m_pMediaPosition->get_CurrentPosition FAILED: %x\n", unsigned(result));
        return 0.0f;
    }
    return static_cast<float>(seconds);
}

DWORD DirectShowObject::Run()
{
    // The thread ends with 1 when it has no event interface or handle to watch, and with 0 when
    // asked to quit.
    if (!m_pMediaEvent)
        return 1;
    OAEVENT event = 0;
    const HRESULT handle = m_pMediaEvent->GetEventHandle(&event);
    if (FAILED(handle))
    {
        LogPrint(GlobalLog, "m_pMediaEvent->GetEventHandle FAILED: %x\n", unsigned(handle));
        return 1;
    }
    for (;;)
    {
        // Not playing: only a wake from Play, Resume or Stop can change anything, so the graph's
        // handle is not watched.
        if (m_iState != kPlaying)
        {
            if (!WaitForWake(INFINITE))
                return 0;
            continue;
        }
        switch (WaitForWakeOr(reinterpret_cast<HANDLE>(event), INFINITE))
        {
        case EWait::Quit:
            return 0;
        case EWait::Other:
            HandleGraphEvents();
            break;
        default:
            break;
        }
    }
}

void DirectShowObject::HandleGraphEvents()
{
    long code = 0;
    LONG_PTR first = 0;
    LONG_PTR second = 0;
    // All queued events are handled in one pass; their parameters are freed at once because only
    // the code is used.
    while (SUCCEEDED(m_pMediaEvent->GetEvent(&code, &first, &second, 0)))
    {
        m_pMediaEvent->FreeEventParams(code, first, second);
        if (code == EC_COMPLETE)
            OnPlayEnded(true);
        else if (EndsPlay(code))
            OnPlayEnded(false);
    }
}

void DirectShowObject::OnPlayEnded(bool completed)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // An end that arrives after Stop or Pause changed the state is ignored.
    if (m_iState != kPlaying)
        return;
    // An abort, or the end of a track that does not loop, stops and rewinds it.
    if (!completed || !m_bLooped)
    {
        StopLocked();
        return;
    }
    // Rewinding the still running graph does not start it again everywhere (not on Wine): it is
    // stopped, rewound and run.
    const HRESULT stopped = m_pMediaControl->Stop();
    if (FAILED(stopped))
        LogPrint(GlobalLog, "m_pMediaControl->Stop FAILED: %x\n", unsigned(stopped));
    Rewind();
    const HRESULT run = m_pMediaControl->Run();
    if (FAILED(run))
    {
        LogPrint(GlobalLog, "m_pMediaControl->Run FAILED: %x\n", unsigned(run));
        // A failed restart marks it stopped, so the thread waits for a wake and the next Play
        // starts afresh.
        m_iState = kStopped;
    }
}

bool DirectShowObject::SetVolume(uint32_t percent)
{
    // False without an audio interface; otherwise m_Volume.Set answers, given PutVolume to apply a
    // level in millibels.
    return m_pBasicAudio && m_Volume.Set(percent, [this](LONG millibels) { return PutVolume(millibels); });
}

bool DirectShowObject::PutVolume(LONG millibels)
{
    const HRESULT result = m_pBasicAudio->put_Volume(millibels);
    if (FAILED(result))
    {
        LogPrint(GlobalLog, "m_pBasicAudio->put_Volume FAILED: %x\n", unsigned(result));
        return false;
    }
    return true;
}

uint32_t DirectShowObject::GetVolume() const
{
    if (!m_pBasicAudio)
        return 0;
    long millibels = 0;
    const HRESULT result = m_pBasicAudio->get_Volume(&millibels);
    if (FAILED(result))
    {
        LogPrint(GlobalLog, "m_pBasicAudio->get_Volume FAILED: %x\n", unsigned(result));
        return 0;
    }
    // The graph's level in millibels is turned back into the volume scale used by SetVolume.
    return MillibelsToVolume(millibels);
}

void DirectShowObject::ToggleMute()
{
    // Nothing happens without an audio interface; otherwise the toggle gets a reader of the
    // current volume and the millibel writer.
    if (m_pBasicAudio)
        m_Volume.Toggle([this] { return GetVolume(); }, [this](LONG millibels) { return PutVolume(millibels); });
}
