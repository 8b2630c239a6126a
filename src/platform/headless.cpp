// The headless host: scenario steps in, PNG files out, a fixed clock and heap budget.
#include "platform/headless.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/keys.h"

namespace headless {

namespace {

// A program that polls this often after the quit request is taken to be stuck.
constexpr long PollsAllowedAfterQuit = 100000;

enum StepKind : std::uint8_t {
  MoveStep, ButtonsStep, KeyStep, ShiftStep, CallStep, ScreenshotStep, IdleStep, BeepsStep
};

// A and B hold the pointer position, the character and scan code of a key, or in A alone the
// button bits, shift flags, idle polls or expected tones. Code is set only for a CallStep and Path
// only for a ScreenshotStep.
struct Step {
  StepKind Kind;
  int A, B;
  void (*Code)();
  std::string Path;
  std::string Label;  // how the step is named in messages
};

struct HeadlessState {
  Options Settings;
  std::vector<Step> Steps;
  std::size_t Next;       // the step to deliver at the next waiting poll
  int IdleLeft;           // polls still owed by the Idle step at Next
  // Tells the first poll of an Idle step from later ones, so that IdleLeft is loaded once per
  // step.
  bool IdleStarted;
  bool QuitSent;
  long PollsAfterQuit;
  int Tones;
  int TonesChecked;       // Tones at the previous ExpectBeeps step
  int BadScreenshots;
  int BadChecks;
  std::string LastLabel;
};

HeadlessState State;

// Leaves Code null and Path empty; Call and Screenshot fill theirs in through Steps.back()
// straight afterwards.
void Append(StepKind kind, int a, int b, std::string label) {
  State.Steps.push_back({kind, a, b, nullptr, std::string(), std::move(label)});
}

std::string Decimal(int value) { return std::to_string(value); }

// Compares only the tones since the previous check: with Tones at 5 and TonesChecked at 3,
// ExpectBeeps(2) passes. The mark moves before the comparison, so one failed check does not carry
// over into the next.
void CheckBeeps(const Step& step) {
  const int played = State.Tones - State.TonesChecked;
  State.TonesChecked = State.Tones;
  if (played == step.A) return;
  ++State.BadChecks;
  std::fprintf(stderr, "headless: %s: the program played %d tones since the previous check\n",
               step.Label.c_str(), played);
}

void Deliver(const Step& step) {
  // Recorded before the step acts, so the message for a stuck program names the last step begun.
  State.LastLabel = step.Label;
  switch (step.Kind) {
    case MoveStep: platform::HostPointer(step.A, step.B); break;
    case ButtonsStep: platform::HostButtons(static_cast<std::uint16_t>(step.A)); break;
    case KeyStep:
      platform::HostKey(static_cast<std::uint8_t>(step.A), static_cast<std::uint8_t>(step.B));
      break;
    case ShiftStep: platform::HostShiftFlags(static_cast<std::uint8_t>(step.A)); break;
    case CallStep: step.Code(); break;
    case ScreenshotStep:
      if (!WritePng(step.Path)) {
        ++State.BadScreenshots;
        std::fprintf(stderr, "headless: cannot write the screenshot %s\n", step.Path.c_str());
      }
      break;
    case IdleStep: break;
    case BeepsStep: CheckBeeps(step); break;
  }
}

// Delivers the next step; an Idle step stays current until its polls are used up.
void DeliverNext() {
  Step& step = State.Steps[State.Next];
  if (step.Kind == IdleStep) {
    if (!State.IdleStarted) {
      State.IdleStarted = true;
      State.IdleLeft = step.A;
      State.LastLabel = step.Label;
    }
    // Idle(2) swallows two waiting polls (IdleLeft 2, then 1); the third finds 0 and delivers the
    // following step within the same poll, by the call below. Idle(0) therefore costs no poll when
    // another step follows.
    if (State.IdleLeft-- > 0) return;
    State.IdleStarted = false;
    ++State.Next;
    // An Idle at the end has nothing to pass on to; the quit request goes out at the next waiting
    // poll.
    if (State.Next == State.Steps.size()) return;
    DeliverNext();
    return;
  }
  // Next moves on before the step runs, so code run by a CallStep that polls again gets the
  // following step, not itself once more.
  ++State.Next;
  Deliver(step);
}

// The scenario advances only here. Each waiting poll takes one turn, and once the steps run out
// the next one sends the quit request, a single time. After that every poll is merely counted,
// waiting or not, and steps appended later are not delivered.
void PollEvents(int waitMs) {
  if (State.QuitSent) {
    if (++State.PollsAfterQuit > PollsAllowedAfterQuit) {
      std::fprintf(stderr,
                   "headless: the program kept polling after the scenario ended; last step: %s\n",
                   State.LastLabel.empty() ? "(none)" : State.LastLabel.c_str());
      std::abort();
    }
    return;
  }
  // A poll that does not wait must not use up a step, or the scenario would depend on how often
  // the program looks for events in passing.
  if (waitMs <= 0) return;
  if (State.Next < State.Steps.size()) {
    DeliverNext();
    return;
  }
  State.QuitSent = true;
  platform::HostQuit();
}

// Nothing is copied: Pixel and WritePng read platform::Video directly, so presenting only clears
// the flag.
void Present() { platform::Video.Dirty = false; }
void StartTone(int) { ++State.Tones; }
platform::DateTime Clock() { return State.Settings.Clock; }

}  // namespace

void Start(const Options& options) {
  // Drops queued steps and zeroes every counter, so Start has to come before the calls that build
  // the scenario.
  State = HeadlessState{};
  State.Settings = options;
  // No pointer to warp, no speaker to stop, no time to wait and no window to open.
  platform::InstallHost({.Display = options.Display,
                         .HasMouse = options.HasMouse,
                         .PollEvents = PollEvents,
                         .Present = Present,
                         .StartTone = StartTone,
                         .Clock = Clock});
  platform::ResetHeap(options.HeapBudget);
}

// ---- Steps ----------------------------------------------------------------------------------

void Move(int x, int y) { Append(MoveStep, x, y, "Move(" + Decimal(x) + ", " + Decimal(y) + ")"); }

void Buttons(std::uint16_t buttons) { Append(ButtonsStep, buttons, 0, "Buttons(" + Decimal(buttons) + ")"); }

// Queues three steps, so the press and the release reach the program at separate waiting polls.
void Click(int x, int y, Button b) {
  Move(x, y);
  Buttons(b);
  Buttons(0);
}

void Key(std::uint8_t character, std::uint8_t scan) {
  Append(KeyStep, character, scan, "Key(" + Decimal(character) + ", " + Decimal(scan) + ")");
}

// Works byte by byte: a character encoded in several bytes becomes several key steps.
void Type(const std::string& text) {
  for (char c : text) {
    platform::KeyStroke key = platform::KeyStrokeForChar(static_cast<std::uint8_t>(c));
    Append(KeyStep, key.Char, key.Scan, "Type('" + std::string(1, c) + "')");
  }
}

void KeyName(const std::string& name) {
  platform::KeyStroke key{};
  // Names are looked up while the scenario is being built, so an unknown one aborts before its
  // step is queued.
  if (!platform::KeyStrokeForName(name, &key)) {
    std::fprintf(stderr, "headless: no key is named \"%s\"\n", name.c_str());
    std::abort();
  }
  Append(KeyStep, key.Char, key.Scan, "KeyName(\"" + name + "\")");
}

void Shift(std::uint8_t flags) { Append(ShiftStep, flags, 0, "Shift(" + Decimal(flags) + ")"); }

void Call(void (*step)()) {
  // The label carries the step's 1-based place in the queue, since a function pointer has no name
  // to print.
  Append(CallStep, 0, 0, "Call(step " + Decimal(static_cast<int>(State.Steps.size()) + 1) + ")");
  State.Steps.back().Code = step;
}

void Screenshot(const std::string& path) {
  Append(ScreenshotStep, 0, 0, "Screenshot(" + path + ")");
  State.Steps.back().Path = path;
}

void Idle(int polls) { Append(IdleStep, polls, 0, "Idle(" + Decimal(polls) + ")"); }

void ExpectBeeps(int tones) { Append(BeepsStep, tones, 0, "ExpectBeeps(" + Decimal(tones) + ")"); }

// ---- Inspection -----------------------------------------------------------------------------

bool Finished() { return State.Next >= State.Steps.size(); }

std::uint8_t Pixel(int x, int y) {
  using platform::VideoMemory;
  // Outside the screen the result is 0, which a caller cannot tell from a pixel of value 0.
  if (x < 0 || y < 0 || x >= VideoMemory::Width || y >= VideoMemory::Height) return 0;
  return platform::Video.Pixels[y * VideoMemory::Width + x];
}

bool WritePng(const std::string& path) {
  using platform::VideoMemory;
  std::vector<png_byte> rgb(static_cast<std::size_t>(VideoMemory::Width * VideoMemory::Height * 3));
  // The bound is a size in bytes, so it counts pixels only while each takes one byte; it must also
  // match Width x Height, from which rgb is sized.
  for (std::size_t i = 0; i < sizeof platform::Video.Pixels; ++i) {
    // The mask keeps the index within 16 palette entries: a pixel of 18 takes the colour of entry
    // 2.
    const platform::Rgb& colour = platform::Video.Palette[platform::Video.Pixels[i] & 15];
    rgb[3 * i] = colour.R;
    rgb[3 * i + 1] = colour.G;
    rgb[3 * i + 2] = colour.B;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = VideoMemory::Width;
  image.height = VideoMemory::Height;
  image.format = PNG_FORMAT_RGB;
  // A row stride of 0 tells libpng that the rows are packed without gaps, as rgb is filled.
  int ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr);
  png_image_free(&image);
  return ok != 0;
}

int Beeps() { return State.Tones; }
int FailedScreenshots() { return State.BadScreenshots; }
int FailedChecks() { return State.BadChecks; }
// Clock reads this setting at each call, so the time stands still until the next SetClock.
void SetClock(const platform::DateTime& when) { State.Settings.Clock = when; }
void SetHeapBudget(std::int32_t bytes) { platform::SetHeapBudget(bytes); }

}  // namespace headless
