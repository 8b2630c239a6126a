// "Save" and "Load saved values": the files byte for byte, the log lines, the round trip, and
// the failures that stop an action without ending the program.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "app/io/values_file.h"
#include "app/messages.h"
#include "app/parameter_window.h"
#include "circuit/values.h"
#include "numtext/numtext.h"
#include "support/app.h"
#include "toolkit/windows.h"

namespace {

using namespace support;
namespace fs = std::filesystem;

const char* const Extensions[] = {".kvr", ".val", ".d", ".n1", ".n2", ".n3", ".n4", ".n5", ".n6"};

const std::string SaveLog = Lines({
    "Values saved in file kvr.kvr",
    "Value list saved in file kvr.val",
    "Saving Laplace transforms:",
    "File kvr.d saved (denominator D(s)).",
    "File kvr.n4 saved (numerator of Il1(s)).",
    "File kvr.n5 saved (numerator of Il2(s)).",
    "File kvr.n6 saved (numerator of Il3(s)).",
    "File kvr.n1 saved (numerator of Vc1(s)).",
    "File kvr.n2 saved (numerator of Vc2(s)).",
    "File kvr.n3 saved (numerator of Vc3(s)).",
    "Coil geometry saved in file kvr.coil",
});

// The Coil window's start geometry, saved though the window was never opened.
const std::string DefaultCoilFile = Lines({
    "units=mm",
    "primary.size=240", "primary.wire=6", "primary.turns=8", "primary.length=12",
    "primary.height=0", "primary.shape=flat",
    "secondary.size=160", "secondary.wire=1", "secondary.turns=0", "secondary.length=0",
    "secondary.height=0",
    "resonator.size=110", "resonator.wire=0.4", "resonator.turns=0", "resonator.length=0",
    "resonator.height=0",
    "top-load.size=610", "top-load.wire=152", "top-load.turns=0", "top-load.length=0",
    "top-load.height=0", "top-load.shape=toroid",
});

const std::string DefaultValuesFile = Lines({
    " 1.00000000000000E-0001", " 1.00000000000000E-0004", " 1.00000000000000E-0008",
    " 1.00000000000000E+0001", " 1.00000000000000E-0003", " 1.00000000000000E-0010",
    " 1.00000000000000E+0002", " 2.17000000000000E-0002", " 4.40000000000000E-0011",
    " 5.00000000000000E-0001",
});

const std::string DefaultDenominator = Lines({
    "6",
    " 1.00000000000000E+0000",
    " 1.06143602334840E-0002",
    " 5.05415569669078E+0000",
    " 3.11419672459042E-0002",
    " 6.71686491848157E+0000",
    " 1.24209782245080E-0002",
    " 1.00000000000000E+0000",
    " 1.00000000000000E+0000",
    " 1.55180705167895E+0006",
});

const std::string DefaultVc3Numerator = Lines({
    "1",
    " 0.00000000000000E+0000",
    " 3.80754852107497E+0004",
    " 6.44410011488264E-0007",
    " 1.55180705167895E+0006",
});

const std::string DefaultValueList = Lines({
    "c1  1.00000000000000E-0008",
    "c2  1.00000000000000E-0010",
    "c3  4.40000000000000E-0011",
    "l1  1.00000000000000E-0004",
    "l2  1.00000000000000E-0003",
    "l3  2.17000000000000E-0002",
    "r1  1.00000000000000E-0001",
    "r2  1.00000000000000E+0001",
    "r3  1.00000000000000E+0002",
    "m 1.58113883008419E-0004",
    "vc1  1.00000000000000E+0004",
    "k12  5.00000000000000E-0001",
});

std::map<std::string, std::string> FilesIn(const fs::path& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(directory)) {
    if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadFile(entry.path());
  }
  return files;
}

std::map<std::string, std::string> FirstSave;
void KeepFirstSave() { FirstSave = FilesIn("."); }

