// The four kinds of back-end a music track plays through, each behind IMusicBackEnd: a static
// sound, a DirectShow graph, an Ogg stream, and a stream of the outside audio library. The track's
// volume reaches each as a percent; each keeps its own mute state.
#pragma once

#include "Engine/Sound/MusicBackEnd.h"

#include <memory>

class CBassLibrary;
class COggStream;
class DirectShowObject;
class SoundObject;

std::unique_ptr<IMusicBackEnd> MakeSoundObjectMusic(std::unique_ptr<SoundObject> sound);
std::unique_ptr<IMusicBackEnd> MakeDirectShowMusic(std::unique_ptr<DirectShowObject> graph);
std::unique_ptr<IMusicBackEnd> MakeOggStreamMusic(std::unique_ptr<COggStream> stream);
// The library keeps one stream volume for all its streams: a track sets it to its own volume
// whenever it starts and whenever its volume or mute changes while it plays, so each track keeps
// a volume of its own.
std::unique_ptr<IMusicBackEnd> MakeLibraryMusic(CBassLibrary& library, uint32_t stream);
