// The scan codes of a US PC keyboard's keys, as the BIOS reports them in a key stroke's high
// byte: one set of names for the key tables, the hosts, the keyboard pointer and the editor.
#pragma once

#include <cstdint>

namespace platform {

enum ScanCode : std::uint8_t {
  ScanEsc = 1,
  Scan1 = 2, Scan2 = 3, Scan3 = 4, Scan4 = 5, Scan5 = 6,
  Scan6 = 7, Scan7 = 8, Scan8 = 9, Scan9 = 10, Scan0 = 11,
  ScanMinus = 12,
  ScanEquals = 13,
  ScanBackspace = 14,
  ScanTab = 15,
  ScanQ = 16, ScanW = 17, ScanE = 18, ScanR = 19, ScanT = 20,
  ScanY = 21, ScanU = 22, ScanI = 23, ScanO = 24, ScanP = 25,
  ScanLeftBracket = 26,
  ScanRightBracket = 27,
  ScanEnter = 28,
  ScanA = 30, ScanS = 31, ScanD = 32, ScanF = 33, ScanG = 34,
  ScanH = 35, ScanJ = 36, ScanK = 37, ScanL = 38,
  ScanSemicolon = 39,
  ScanApostrophe = 40,
  ScanGrave = 41,
  ScanBackslash = 43,
  ScanZ = 44, ScanX = 45, ScanC = 46, ScanV = 47, ScanB = 48, ScanN = 49, ScanM = 50,
  ScanComma = 51,
  ScanPeriod = 52,
  ScanSlash = 53,
  ScanPadStar = 55,
  ScanSpace = 57,
  ScanF1 = 59, ScanF2 = 60, ScanF3 = 61, ScanF4 = 62, ScanF5 = 63,
  ScanF6 = 64, ScanF7 = 65, ScanF8 = 66, ScanF9 = 67, ScanF10 = 68,
  ScanHome = 71,
  ScanUp = 72,
  ScanPgUp = 73,
  ScanPadMinus = 74,
  ScanLeft = 75,
  ScanPad5 = 76,
  ScanRight = 77,
  ScanPadPlus = 78,
  ScanEnd = 79,
  ScanDown = 80,
  ScanPgDn = 81,
  ScanIns = 82,
  ScanDel = 83,
  ScanExtraBackslash = 86,  // the key beside the left Shift on 102-key keyboards
  ScanF11 = 87,
  ScanF12 = 88,
};

}  // namespace platform
