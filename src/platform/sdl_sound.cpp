// The SDL host's speaker: a tone synthesiser fed by SDL's audio thread, and the sound device,
// opened for a tone and given back when it has played out.
#include "platform/sdl_sound.h"

#include <SDL.h>

#include <algorithm>

#include "platform/sdl_state.h"

namespace sdlhost {

namespace {

constexpr int AudioRate = 44100;
constexpr int ToneAmplitude = 4000;

// A whole buffer of silence after a stopped tone means its end has gone to the sound card: the
// device may close, and the host's wait is woken to close it.
void AudioCallback(void*, Uint8* stream, int bytes) {
  auto& sound = Sdl.Sound;
  auto* out = reinterpret_cast<Sint16*>(stream);
  int count = bytes / 2;
  bool silent = true;
  for (int i = 0; i < count; ++i) {
    bool sounding = sound.ToneHz > 0 && (sound.ToneOn || sound.ToneOwed > 0);
    if (!sounding) {
      out[i] = 0;
      continue;
    }
    silent = false;
    sound.Phase += static_cast<double>(sound.ToneHz) / AudioRate;
    if (sound.Phase >= 1.0) sound.Phase -= 1.0;
    out[i] = static_cast<Sint16>(sound.Phase < 0.5 ? ToneAmplitude : -ToneAmplitude);
    if (sound.ToneOn) ++sound.TonePlayed;
    else --sound.ToneOwed;
  }
  if (!silent || sound.ToneOn || sound.PlayedOut) return;
  sound.PlayedOut = true;
  if (sound.ToneEndEvent == static_cast<Uint32>(-1)) return;  // no event type left: the next poll closes it
  SDL_Event end{};
  end.type = sound.ToneEndEvent;
  SDL_PushEvent(&end);
}

// The sound system starts with the first tone; one that cannot start is not tried again.
bool OpenAudioDevice() {
  auto& sound = Sdl.Sound;
  if (sound.Device) return true;
  if (sound.Failed) return false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    sound.Failed = true;
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = AudioRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 256;
  want.callback = AudioCallback;
  sound.Device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (!sound.Device) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SDL_PauseAudioDevice(sound.Device, 0);
  return true;
}

}  // namespace

void StartTone(int hz) {
  if (!OpenAudioDevice()) return;
  auto& sound = Sdl.Sound;
  SDL_LockAudioDevice(sound.Device);
  sound.ToneHz = hz;
  sound.ToneOn = true;
  sound.ToneStart = SDL_GetTicks64();
  sound.TonePlayed = 0;
  sound.ToneOwed = 0;
  sound.PlayedOut = false;
  SDL_UnlockAudioDevice(sound.Device);
}

// A short tone may end before the sound card asked for any of it: what it still owes of its
// length is played after the stop.
void StopTone() {
  auto& sound = Sdl.Sound;
  if (!sound.Device) return;
  SDL_LockAudioDevice(sound.Device);
  if (sound.ToneOn) {
    long lasted = static_cast<long>((SDL_GetTicks64() - sound.ToneStart) * AudioRate / 1000);
    sound.ToneOwed = std::max(0L, lasted - sound.TonePlayed);
    sound.ToneOn = false;
  }
  SDL_UnlockAudioDevice(sound.Device);
}

// The sound system is given back whole: some drivers keep a thread that looks for new sound
// cards for as long as it runs.
void CloseAudioWhenSilent() {
  auto& sound = Sdl.Sound;
  if (!sound.Device) return;
  SDL_LockAudioDevice(sound.Device);
  bool playedOut = sound.PlayedOut;
  SDL_UnlockAudioDevice(sound.Device);
  if (!playedOut) return;
  SDL_CloseAudioDevice(sound.Device);
  sound.Device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void CloseAudioDevice() {
  if (Sdl.Sound.Device) SDL_CloseAudioDevice(Sdl.Sound.Device);
  Sdl.Sound.Device = 0;
}

}  // namespace sdlhost
