// The SDL host's state, one block nested by concern: the window, what it shows, the keyboard,
// the pointer and the sound. Only the SDL host's own files include it.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/keys.h"
#include "platform/pc.h"

namespace sdlhost {

// A key that went down and may still be followed by the text it types.
struct PendingKey {
  bool Waiting;
  std::uint8_t Scan;
  platform::KeyModifier Modifier;
  bool Unnamed;  // the layout gives the key no symbol SDL knows, as for a dead key
  bool AfterNamedTaken;  // the key before it was taken by the input method though SDL names it
};

struct SdlState {
  bool VideoUp;  // SDL's video started; without it there is no input to wait for

  struct {
    SDL_Window* Handle;
    int StartScale;
    bool Fullscreen;
    bool Borderless;    // fullscreen as a borderless window at the display's bounds
    SDL_Rect Windowed;  // where the borderless window came from
  } Window;

  // What the window surface holds, to draw only the pixels that changed.
  struct {
    Uint64 RefreshMs = 16;
    Uint64 LastPresent;
    bool NeedsPresent;  // the window lost its contents (exposed, resized)
    std::uint8_t Shown[platform::VideoMemory::Width * platform::VideoMemory::Height];
    platform::Rgb ShownPalette[16];
    bool ShownValid;
    // The surface last drawn into; another one (resized, made anew) holds nothing of ours.
    SDL_Surface* Surface;
    int SurfaceW, SurfaceH;
  } Presentation;

  struct {
    bool SkipText;  // the key just delivered was a Ctrl or Alt combination; drop its text
    PendingKey Pending;
    bool NamedKeyTaken;  // the last key was taken by the input method though SDL names it
    std::uint8_t ShiftFlags;
  } Keyboard;

  struct {
    // Where the platform last heard the pointer is.
    int X = platform::VideoMemory::Width / 2;
    int Y = platform::VideoMemory::Height / 2;
    std::uint16_t Buttons;
  } Pointer;

  // The speaker; touched by the audio thread under the device lock. Sound starts only for a
  // tone and is given back as soon as the tone has played out, so that a silent program keeps
  // no sound thread awake.
  struct {
    bool Failed;  // the sound system does not start: the program stays silent
    SDL_AudioDeviceID Device;
    Uint32 ToneEndEvent;  // the audio thread's word that a stopped tone has played out
    bool PlayedOut;
    int ToneHz;
    bool ToneOn;
    Uint64 ToneStart;
    long TonePlayed;  // samples of the current tone played so far
    long ToneOwed;    // samples still to play after the tone was stopped
    double Phase;
  } Sound;
};

// Set to its start values by each Start.
extern SdlState Sdl;

}  // namespace sdlhost
