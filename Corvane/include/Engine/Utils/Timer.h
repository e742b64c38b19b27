// The time-source interface of every clock in the engine. All times are seconds in double
// precision; setters take floats. The global game clock (GetGlobalTimer) is advanced once a frame by
// the main loop, and everything that animates keeps a local clock that follows it.
#pragma once

class CTimer
{
public:
    // Virtual so that the owner of the global clock can free it through this interface.
    virtual ~CTimer() = default;

    virtual void SetSpeed(float speed) {}
    virtual double GetSpeed() const { return 0; }
    virtual void Update() {}
    // Not const: a local clock advances when it is read.
    virtual double GetTime() = 0;
    virtual void SetTime(float time) {}
    virtual double GetFrameDelta() const { return 0; }
    virtual double GetAverageFrameTime() const { return 0; }
    virtual void SetFrameDelta(float delta) {}
    virtual void Pause() {}
    virtual void Resume() {}
};