int LineCount(const std::string& text) {
  int lines = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) {
    ++lines;
  }
  return lines;
}

class AppSave : public AppTest {};

TEST_F(AppSave, DefaultsGiveTheExampleFilesAndTheirLogLines) {
  StartHost();
  Click(SaveButton());
  headless::Call(KeepFirstSave);
  Click(SaveButton());  // the Fields are copied again: the scaling never accumulates
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);

  EXPECT_EQ(LogAfterIntroduction(), SaveLog + SaveLog);
  const auto files = FilesIn(".");
  EXPECT_EQ(files.size(), 10u);
  EXPECT_EQ(files, FirstSave);
  EXPECT_EQ(files.at("kvr.coil"), DefaultCoilFile);
  EXPECT_EQ(files.at("kvr.kvr"), DefaultValuesFile);
  EXPECT_EQ(files.at("kvr.val"), DefaultValueList);
  EXPECT_EQ(files.at("kvr.d"), DefaultDenominator);
  EXPECT_EQ(files.at("kvr.n3"), DefaultVc3Numerator);
  const std::map<std::string, int> degrees = {{"kvr.d", 6},  {"kvr.n4", 4}, {"kvr.n5", 4},
                                              {"kvr.n6", 2}, {"kvr.n1", 5}, {"kvr.n2", 3},
                                              {"kvr.n3", 1}};
  for (const auto& [name, degree] : degrees) {
    EXPECT_EQ(LineCount(files.at(name)), degree + 4) << name;
    EXPECT_EQ(files.at(name).substr(0, 3), std::to_string(degree) + "\r\n") << name;
  }
}

TEST_F(AppSave, SaveAndLoadRestoreTheValuesTo15Digits) {
  StartHost();
  TypeInto(ParameterField(0), "0.123456789012345678");
  TypeInto(ParameterField(9), "-0.31415926535897932");
  TypeInto(ParameterField(8), "4.4444444444444444e-11");
  Click(SaveButton());
  TypeInto(ParameterField(0), "7");
  TypeInto(ParameterField(9), "0.9");
  TypeInto(ParameterField(8), "1");
  TypeInto(ParameterField(10), "5");  // Vp is not saved, so Load leaves it
  ChooseOption(LoadSavedValues);
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);

  const auto near15 = [](long double loaded, long double typed) {
    return std::fabs(loaded - typed) <= 5e-15L * std::fabs(typed);
  };
  EXPECT_TRUE(near15(app::R1Field->Fld.RealValue, 0.123456789012345678L));
  EXPECT_TRUE(near15(app::K12Field->Fld.RealValue, -0.31415926535897932L));
  EXPECT_TRUE(near15(app::C3Field->Fld.RealValue, 4.4444444444444444e-11L));
  EXPECT_EQ(app::L1Field->Fld.RealValue, 0.0001L);
  EXPECT_EQ(app::VpField->Fld.RealValue, 5.0L);
  EXPECT_EQ(app::KiField->Fld.RealValue, 1000.0L);
  EXPECT_EQ(app::FileTitleField->Fld.ValueText, "kvr");
  EXPECT_NE(LogText().find("Values read from file kvr.kvr\r\n"), std::string::npos);
}

TEST_F(AppSave, TitleWithADirectoryWritesAllFilesThere) {
  fs::create_directory("sub");
  StartHost();
  TypeInto(ParameterField(11), "sub/t1");
  Click(SaveButton());
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  for (const char* extension : Extensions) {
    EXPECT_TRUE(fs::exists(fs::path("sub") / (std::string("t1") + extension))) << extension;
  }
  EXPECT_EQ(FilesIn(".").size(), 0u);
  const std::string log = LogAfterIntroduction();
  EXPECT_EQ(log.rfind("Values saved in file sub/t1.kvr\r\nValue list saved in file sub/t1.val\r\n", 0),
            0u);
  EXPECT_NE(log.find("File sub/t1.n3 saved (numerator of Vc3(s)).\r\n"), std::string::npos);
}

