// The SDL2 host: start and stop, the event pump that feeds the platform, the pointer, and the
// guards of a desktop that fails (no display, a lost X connection, quit signals during a wait).
#include "platform/sdl_host.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>
#include <semaphore.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host.h"
#include "platform/pc.h"
#include "platform/sdl_keyboard.h"
#include "platform/sdl_sound.h"
#include "platform/sdl_state.h"
#include "platform/sdl_window.h"
#include "platform/temporary.h"

namespace sdlhost {

namespace {

// Without video no event can come, so a wait for one is only a pause of this length.
constexpr int PauseWithoutVideoMs = 50;

void PointerAt(int outputX, int outputY) {
  // Window coordinates are in points; the window may have more pixels.
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(Sdl.Window.Handle, &ww, &wh);
  OutputSize(&ow, &oh);
  if (ww > 0 && wh > 0) {
    outputX = outputX * ow / ww;
    outputY = outputY * oh / wh;
  }
  int x = 0, y = 0;
  OutputToScreen(DrawRectFor(ow, oh), outputX, outputY, &x, &y);
  if (x == Sdl.Pointer.X && y == Sdl.Pointer.Y) return;
  Sdl.Pointer.X = x;
  Sdl.Pointer.Y = y;
  platform::HostPointer(x, y);
}

// The scale the screen is drawn at in the window as it is now.
int Scale() {
  int ow = 0, oh = 0;
  OutputSize(&ow, &oh);
  return DrawRectFor(ow, oh).Scale;
}

void ButtonChanged(const SDL_MouseButtonEvent& e) {
  std::uint16_t bit = e.button == SDL_BUTTON_LEFT ? 1 : e.button == SDL_BUTTON_RIGHT ? 2
                      : e.button == SDL_BUTTON_MIDDLE ? 4 : 0;
  if (bit == 0) return;
  std::uint16_t& buttons = Sdl.Pointer.Buttons;
  buttons = static_cast<std::uint16_t>(e.state == SDL_PRESSED ? buttons | bit : buttons & ~bit);
  platform::HostButtons(buttons);
}

void Handle(const SDL_Event& e) {
  if (e.type == Sdl.Sound.ToneEndEvent) return;  // only wakes the wait; may come between a key and its text
  if (e.type != SDL_TEXTINPUT) ResolvePending();
  switch (e.type) {
    case SDL_QUIT: platform::HostQuit(); break;
    case SDL_KEYDOWN:
      if (KeyDown(e.key)) ToggleFullscreen();
      break;
    case SDL_KEYUP: TakeShiftFlags(); break;
    case SDL_TEXTINPUT: TextInput(e.text.text); break;
    case SDL_MOUSEMOTION: PointerAt(e.motion.x, e.motion.y); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      PointerAt(e.button.x, e.button.y);
      ButtonChanged(e.button);
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        Sdl.Presentation.NeedsPresent = true;
      }
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) TakeShiftFlags();
      break;
    default: break;
  }
}

bool IsButtonEvent(const SDL_Event& e) {
  return e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP;
}

// A change of the buttons is taken only by a waiting poll, and ends its batch: a program reads
// the keyboard and the mouse with several polls in a row, and must see every state of a quick
// click. The events after it stay queued for the next poll.
// An idle wait sleeps in SDL until any event comes, one pushed by another thread included (the
// end of a tone), with no timeout unless a frame waits for the next display refresh.
void PollEvents(int waitMs) {
  CloseAudioWhenSilent();
  if (!Sdl.VideoUp) {
    if (waitMs > 0) SDL_Delay(static_cast<Uint32>(std::min(waitMs, PauseWithoutVideoMs)));
    return;
  }
  bool waiting = waitMs > 0;
  if (platform::Video.Dirty || Sdl.Presentation.NeedsPresent) {
    waitMs = std::min(waitMs, static_cast<int>(MsUntilNextFrame()));
  }
  if (waitMs == platform::WaitUntilEvent) SDL_WaitEvent(nullptr);
  else if (waitMs > 0) SDL_WaitEventTimeout(nullptr, waitMs);
  SDL_PumpEvents();
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
    bool button = IsButtonEvent(e);
    if (button && !waiting) break;
    SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    Handle(e);
    if (button) break;
  }
  ResolvePending();
  CloseAudioWhenSilent();
  if (Sdl.Presentation.NeedsPresent) Present();
}

void WarpPointer(int x, int y) {
  // The program following the host's own pointer is no move of the program's.
  SDL_Window* window = Sdl.Window.Handle;
  if (!window || (x == Sdl.Pointer.X && y == Sdl.Pointer.Y)) return;
  if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_MOUSE_FOCUS)) return;
  int ox = 0, oy = 0, ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(window, &ww, &wh);
  OutputSize(&ow, &oh);
  ScreenToOutput(DrawRectFor(ow, oh), x, y, &ox, &oy);
  if (ow > 0 && oh > 0) {
    ox = ox * ww / ow;
    oy = oy * wh / oh;
  }
  Sdl.Pointer.X = x;
  Sdl.Pointer.Y = y;
  SDL_WarpMouseInWindow(window, ox, oy);
}

