// The SDL host's speaker: a square-wave tone through the sound card.
#pragma once

namespace sdlhost {

void StartTone(int hz);
void StopTone();
// Gives the sound system back once a stopped tone has played out.
void CloseAudioWhenSilent();
// Closes the sound device at once, whatever it still plays.
void CloseAudioDevice();

}  // namespace sdlhost
