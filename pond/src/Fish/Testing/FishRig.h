// A fish's scene objects made in a test, named as the pond pack names them: the root dummy with
// the body and eyes, nine spine bones from the snout (12 ahead of the root) to the tail (48
// behind), each with its local +y up so that turning about it bends the body sideways, jaw, gill
// and fin bones, the marker
// dummies, and the two skin materials with a texture each. Names listed in leave out are not made.
//   Scene scene;
//   AddFishRig(scene, 1, {});
#pragma once

#include <cstdint>
#include <set>
#include <string>

class Scene;
struct IDirect3DBaseTexture9;

// A texture that is never drawn, only compared: its number as the pointer.
IDirect3DBaseTexture9* FakeTexture(uintptr_t number);

void AddFishRig(Scene& scene, int32_t fishNumber, const std::set<std::string>& leaveOut);
// "Fish %02i" and "Fish %02i_01" with the fake textures as the first frames of their skin maps.
void AddSkinMaterials(Scene& scene, int32_t number, IDirect3DBaseTexture9* body, IDirect3DBaseTexture9* fin);