// Input typed meanwhile stays queued and is taken by the next poll.
void Sleep(int ms) { SDL_Delay(static_cast<Uint32>(ms)); }

// Gives back what an earlier Start took, so that the host can be started afresh.
void Stop() {
  CloseAudioDevice();
  DestroyWindow();
  if (Sdl.VideoUp) SDL_Quit();
  Sdl.VideoUp = false;
}

// Video drivers that show nothing: SDL falls back to them when it finds no display.
bool ShowsNothing(const char* driver) {
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// Xlib's own handler for a lost connection calls exit, whose handlers talk to the dead
// connection again and never return. This one removes a file being written, says so and leaves
// at once.
int DisplayLost(void*) {
  platform::RemoveTemporary();
  constexpr char Message[] = "korvane: the connection to the display was lost\n";
  ssize_t written = write(STDERR_FILENO, Message, sizeof Message - 1);
  (void)written;
  _exit(1);
}

// SDL loads Xlib itself; the handler goes into that very library, taken without loading it.
void GuardXConnection() {
  if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") != 0) return;
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return;
  using IOErrorHandler = int (*)(void*);  // the Display* is not looked into
  auto setHandler = reinterpret_cast<IOErrorHandler (*)(IOErrorHandler)>(dlsym(xlib, "XSetIOErrorHandler"));
  if (setHandler) setHandler(DisplayLost);
  dlclose(xlib);
}

// SDL wakes its own waits with a message sent to the window over a second connection, and the
// server may take the window's end on the first connection before that message, most of all
// on a busy machine. The error comes back when SDL closes the second connection, where Xlib's
// own handler would end the program with exit code 1 after the close box or "Exit". A message
// to a window that is gone is harmless; every other error goes on to the handler before. SDL
// keeps the handler it finds at its start and puts it back before it closes its connections,
// so this one is set before SDL starts.
XErrorHandler XErrorBefore = nullptr;

int IgnoreMessageToAGoneWindow(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return XErrorBefore ? XErrorBefore(display, error) : 0;
}

void IgnoreMessagesToGoneWindows() {
  static bool set = false;
  if (set) return;
  set = true;
  XErrorBefore = XSetErrorHandler(IgnoreMessageToAGoneWindow);
}

// A quit signal must end a waiting poll. Its handler may only post this semaphore; the thread
// waiting on it pushes the event that wakes the poll (pushing takes locks and memory).
sem_t SignalPosted;

int PushWakeEvents(void*) {
  for (;;) {
    if (sem_wait(&SignalPosted) != 0) continue;
    SDL_Event wake{};
    wake.type = SDL_USEREVENT;
    SDL_PushEvent(&wake);
  }
}

void WakeFromSignal() { sem_post(&SignalPosted); }

void CatchQuitSignalsAndWake() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  sem_init(&SignalPosted, 0, 0);
  SDL_DetachThread(SDL_CreateThread(PushWakeEvents, "signal wake", nullptr));
  platform::CatchQuitSignals();
}

}  // namespace

void Start(DisplayNeed need) {
  Stop();
  Sdl = SdlState{};
  // The quit signals are the platform's (CatchQuitSignals), not turned into SDL's quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  IgnoreMessagesToGoneWindows();
  Sdl.VideoUp = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  if (Sdl.VideoUp && need == VisibleDisplay && ShowsNothing(SDL_GetCurrentVideoDriver())) {
    std::fprintf(stderr,
                 "korvane: no display found (the video driver \"%s\" shows nothing); "
                 "set DISPLAY or WAYLAND_DISPLAY to the display to use\n",
                 SDL_GetCurrentVideoDriver());
    SDL_Quit();
    Sdl.VideoUp = false;
  } else if (Sdl.VideoUp) {
    GuardXConnection();
    static bool stopAtExit = (std::atexit(Stop), true);
    (void)stopAtExit;
    SDL_Rect usable{};
    Sdl.Window.StartScale = SDL_GetDisplayUsableBounds(0, &usable) == 0 ? WindowScaleFor(usable.w, usable.h) : 1;
    Sdl.Sound.ToneEndEvent = SDL_RegisterEvents(1);
  } else {
    std::fprintf(stderr, "korvane: no display: %s\n", SDL_GetError());
  }
  CatchQuitSignalsAndWake();
  platform::InstallHost({.Display = Sdl.VideoUp ? platform::Vga16 : platform::NoAdapter,
                         .HasMouse = Sdl.VideoUp,
                         .PollEvents = PollEvents,
                         .Present = Present,
                         .WarpPointer = WarpPointer,
                         .StartTone = StartTone,
                         .StopTone = StopTone,
                         .Sleep = Sleep,
                         .Clock = platform::SystemClock,
                         .ModeChanged = ModeChanged,
                         .WakeFromSignal = WakeFromSignal,
                         .Scale = Scale});
  platform::ResetHeap(platform::StandardHeapBudget);
}

}  // namespace sdlhost

extern "C" const sdlhost::SdlHostEntry KorvaneSdlHost{.Start = sdlhost::Start};