// A failed file operation stops the Save where it happened, with one log line; the files
// completed before it stay, and the program goes on to the "Exit" that follows.
struct FailureCase {
  const char* name;
  void (*prepare)();
  const char* title;
  std::string log;
  std::vector<std::string> written;  // the complete files
};

void NoPreparation() {}
void ValueListIsADirectory() { fs::create_directory("kvr.val"); }
void TransformFileIsADevice() { fs::create_symlink("/dev/full", "kvr.n5"); }
void ValueListIsAFifo() { ASSERT_EQ(mkfifo("kvr.val", 0644), 0); }

TEST_F(AppSave, FailedFileOperationsStopTheSaveAndAreLogged) {
  const FailureCase cases[] = {
      {"missing directory", NoPreparation, "nodir/x",
       Lines({"File nodir/x.kvr: create failed, error 2 (No such file or directory)"}), {}},
      {"value list cannot be created", ValueListIsADirectory, "kvr",
       Lines({"Values saved in file kvr.kvr",
              "File kvr.val: create failed, error 21 (Is a directory)"}),
       {"kvr.kvr"}},
      {"value list is a FIFO", ValueListIsAFifo, "kvr",
       Lines({"Values saved in file kvr.kvr",
              "File kvr.val: create refused, not a regular file"}),
       {"kvr.kvr"}},
      {"a transform file names a device", TransformFileIsADevice, "kvr",
       Lines({"Values saved in file kvr.kvr", "Value list saved in file kvr.val",
              "Saving Laplace transforms:", "File kvr.d saved (denominator D(s)).",
              "File kvr.n4 saved (numerator of Il1(s)).",
              "File kvr.n5: create refused, not a regular file"}),
       {"kvr.kvr", "kvr.val", "kvr.d", "kvr.n4"}},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    c.prepare();
    StartHost();
    TypeInto(ParameterField(11), c.title);
    Click(SaveButton());
    ChooseOption(Exit);
    ASSERT_EQ(RunProgram(), 0);
    EXPECT_EQ(LogAfterIntroduction(), c.log);
    const auto files = FilesIn(".");
    EXPECT_EQ(files.size(), c.written.size());
    for (const std::string& name : c.written) {
      ASSERT_EQ(files.count(name), 1u) << name;
      EXPECT_GT(LineCount(files.at(name)), 4) << name;
    }
    if (files.count("kvr.kvr") != 0) {
      EXPECT_EQ(files.at("kvr.kvr"), DefaultValuesFile);
    }
  }
}

// A write that fails part way (here: the value list, longer than the files may be) leaves the
// file of that name exactly as the previous Save wrote it, and no temporary file behind.
TEST_F(AppSave, AFailedWriteKeepsThePreviousFile) {
  StartHost();
  Click(SaveButton());
  headless::Call(KeepFirstSave);
  TypeInto(ParameterField(0), "0.2");
  headless::Call(LimitFileSize);
  Click(SaveButton());
  headless::Call(EndFileSizeLimit);
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  const std::string log = LogAfterIntroduction();
  const std::string tail = Lines({"Values saved in file kvr.kvr",
                                  "File kvr.val: close failed, error 27 (File too large)"});
  ASSERT_GE(log.size(), tail.size());
  EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
  const auto files = FilesIn(".");
  ASSERT_EQ(files.size(), FirstSave.size());  // no temporary file is left
  for (const auto& [name, text] : FirstSave) {
    if (name != "kvr.kvr") {
      EXPECT_EQ(files.at(name), text) << name;
    }
  }
  EXPECT_EQ(files.at("kvr.kvr").substr(0, 25), " 2.00000000000000E-0001\r\n");
}

