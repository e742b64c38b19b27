// A device that lets a benchmark time the engine's own work apart from the rendering: it hands every
// call on to the real device it wraps, except that while drawing is off the calls that make pixels
// (Clear, the Draw* calls, StretchRect, ColorFill) and Present return at once as done. With Wine's
// Direct3D on the program's own thread (the prefix's "csmt" = 0) those calls are where the frame is
// rendered, so a frame with drawing off costs the engine's updates, culling, sorting and state
// setting, as the real device takes them, and nothing of the drawing:
//
//   ComRef<IDrawSkippingDevice> device = MakeDrawSkippingDevice(real);
//   CDeviceManager::GetInstance()->SetDevice(device.Get());   // everything goes through it
//   device->SetDrawing(false);
//   ... time a frame ...
//   device->SetDrawing(true);
//
// The object counts its own references and keeps one to the real device; what the real device
// makes (textures, buffers, surfaces) is the real device's, shared through the wrapper.
#pragma once

#include "Engine/Utils/ComRef.h"

#include <windows.h>
#include <d3d9.h>

class IDrawSkippingDevice : public IDirect3DDevice9
{
public:
    // On at first: the device draws as the real one does.
    virtual void SetDrawing(bool drawing) = 0;

protected:
    virtual ~IDrawSkippingDevice() = default;
};

ComRef<IDrawSkippingDevice> MakeDrawSkippingDevice(IDirect3DDevice9* real);
