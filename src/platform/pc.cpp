// The emulated PC services: keyboard buffer, mouse driver, speaker, heap budget, clock,
// environment, console and the pump that feeds them from the installed host.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include "platform/host.h"
#include "platform/pc.h"

namespace platform {

namespace {

// The BIOS buffer holds 15 keys; a key typed into a full buffer is lost (the real BIOS beeps).
constexpr int KeyBufferSlots = 16;
// The wait of a busy program's look at its input: long enough to be a waiting poll, at which
// a host takes button changes, short enough to cost the work almost nothing.
constexpr int BriefWaitMs = 1;

struct KeyboardState {
  KeyStroke Buffer[KeyBufferSlots];
  int Head, Tail;            // Head == Tail: empty
  std::uint8_t ShiftFlags;
  std::uint8_t OwedScan;     // ReadKey returned 0 for an extended key; its scan code comes next
  bool ScanOwed;
};

struct MouseDriver {
  int X, Y;                  // where the host's pointer is, screen pixels
  std::uint16_t Buttons;
  std::int16_t MinX, MaxX, MinY, MaxY;
  std::int16_t MickeysX, MickeysY;
};

struct HeapState {
  std::int32_t Budget;
  std::int32_t Used;
};

struct PumpState {
  unsigned Deliveries;       // host input calls so far
  bool LastDelivered;        // the previous Pump took some input
};

KeyboardState Keyboard;
MouseDriver Mouse;
HeapState Heap = {StandardHeapBudget, 0};
PumpState Pumping;
QuitHandler OnQuit = nullptr;
// Set by the quit signals' handler, taken by the next Pump.
volatile std::sig_atomic_t QuitSignalled = 0;

void ResetMouse() {
  Mouse.MinX = 0;
  Mouse.MaxX = VideoMemory::Width - 1;
  Mouse.MinY = 0;
  Mouse.MaxY = VideoMemory::Height - 1;
  Mouse.MickeysX = 8;
  Mouse.MickeysY = 16;
}

std::int16_t DriverX() { return static_cast<std::int16_t>(std::clamp<int>(Mouse.X, Mouse.MinX, Mouse.MaxX)); }
std::int16_t DriverY() { return static_cast<std::int16_t>(std::clamp<int>(Mouse.Y, Mouse.MinY, Mouse.MaxY)); }

bool BufferEmpty() { return Keyboard.Head == Keyboard.Tail; }

void PresentIfDirty() {
  if (Video.Dirty && TheHost.Present) TheHost.Present();
}

void NoteQuitSignal(int) {
  QuitSignalled = 1;
  if (TheHost.WakeFromSignal) TheHost.WakeFromSignal();
}

void TakeQuitSignal() {
  if (!QuitSignalled) return;
  QuitSignalled = 0;
  HostQuit();
}

}  // namespace

// ---- Host side ------------------------------------------------------------------------------

void InstallHost(const Host& host) {
  TheHost = host;
  Keyboard = KeyboardState{};
  Mouse = MouseDriver{};
  Mouse.X = VideoMemory::Width / 2;
  Mouse.Y = VideoMemory::Height / 2;
  ResetMouse();
  Pumping = PumpState{};
  std::memset(Video.Pixels, 0, sizeof Video.Pixels);
  Video.Colours = 0;
  Video.Dirty = false;
  Video.WrittenFrom = Video.WrittenTo = 0;
  std::memset(Video.WrittenBlocks, 0, sizeof Video.WrittenBlocks);
}

void HostKey(std::uint8_t character, std::uint8_t scan) {
  ++Pumping.Deliveries;
  int next = (Keyboard.Tail + 1) % KeyBufferSlots;
  if (next == Keyboard.Head) return;
  Keyboard.Buffer[Keyboard.Tail] = {character, scan};
  Keyboard.Tail = next;
}

void HostShiftFlags(std::uint8_t flags) {
  ++Pumping.Deliveries;
  Keyboard.ShiftFlags = flags;
}

void HostPointer(int x, int y) {
  ++Pumping.Deliveries;
  Mouse.X = std::clamp(x, 0, VideoMemory::Width - 1);
  Mouse.Y = std::clamp(y, 0, VideoMemory::Height - 1);
}

void HostButtons(std::uint16_t buttons) {
  ++Pumping.Deliveries;
  Mouse.Buttons = buttons & 7;
}

QuitHandler SetQuitHandler(QuitHandler handler) {
  const QuitHandler previous = OnQuit;
  OnQuit = handler;
  return previous;
}

void HostQuit() {
  ++Pumping.Deliveries;
  if (OnQuit) {
    OnQuit();
    return;
  }
  std::fflush(stdout);
  std::exit(0);
}

void CatchQuitSignals() {
  struct sigaction action{};
  action.sa_handler = NoteQuitSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted reads and writes go on: the program ends at its next poll, not inside them.
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    // A signal ignored from the start stays ignored (nohup, a background job of a shell).
    struct sigaction before{};
    if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

// ---- The pump -------------------------------------------------------------------------------

namespace {

void PumpWaiting(int idleWaitMs) {
  PresentIfDirty();
  unsigned before = Pumping.Deliveries;
  if (TheHost.PollEvents) TheHost.PollEvents(Pumping.LastDelivered ? 0 : idleWaitMs);
  TakeQuitSignal();
  Pumping.LastDelivered = Pumping.Deliveries != before;
  PresentIfDirty();
}

}  // namespace

// Every loop of the program polls for input, so an idle one sleeps until the next event.
void Pump() { PumpWaiting(WaitUntilEvent); }

void PumpBriefly() { PumpWaiting(BriefWaitMs); }

bool TakeBufferedKey(KeyStroke* key) {
  if (BufferEmpty()) return false;
  *key = Keyboard.Buffer[Keyboard.Head];
  Keyboard.Head = (Keyboard.Head + 1) % KeyBufferSlots;
  return true;
}

MouseState CurrentMouse() { return {Mouse.Buttons, DriverX(), DriverY()}; }

// ---- Keyboard -------------------------------------------------------------------------------

bool BiosKeyAvailable(KeyStroke* key) {
  Pump();
  if (BufferEmpty()) return false;
  if (key) *key = Keyboard.Buffer[Keyboard.Head];
  return true;
}

KeyStroke BiosReadKey() {
  while (BufferEmpty()) Pump();
  KeyStroke key = Keyboard.Buffer[Keyboard.Head];
  Keyboard.Head = (Keyboard.Head + 1) % KeyBufferSlots;
  return key;
}

std::uint8_t BiosShiftFlags() {
  Pump();
  return Keyboard.ShiftFlags;
}

std::uint8_t CurrentShiftFlags() { return Keyboard.ShiftFlags; }

std::uint8_t ReadKey() {
  if (Keyboard.ScanOwed) {
    Keyboard.ScanOwed = false;
    return Keyboard.OwedScan;
  }
  KeyStroke key = BiosReadKey();
  if (key.Char == 0) {
    Keyboard.ScanOwed = true;
    Keyboard.OwedScan = key.Scan;
  }
  return key.Char;
}

bool KeyPressed() {
  if (Keyboard.ScanOwed) return true;
  return BiosKeyAvailable(nullptr);
}

// ---- Mouse driver ---------------------------------------------------------------------------

std::int16_t MouseReset() {
  if (!TheHost.HasMouse) return 0;
  ResetMouse();
  Mouse.X = (Mouse.MinX + Mouse.MaxX) / 2;
  Mouse.Y = (Mouse.MinY + Mouse.MaxY) / 2;
  if (TheHost.WarpPointer) TheHost.WarpPointer(Mouse.X, Mouse.Y);
  return -1;  // AX = FFFFh: a driver is installed
}

MouseState MouseRead() {
  Pump();
  return {Mouse.Buttons, DriverX(), DriverY()};
}

void MouseSetPosition(std::int16_t x, std::int16_t y) {
  Mouse.X = std::clamp<int>(x, Mouse.MinX, Mouse.MaxX);
  Mouse.Y = std::clamp<int>(y, Mouse.MinY, Mouse.MaxY);
  if (TheHost.WarpPointer) TheHost.WarpPointer(Mouse.X, Mouse.Y);
}

void MouseSetRangeX(std::int16_t min, std::int16_t max) {
  Mouse.MinX = min < max ? min : max;
  Mouse.MaxX = min < max ? max : min;
}

void MouseSetRangeY(std::int16_t min, std::int16_t max) {
  Mouse.MinY = min < max ? min : max;
  Mouse.MaxY = min < max ? max : min;
}

// The host reports absolute positions, so the ratio only needs keeping for the record.
void MouseSetMickeys(std::int16_t h, std::int16_t v) {
  Mouse.MickeysX = h;
  Mouse.MickeysY = v;
}

// ---- Speaker and timing ---------------------------------------------------------------------

void Sound(int hz) {
  if (TheHost.StartTone) TheHost.StartTone(hz);
}

void NoSound() {
  if (TheHost.StopTone) TheHost.StopTone();
}

void Delay(int ms) {
  PresentIfDirty();
  if (ms > 0 && TheHost.Sleep) TheHost.Sleep(ms);
}

// ---- Heap budget ----------------------------------------------------------------------------

std::int32_t MaxAvail() { return Heap.Budget > Heap.Used ? Heap.Budget - Heap.Used : 0; }

void* HeapAlloc(std::int32_t bytes) {
  if (bytes <= 0 || bytes > MaxAvail()) return nullptr;
  void* block = ::operator new(static_cast<std::size_t>(bytes), std::nothrow);
  if (block) Heap.Used += bytes;
  return block;
}

void HeapFree(void* block, std::int32_t bytes) {
  if (!block) return;
  ::operator delete(block);
  Heap.Used = bytes < Heap.Used ? Heap.Used - bytes : 0;
}

void SetHeapBudget(std::int32_t bytes) { Heap.Budget = bytes > 0 ? bytes : 0; }

void ResetHeap(std::int32_t budget) {
  SetHeapBudget(budget);
  Heap.Used = 0;
}

// ---- Clock, environment, console ------------------------------------------------------------

DateTime SystemClock() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

DateTime Now() {
  if (TheHost.Clock) return TheHost.Clock();
  return SystemClock();
}

std::string GetEnv(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? std::string(value) : std::string();
}

void WriteLine(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace platform
