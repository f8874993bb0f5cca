#pragma once

#include <SDL2/SDL.h>

namespace host::dsound {

// Every SDL audio call the DirectSound stand-in makes, listed once, so the audio surface it depends on is in one
// place.
#define HOST_SDL_AUDIO_FUNCTIONS(X) \
    X(SDL_WasInit)                  \
    X(SDL_InitSubSystem)            \
    X(SDL_QuitSubSystem)            \
    X(SDL_GetError)                 \
    X(SDL_GetCurrentAudioDriver)    \
    X(SDL_OpenAudioDevice)          \
    X(SDL_PauseAudioDevice)         \
    X(SDL_CloseAudioDevice)

struct SdlAudio {
#define HOST_SDL_AUDIO_MEMBER(name) decltype(&::name) name = &::name;
    HOST_SDL_AUDIO_FUNCTIONS(HOST_SDL_AUDIO_MEMBER)
#undef HOST_SDL_AUDIO_MEMBER
};

const SdlAudio& Sdl();

// Logs a failed SDL audio call with SDL's error text and the caller's file and line; answers ok.
bool CheckSdlAudio(bool ok, const char* call, const char* file, int line);

}  // namespace host::dsound

#define HOST_SDL_AUDIO_CHECK(ok, call) ::host::dsound::CheckSdlAudio((ok), (call), __FILE__, __LINE__)
