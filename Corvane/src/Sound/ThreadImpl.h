// The worker threads of the music back-ends. A CThreadImpl<T> makes its thread when it is built;
// the thread first waits to be woken and then runs T::Run. Whenever Run has nothing to do it waits
// on the same wake event (WaitForWake) instead of suspending itself, so the owner wakes it with
// Wake. The owner ends it with Join: the quit event is set, Run sees it at its next wait and
// returns, and the thread is waited for. No thread is ever suspended or terminated from outside,
// so none is stopped while it holds a lock of DirectSound, DirectShow or the heap.
//   class CWorker : public CThreadImpl<CWorker> { public: DWORD Run(); ~CWorker() { Join(); } };
// A derived class joins in its own destructor, before the members its thread uses are gone.
// Made with EWorker::Manual there is no thread at all: a test drives the work by hand.
#pragma once

#include <windows.h>

enum class EWorker
{
    Thread,
    Manual,
};

// The thread handle and id; the managed form closes the handle with the object.
template <bool t_bManaged>
class CThreadT
{
public:
    CThreadT() = default;
    CThreadT(const CThreadT&) = delete;
    CThreadT& operator=(const CThreadT&) = delete;
    virtual ~CThreadT()
    {
        if (t_bManaged && m_hThread)
            CloseHandle(m_hThread);
    }

    // Null for a manual worker.
    virtual HANDLE GetHandle() const { return m_hThread; }
    DWORD GetThreadId() const { return m_dwThreadId; }

protected:
    HANDLE m_hThread = nullptr;
    DWORD m_dwThreadId = 0;
};

template <class T, class TBase = CThreadT<true>>
class CThreadImpl : public TBase
{
public:
    // What a wait ended with.
    enum class EWait
    {
        Quit,
        Woken,
        Other,
        TimedOut,
    };

    explicit CThreadImpl(EWorker worker = EWorker::Thread)
    {
        m_hWake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        m_hQuit = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        if (worker == EWorker::Thread && m_hWake && m_hQuit)
            this->m_hThread = CreateThread(nullptr, 0, &ThreadStart, this, 0, &this->m_dwThreadId);
    }
    ~CThreadImpl() override
    {
        Join();
        if (m_hWake)
            CloseHandle(m_hWake);
        if (m_hQuit)
            CloseHandle(m_hQuit);
    }

    // Wakes the thread from its wait; a wake while it works makes its next wait return at once.
    void Wake()
    {
        if (m_hWake)
            SetEvent(m_hWake);
    }

    // Asks the thread to end and waits until it has. Called by the owner, never by the thread.
    void Join()
    {
        if (m_hQuit)
            SetEvent(m_hQuit);
        if (this->m_hThread && !m_bJoined && GetCurrentThreadId() != this->m_dwThreadId)
        {
            WaitForSingleObject(this->m_hThread, INFINITE);
            m_bJoined = true;
        }
    }

    bool IsQuitting() const { return m_hQuit && WaitForSingleObject(m_hQuit, 0) == WAIT_OBJECT_0; }

protected:
    // For the thread: false once it is asked to end (then Run returns).
    bool WaitForWake(DWORD milliseconds) { return WaitForWakeOr(nullptr, milliseconds) != EWait::Quit; }

    // For the thread: waits for the quit event, a wake or the other handle (when there is one).
    EWait WaitForWakeOr(HANDLE other, DWORD milliseconds)
    {
        const HANDLE handles[3] = {m_hQuit, m_hWake, other};
        const DWORD count = other ? 3 : 2;
        switch (WaitForMultipleObjects(count, handles, FALSE, milliseconds))
        {
        case WAIT_OBJECT_0:
            return EWait::Quit;
        case WAIT_OBJECT_0 + 1:
            return EWait::Woken;
        case WAIT_OBJECT_0 + 2:
            return EWait::Other;
        case WAIT_TIMEOUT:
            return EWait::TimedOut;
        default:
            // A wait that fails cannot be repeated usefully: the thread ends.
            return EWait::Quit;
        }
    }

private:
    static DWORD WINAPI ThreadStart(LPVOID parameter)
    {
        auto* self = static_cast<CThreadImpl*>(parameter);
        // The owner is complete only once it first wakes the thread.
        if (self->WaitForWakeOr(nullptr, INFINITE) == EWait::Quit)
            return 0;
        // The wake that started the thread is for Run as well.
        SetEvent(self->m_hWake);
        return static_cast<T*>(self)->Run();
    }

    HANDLE m_hWake = nullptr;
    HANDLE m_hQuit = nullptr;
    bool m_bJoined = false;
};
