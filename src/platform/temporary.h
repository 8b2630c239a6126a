// The temporary being written: the hidden file a writer fills beside the file it will replace.
// Its name is kept here while it exists, so that every way the program can end without the
// writer's own cleanup (a lost display, a fatal signal, a fatal error) removes it. Lower floors
// remove it through RemoveTemporary alone, which is safe in a signal handler and after a
// connection to the display is lost.
#pragma once

namespace platform {

// The writer names the temporary it created, and forgets it once it is gone or has taken the
// place of its target. A name the system took fits the fixed buffer that keeps it.
void KeepTemporary(const char* path);
void ForgetTemporary();

// Removes the kept temporary, if there is one: async-signal-safe (unlink only).
void RemoveTemporary();

// At start, for the window program and every command: a write past the file-size limit fails
// (EFBIG, as a full disk fails) instead of ending the program, and the signals that end it
// remove the temporary first.
void GuardFileWrites();

}  // namespace platform
