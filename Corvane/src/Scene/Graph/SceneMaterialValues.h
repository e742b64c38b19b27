// The scene's side of the values the material passes read (the applied lights, the current camera's
// position): registered with the effects room, which knows the scene only through that interface.
#pragma once

// Makes the scene's values the materials' source; called whenever a light list or a camera is applied.
void RegisterSceneMaterialValues();