// A real disk that fills up: a file system of 64 kB, nearly full before the Save.
TEST_F(AppSave, AFullDiskKeepsThePreviousFile) {
  fs::create_directory("small");
  if (mount("tmpfs", "small", "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "no small file system can be mounted here";
  }
  struct Unmount {
    ~Unmount() { umount2("small", MNT_DETACH); }
  } unmount;
  StartHost();
  TypeInto(ParameterField(11), "small/kvr");
  Click(SaveButton());
  headless::Call([] {
    FirstSave = FilesIn("small");
    std::ofstream("small/filler", std::ios::binary) << std::string(64 * 1024, 'x');
  });
  TypeInto(ParameterField(0), "0.2");
  Click(SaveButton());
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  const std::string log = LogAfterIntroduction();
  EXPECT_NE(log.find("File small/kvr.kvr: "), std::string::npos) << log;
  EXPECT_NE(log.find("(No space left on device)\r\n"), std::string::npos) << log;
  auto files = FilesIn("small");
  files.erase("filler");
  EXPECT_EQ(files, FirstSave);
}

// A name that is a symbolic link: the file it leads to is replaced and the link stays a link,
// also when the link is relative and the file does not exist yet.
TEST_F(AppSave, SymbolicLinksAreWrittenThrough) {
  fs::create_directory("store");
  std::ofstream("store/values", std::ios::binary) << "old";
  fs::create_symlink("store/values", "kvr.kvr");
  fs::create_symlink("values-list", "store/list");
  fs::create_symlink("store/list", "kvr.val");  // two links, the last one dangling
  StartHost();
  Click(SaveButton());
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_TRUE(fs::is_symlink("kvr.kvr"));
  EXPECT_TRUE(fs::is_symlink("kvr.val"));
  EXPECT_TRUE(fs::is_symlink("store/list"));
  EXPECT_EQ(ReadFile("store/values"), DefaultValuesFile);
  EXPECT_EQ(ReadFile("store/values-list"), DefaultValueList);
  std::set<std::string> inStore;
  for (const auto& entry : fs::directory_iterator("store")) {
    inStore.insert(entry.path().filename().string());
  }
  EXPECT_EQ(inStore, (std::set<std::string>{"values", "list", "values-list"}));
}

// A replaced file keeps its permissions, and its owner where the system allows it (for root);
// a new one gets the permissions the user's mask allows.
TEST_F(AppSave, ReplacedFilesKeepTheirPermissions) {
  std::ofstream("kvr.kvr") << "old";
  fs::permissions("kvr.kvr", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown("kvr.kvr", 65534, 65534), 0);
  }
  const mode_t mask = umask(022);
  StartHost();
  Click(SaveButton());
  ChooseOption(Exit);
  const int code = RunProgram();
  umask(mask);
  ASSERT_EQ(code, 0);
  EXPECT_EQ(fs::status("kvr.kvr").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  struct stat status {};
  ASSERT_EQ(stat("kvr.kvr", &status), 0);
  if (root) {
    EXPECT_EQ(status.st_uid, 65534u);
  }
  EXPECT_EQ(fs::status("kvr.val").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);
}

// Where the directory takes no new file but the file itself is writable, it is written in place.
TEST_F(AppSave, ADirectoryWithoutRoomForATemporaryIsWrittenInPlace) {
  fs::create_directory("locked");
  std::ofstream("locked/kvr.kvr") << "old";
  fs::permissions("locked", fs::perms::owner_read | fs::perms::owner_exec);
  // An immutable directory refuses new files even to root; its files stay writable.
  const int dir = open("locked", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(dir, 0);
  int flags = 0;
  ioctl(dir, FS_IOC_GETFLAGS, &flags);
  const int locked = flags | FS_IMMUTABLE_FL;
  const bool immutable = ioctl(dir, FS_IOC_SETFLAGS, &locked) == 0;
  StartHost();
  TypeInto(ParameterField(11), "locked/kvr");
  Click(SaveButton());
  ChooseOption(Exit);
  const int code = RunProgram();
  if (immutable) ioctl(dir, FS_IOC_SETFLAGS, &flags);
  close(dir);
  fs::permissions("locked", fs::perms::owner_all);
  if (!immutable && geteuid() == 0) GTEST_SKIP() << "no directory here refuses root a new file";
  ASSERT_EQ(code, 0);
  EXPECT_EQ(ReadFile("locked/kvr.kvr"), DefaultValuesFile);
  const std::string log = LogAfterIntroduction();
  EXPECT_EQ(log.rfind(Lines({"Values saved in file locked/kvr.kvr"}) +
                          "File locked/kvr.val: create failed, error ",
                      0),
            0u)
      << log;
}

// Parameters the transforms are not defined for: the values file (and the value list when its
// numbers are finite) and the coil file are written, one line names the parameter, and no
// transform file exists.
TEST_F(AppSave, ParametersOutOfRangeWriteNoTransformFile) {
  struct Case {
    int field;
    const char* value;
    std::string log;
    bool valueList;
  };
  const Case cases[] = {
      {5, "0",
       Lines({"Values saved in file kvr.kvr", "Value list saved in file kvr.val",
              "Laplace transforms not computed: C2 must be greater than 0; no transform file "
              "written.", "Coil geometry saved in file kvr.coil"}),
       true},
      {1, "-1e-4",
       Lines({"Values saved in file kvr.kvr",
              "Value list not saved: the mutual inductance m is not a finite number.",
              "Laplace transforms not computed: L1 must be greater than 0; no transform file "
              "written.", "Coil geometry saved in file kvr.coil"}),
       false},
      {9, "1",
       Lines({"Values saved in file kvr.kvr", "Value list saved in file kvr.val",
              "Laplace transforms not computed: k12 must lie strictly between -1 and 1; no "
              "transform file written.", "Coil geometry saved in file kvr.coil"}),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    StartHost();
    TypeInto(ParameterField(c.field), c.value);
    Click(SaveButton());
    ChooseOption(Exit);
    ASSERT_EQ(RunProgram(), 0);
    EXPECT_EQ(LogAfterIntroduction(), c.log);
    const auto files = FilesIn(".");
    EXPECT_EQ(files.size(), c.valueList ? 3u : 2u);
    for (const auto& [name, text] : files) {
      EXPECT_EQ(text.find("nan"), std::string::npos) << name;
      EXPECT_EQ(text.find("inf"), std::string::npos) << name;
    }
  }
}

// A value that Load could not read back (a NAN or an infinity put into a Field by code) stops
// the Save before any file is written: the files of the previous Save stay as they were.
TEST_F(AppSave, ANonFiniteValueIsRefusedAndNothingWritten) {
  StartHost();
  Click(SaveButton());
  headless::Call(KeepFirstSave);
  headless::Call([] { app::L2Field->Fld.RealValue = NAN; });
  Click(SaveButton());
  headless::Call([] {
    app::L2Field->Fld.RealValue = 0.001L;
    app::C3Field->Fld.RealValue = -INFINITY;
  });
  Click(SaveButton());
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_EQ(LogAfterIntroduction(),
            SaveLog + Lines({"Nothing saved: L2=NAN is not a finite number.",
                             "Nothing saved: C3=-INF is not a finite number."}));
  EXPECT_EQ(FilesIn("."), FirstSave);
}

class AppLoad : public AppTest {};

// Field values R1 ... k12 after a load, against the defaults they start with.
constexpr circuit::CircuitParameters Start = circuit::StartParameters;
const long double Defaults[10] = {Start.R1, Start.L1, Start.C1, Start.R2, Start.L2,
                                  Start.C2, Start.R3, Start.L3, Start.C3, Start.k12};

std::vector<long double> SavedFieldValues() {
  const toolkit::Control* fields[] = {app::R1Field, app::L1Field, app::C1Field, app::R2Field,
                                      app::L2Field, app::C2Field, app::R3Field, app::L3Field,
                                      app::C3Field, app::K12Field};
  std::vector<long double> values;
  for (const toolkit::Control* f : fields) values.push_back(f->Fld.RealValue);
  return values;
}

TEST_F(AppLoad, ValuesFilesOfEveryShape) {
  struct Case {
    const char* name;
    const char* file;  // nullptr: none; "/", "|", "@": a directory, a FIFO, a link to a device
    std::string log;
    std::vector<long double> values;
  };
  const std::vector<long double> unchanged(Defaults, Defaults + 10);
  // No coil file beside the values file: the Coil window keeps its geometry.
  const char* const NoCoilFile = "File kvr.coil not found; the coil geometry is unchanged";
  const Case cases[] = {
      {"missing file", nullptr, Lines({"File kvr.kvr not found"}), unchanged},
      {"short file gives 0 for the missing values", " 5.0E-0001\r\n2 and more\r\n\r\n  3\r\n",
       Lines({"Values read from file kvr.kvr", NoCoilFile}), {0.5L, 2, 3, 0, 0, 0, 0, 0, 0, 0}},
      {"text after the tenth number is ignored",
       "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n-0.25\r\nrest\r\n",
       Lines({"Values read from file kvr.kvr", NoCoilFile}), {1, 2, 3, 4, 5, 6, 7, 8, 9, -0.25L}},
      {"a text that is not a number changes nothing", "1\r\n2\r\n3\r\n4x\r\n5\r\n",
       Lines({"File kvr.kvr, line 4: not a number; no values read"}), unchanged},
      {"a number beyond the extended range is not a number either", "1\r\n\r\n  1e5000\r\n",
       Lines({"File kvr.kvr, line 3: not a number; no values read"}), unchanged},
      {"bare CR line ends", "1\r2\r3\r4\r5\r6 and more\r7\r8\r9\r-0.25",
       Lines({"Values read from file kvr.kvr", NoCoilFile}), {1, 2, 3, 4, 5, 6, 7, 8, 9, -0.25L}},
      {"LF, CR LF and CR mixed", "1\n2\r\n\r\n3\r\r4\n5\n\r6",
       Lines({"Values read from file kvr.kvr", NoCoilFile}), {1, 2, 3, 4, 5, 6, 0, 0, 0, 0}},
      {"lines are counted at every kind of line end", "1\r2\r\n\n3\r4x\r",
       Lines({"File kvr.kvr, line 5: not a number; no values read"}), unchanged},
      {"a directory is not found", "/", Lines({"File kvr.kvr not found"}), unchanged},
      {"a FIFO is not found, and does not block", "|", Lines({"File kvr.kvr not found"}),
       unchanged},
      {"a device is not found", "@", Lines({"File kvr.kvr not found"}), unchanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all("kvr.kvr");
    const std::string file = c.file != nullptr ? c.file : "";
    if (file == "/") {
      fs::create_directory("kvr.kvr");
    } else if (file == "|") {
      ASSERT_EQ(mkfifo("kvr.kvr", 0644), 0);
    } else if (file == "@") {
      fs::create_symlink("/dev/zero", "kvr.kvr");
    } else if (c.file != nullptr) {
      std::ofstream("kvr.kvr", std::ios::binary) << c.file;
    }
    StartHost();
    ChooseOption(LoadSavedValues);
    ChooseOption(Exit);
    ASSERT_EQ(RunProgram(), 0);
    EXPECT_EQ(LogAfterIntroduction(), c.log);
    EXPECT_EQ(SavedFieldValues(), c.values);
  }
}

bool SeenParameterOpen = false;
const toolkit::Control* SeenTop = nullptr;
void SeeParameterWindow() {
  SeenParameterOpen = app::ParameterWindow->Win.IsOpen != 0;
  SeenTop = toolkit::TopWindow;
}

TEST_F(AppLoad, OpensAClosedParameterWindow) {
  std::ofstream("kvr.kvr", std::ios::binary) << "2.5\r\n";
  StartHost();
  headless::Click(ParameterTitle.x, ParameterTitle.y, headless::Middle);
  ChooseOption(LoadSavedValues, MessagesTitle);
  headless::Call(SeeParameterWindow);
  ChooseOption(Exit, MessagesTitle);
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_TRUE(SeenParameterOpen);
  EXPECT_EQ(SeenTop, app::MessagesWindow);  // the log line raised the messages window
  EXPECT_EQ(app::R1Field->Fld.RealValue, 2.5L);
}

const toolkit::Control* SeenBelowTop = nullptr;
std::string SeenR1Text;
void SeeRing() {
  SeenTop = toolkit::TopWindow;
  SeenBelowTop = nullptr;
  for (const toolkit::Control* w = toolkit::TopWindow->Win.Above; w != toolkit::TopWindow;
       w = w->Win.Above) {
    if (w->Win.Above == toolkit::TopWindow) SeenBelowTop = w;
  }
  SeenR1Text = app::R1Field->Fld.ValueText;
}

TEST_F(AppLoad, RaisesACoveredParameterWindowDrawnWithTheLoadedValues) {
  std::ofstream("kvr.kvr", std::ios::binary) << "2.5\r\n";
  StartHost();
  ChooseOption(WriteTable);  // the table window covers the parameter window
  ChooseOption(LoadSavedValues, MessagesTitle);
  headless::Call(SeeRing);
  ChooseOption(Exit, MessagesTitle);
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_EQ(SeenTop, app::MessagesWindow);  // raised by the log line after the reopening
  EXPECT_EQ(SeenBelowTop, app::ParameterWindow);
  EXPECT_EQ(SeenR1Text, "2.5");
}

TEST_F(AppLoad, KeepsTheProgramRunningWhenTheParameterWindowIsTheOnlyOneOpen) {
  std::ofstream("kvr.kvr", std::ios::binary) << "2.5\r\n";
  StartHost();
  headless::Click(DesignTitle.x, DesignTitle.y, headless::Middle);
  headless::Click(MessagesTitle.x, MessagesTitle.y, headless::Middle);
  ChooseOption(LoadSavedValues);
  headless::Call(SeeParameterWindow);
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_TRUE(headless::Finished());  // the Exit after the load was still dispatched
  EXPECT_TRUE(SeenParameterOpen);
  EXPECT_EQ(app::R1Field->Fld.RealValue, 2.5L);
}

// The reader without any window, as the command line uses it: the values in file order, or the
// log line the program writes instead.
TEST_F(AppLoad, ReadValuesFileNeedsNoWindow) {
  long double values[10];
  std::string message;
  EXPECT_FALSE(app::ReadValuesFile("none.kvr", values, message));
  EXPECT_EQ(message, "File none.kvr not found");

  std::ofstream("x.kvr", std::ios::binary) << "1\r\n2\r\n-3e-2\r\n";
  ASSERT_TRUE(app::ReadValuesFile("x.kvr", values, message));
  const long double expected[10] = {1, 2, -0.03L, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(values[i], expected[i]) << i;

  std::ofstream("x.kvr", std::ios::binary) << "1\r\n2\r\n3\r\nfour\r\n";
  EXPECT_FALSE(app::ReadValuesFile("x.kvr", values, message));
  EXPECT_EQ(message, "File x.kvr, line 4: not a number; no values read");
}

// A values file is read only as far as its ten numbers go: here they are followed by 64 GB of
// a sparse file, which a reader of the whole file would never get through.
TEST_F(AppLoad, OnlyTheTenNumbersOfAHugeFileAreRead) {
  std::ofstream("kvr.kvr", std::ios::binary)
      << "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n";
  fs::resize_file("kvr.kvr", std::uintmax_t{1} << 36);
  long double values[10];
  std::string message;
  ASSERT_TRUE(app::ReadValuesFile("kvr.kvr", values, message)) << message;
  EXPECT_EQ(values[9], 10.0L);
}

}  // namespace
