// Build-time font converter: turns the console's 8 x 8 PSF font and a Hershey simplex font into
// the C++ tables of src/gfx/fonts.h, both indexed by Latin-1 code.
//
//   fontgen <font.psf.gz> <font.jhf> <out.cpp>
//
// The Hershey font has ASCII only; the other Latin-1 letters are its base letters with accent
// strokes of our own, and the remaining signs are drawn here, on the pixel grid of size 4.
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---- The 8 x 8 bitmap font ---------------------------------------------------------------------

bool ReadGzip(const std::string& path, std::vector<unsigned char>& bytes) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file) return false;
  unsigned char buffer[4096];
  int n;
  while ((n = gzread(file, buffer, sizeof buffer)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  const bool ok = n == 0;
  gzclose(file);
  return ok;
}

// Reads a PSF (version 1) font with a Unicode table and picks the glyph of every printable
// Latin-1 code; control codes stay blank.
bool BitmapFont(const std::string& path, unsigned char glyphs[256][8], std::string& error) {
  std::vector<unsigned char> d;
  if (!ReadGzip(path, d)) return error = "cannot read " + path, false;
  if (d.size() < 4 || d[0] != 0x36 || d[1] != 0x04) return error = path + ": not a PSF font", false;
  if (!(d[2] & 2)) return error = path + ": no Unicode table", false;
  if (d[3] != 8) return error = path + ": not an 8 x 8 font", false;
  const std::size_t count = (d[2] & 1) ? 512 : 256, offset = 4, charBytes = 8;
  const std::size_t table = offset + count * charBytes;
  if (d.size() < table) return error = path + ": truncated", false;
  // The table lists, glyph by glyph, the code points it shows, each list ended by FFFF; after
  // FFFE come sequences of combining characters, which are not wanted here.
  std::map<unsigned, std::size_t> glyphOf;
  std::size_t glyph = 0;
  bool sequence = false;
  for (std::size_t at = table; at + 1 < d.size() && glyph < count; at += 2) {
    const unsigned code = d[at] | unsigned(d[at + 1]) << 8;
    if (code == 0xFFFF) {
      ++glyph;
      sequence = false;
    } else if (code == 0xFFFE) {
      sequence = true;
    } else if (!sequence && !glyphOf.count(code)) {
      glyphOf[code] = glyph;
    }
  }
  for (unsigned c = 0; c < 256; ++c) {
    for (int r = 0; r < 8; ++r) glyphs[c][r] = 0;
    const bool printable = (c >= 32 && c < 127) || c >= 160;
    if (!printable) continue;
    const auto found = glyphOf.find(c);
    if (found == glyphOf.end()) return error = path + ": no glyph for code " + std::to_string(c), false;
    for (int r = 0; r < 8; ++r) glyphs[c][r] = d[offset + found->second * charBytes + std::size_t(r)];
  }
  return true;
}

// ---- The stroked font ---------------------------------------------------------------------------

struct Point {
  double X, Y;
};
using Stroke = std::vector<Point>;
struct Outline {
  std::vector<Stroke> Strokes;  // Hershey units: x from the centre, y down, baseline at 9
  double Left = 0, Right = 0;   // spacing bounds
};

// Hershey glyph lines: 5 columns of number, 3 of vertex count, then pairs of letters offset
// from 'R', the first pair the left and right bounds, " R" lifting the pen.
bool HersheyFont(const std::string& path, std::vector<Outline>& glyphs, std::string& error) {
  std::ifstream in(path);
  if (!in) return error = "cannot read " + path, false;
  std::string line, pending;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    pending += line;
    if (pending.size() < 8) continue;
    const int vertices = std::atoi(pending.substr(5, 3).c_str());
    if (pending.size() < 8 + 2 * std::size_t(vertices)) continue;  // continued on the next line
    Outline g;
    g.Left = pending[8] - 'R';
    g.Right = pending[9] - 'R';
    Stroke stroke;
    for (int v = 1; v < vertices; ++v) {
      const char x = pending[8 + 2 * std::size_t(v)], y = pending[9 + 2 * std::size_t(v)];
      if (x == ' ' && y == 'R') {
        if (!stroke.empty()) g.Strokes.push_back(stroke);
        stroke.clear();
        continue;
      }
      stroke.push_back({double(x - 'R'), double(y - 'R')});
    }
    if (!stroke.empty()) g.Strokes.push_back(stroke);
    glyphs.push_back(g);
    pending.clear();
  }
  if (glyphs.size() != 96) return error = path + ": expected 96 glyphs (ASCII 32..127)", false;
  return true;
}

// Pixel strokes at size 4. The rows: 1 the top of capitals and ascenders, 2 the top of small
// letters, 6 the baseline, 8 the foot of descenders; accents use rows 0 and 1.
struct PixelPoint {
  int X, Y;
};
using PixelStroke = std::vector<PixelPoint>;
struct PixelGlyph {
  std::vector<PixelStroke> Strokes;
  int Advance = 0;
  int InkWidth = 0;  // columns 0..InkWidth hold the ink
};

constexpr int MaxInk = 5;  // columns 0..5, so with one column of spacing every advance is <= 7
constexpr double UnitsPerColumn = 3.6;

// The vertical map from Hershey units to rows: through fixed points (the tops of capitals and
// of small letters, the baseline, the foot of descenders) so that every letter shares the same
// few rows whatever its curves do.
double RowOf(double y) {
  struct Key {
    double From, To;
  };
  const Key keys[] = {{-16, 0}, {-12, 1}, {-5, 2}, {9, 6}, {16, 8}};
  const int n = int(std::size(keys));
  if (y <= keys[0].From) return keys[0].To + (y - keys[0].From) / 4;
  for (int i = 0; i + 1 < n; ++i)
    if (y <= keys[i + 1].From)
      return keys[i].To + (y - keys[i].From) * (keys[i + 1].To - keys[i].To) / (keys[i + 1].From - keys[i].From);
  return keys[n - 1].To + (y - keys[n - 1].From) / 4;
}

int Round(double v) { return int(std::floor(v + 0.5)); }

PixelGlyph Quantise(const Outline& g) {
  PixelGlyph p;
  if (g.Strokes.empty()) {
    p.Advance = std::max(2, Round((g.Right - g.Left) / UnitsPerColumn));
    return p;
  }
  double inkLeft = 1e9, inkRight = -1e9;
  for (const Stroke& s : g.Strokes)
    for (const Point& q : s) inkLeft = std::min(inkLeft, q.X), inkRight = std::max(inkRight, q.X);
  p.InkWidth = std::min(MaxInk, Round((inkRight - inkLeft) / UnitsPerColumn));
  const double scale = inkRight > inkLeft ? p.InkWidth / (inkRight - inkLeft) : 0;
  for (const Stroke& s : g.Strokes) {
    PixelStroke out;
    for (const Point& q : s) {
      const PixelPoint r = {Round((q.X - inkLeft) * scale), Round(RowOf(q.Y))};
      if (out.empty() || out.back().X != r.X || out.back().Y != r.Y) out.push_back(r);
    }
    p.Strokes.push_back(out);
  }
  p.Advance = p.InkWidth + 2;
  return p;
}

// A small stroke language for the glyphs drawn here: strokes separated by '|', each a list of
// "x,y" points separated by blanks, on the rows described above.
std::vector<PixelStroke> Parse(const std::string& text) {
  std::vector<PixelStroke> strokes(1);
  std::istringstream in(text);
  std::string token;
  while (in >> token) {
    if (token == "|") {
      strokes.emplace_back();
      continue;
    }
    const std::size_t comma = token.find(',');
    strokes.back().push_back({std::atoi(token.substr(0, comma).c_str()), std::atoi(token.substr(comma + 1).c_str())});
  }
  return strokes;
}

PixelGlyph Drawn(const std::string& text, int inkWidth) {
  PixelGlyph p;
  p.Strokes = Parse(text);
  p.InkWidth = inkWidth;
  p.Advance = inkWidth + 2;
  return p;
}

void Add(PixelGlyph& g, const std::vector<PixelStroke>& strokes, int dx, int dy) {
  for (PixelStroke s : strokes) {
    for (PixelPoint& q : s) q.X += dx, q.Y += dy;
    g.Strokes.push_back(s);
  }
}

// Accent strokes, drawn with their middle at column 0 and their foot on row 0.
const std::map<std::string, std::string> Accents = {
    {"grave", "-1,-1 0,0"},           {"acute", "1,-1 0,0"},
    {"circumflex", "-1,0 0,-1 1,0"},  {"tilde", "-2,0 -1,-1 0,0 1,-1"},
    {"diaeresis", "-1,0 | 1,0"},      {"ring", "0,-1 1,-1 1,0 0,0 0,-1"},
};

// Accented letters of Latin-1: code, base letter, accent.
struct Composite {
  int Code;
  char Base;
  const char* Accent;
};
const Composite Composites[] = {
    {192, 'A', "grave"}, {193, 'A', "acute"}, {194, 'A', "circumflex"}, {195, 'A', "tilde"},
    {196, 'A', "diaeresis"}, {197, 'A', "ring"}, {200, 'E', "grave"}, {201, 'E', "acute"},
    {202, 'E', "circumflex"}, {203, 'E', "diaeresis"}, {204, 'I', "grave"}, {205, 'I', "acute"},
    {206, 'I', "circumflex"}, {207, 'I', "diaeresis"}, {209, 'N', "tilde"}, {210, 'O', "grave"},
    {211, 'O', "acute"}, {212, 'O', "circumflex"}, {213, 'O', "tilde"}, {214, 'O', "diaeresis"},
    {217, 'U', "grave"}, {218, 'U', "acute"}, {219, 'U', "circumflex"}, {220, 'U', "diaeresis"},
    {221, 'Y', "acute"}, {224, 'a', "grave"}, {225, 'a', "acute"}, {226, 'a', "circumflex"},
    {227, 'a', "tilde"}, {228, 'a', "diaeresis"}, {229, 'a', "ring"}, {232, 'e', "grave"},
    {233, 'e', "acute"}, {234, 'e', "circumflex"}, {235, 'e', "diaeresis"}, {236, 'i', "grave"},
    {237, 'i', "acute"}, {238, 'i', "circumflex"}, {239, 'i', "diaeresis"}, {241, 'n', "tilde"},
    {242, 'o', "grave"}, {243, 'o', "acute"}, {244, 'o', "circumflex"}, {245, 'o', "tilde"},
    {246, 'o', "diaeresis"}, {249, 'u', "grave"}, {250, 'u', "acute"}, {251, 'u', "circumflex"},
    {252, 'u', "diaeresis"}, {253, 'y', "acute"}, {255, 'y', "diaeresis"},
};

// Signs and letters that have no base letter to build on, drawn on the size-4 grid: code, ink
// width, strokes.
struct DrawnGlyph {
  int Code;
  int InkWidth;
  const char* Strokes;
};
const DrawnGlyph DrawnGlyphs[] = {
    {160, 2, ""},                                                   // no-break space
    {161, 0, "0,2 | 0,4 0,8"},                                      // inverted exclamation
    {162, 3, "3,3 1,3 0,4 0,5 1,6 3,6 | 2,2 2,7"},                  // cent
    {163, 4, "3,2 2,1 1,2 1,6 0,6 4,6 | 0,4 2,4"},                  // pound
    {164, 4, "1,2 3,2 3,4 1,4 1,2 | 0,1 1,2 | 4,1 3,2 | 0,5 1,4 | 4,5 3,4"},  // currency
    {165, 4, "0,1 2,3 4,1 | 2,3 2,6 | 0,4 4,4 | 0,5 4,5"},          // yen
    {166, 0, "0,1 0,3 | 0,5 0,7"},                                  // broken bar
    {167, 3, "3,1 1,1 0,2 1,3 2,3 3,4 2,5 1,5 0,4 1,3 | 2,5 3,6 2,7 0,7"},  // section
    {168, 2, "0,1 | 2,1"},                                          // diaeresis
    {169, 5, "1,1 4,1 5,2 5,5 4,6 1,6 0,5 0,2 1,1 | 3,2 2,3 2,4 3,5"},  // copyright
    {170, 2, "0,1 2,1 2,3 0,3 0,2 2,2 | 0,5 2,5"},                  // feminine ordinal
    {171, 4, "2,2 0,4 2,6 | 4,2 2,4 4,6"},                          // left guillemet
    {172, 3, "0,4 3,4 3,5"},                                        // not
    {173, 3, "0,4 3,4"},                                            // soft hyphen
    {174, 5, "1,1 4,1 5,2 5,5 4,6 1,6 0,5 0,2 1,1 | 2,5 2,2 3,2 3,3 2,3 3,4 3,5"},  // registered
    {175, 3, "0,0 3,0"},                                            // macron
    {176, 2, "0,1 2,1 2,3 0,3 0,1"},                                // degree
    {177, 4, "0,3 4,3 | 2,1 2,5 | 0,6 4,6"},                        // plus-minus
    {178, 2, "0,0 2,0 2,1 0,3 2,3"},                                // superscript two
    {179, 2, "0,0 2,0 1,1 2,2 2,3 0,3"},                            // superscript three
    {180, 1, "1,0 0,1"},                                            // acute
    {181, 3, "0,2 0,8 | 0,5 1,6 2,6 3,5 | 3,2 3,6"},                // micro
    {182, 4, "4,1 4,7 | 3,1 3,7 | 4,1 1,1 0,2 0,3 1,4 3,4"},        // pilcrow
    {183, 0, "0,4"},                                                // middle dot
    {184, 1, "0,6 1,7 0,8"},                                        // cedilla
    {185, 1, "0,1 1,0 1,3"},                                        // superscript one
    {186, 2, "0,1 2,1 2,3 0,3 0,1 | 0,5 2,5"},                      // masculine ordinal
    {187, 4, "0,2 2,4 0,6 | 2,2 4,4 2,6"},                          // right guillemet
    {188, 5, "0,1 1,0 1,3 | 5,0 0,6 | 4,6 4,3 3,5 5,5"},            // one quarter
    {189, 5, "0,1 1,0 1,3 | 5,0 0,6 | 3,3 5,3 5,4 3,6 5,6"},        // one half
    {190, 5, "0,0 2,0 1,1 2,2 2,3 0,3 | 5,0 0,6 | 4,6 4,3 3,5 5,5"},  // three quarters
    {191, 3, "2,2 | 2,4 0,6 1,7 2,7 3,6"},                          // inverted question
    {198, 5, "0,6 0,3 2,1 5,1 | 0,4 4,4 | 2,1 2,6 5,6"},            // AE
    {199, 4, "4,2 3,1 1,1 0,2 0,5 1,6 3,6 4,5 | 2,6 2,7 1,8"},      // C cedilla
    {208, 4, "1,1 3,1 4,2 4,5 3,6 1,6 1,1 | 0,4 2,4"},              // Eth
    {215, 2, "0,3 2,5 | 2,3 0,5"},                                  // multiplication
    {216, 4, "1,1 3,1 4,2 4,5 3,6 1,6 0,5 0,2 1,1 | 4,0 0,7"},      // O slash
    {222, 3, "0,1 0,6 | 0,2 2,2 3,3 3,4 2,5 0,5"},                  // Thorn
    {223, 3, "0,7 0,2 1,1 2,1 3,2 2,3 3,4 3,5 2,6 1,6"},            // sharp s
    {230, 5, "0,2 1,2 2,3 2,6 | 2,4 1,4 0,5 1,6 2,6 | 2,4 5,4 5,3 4,2 3,2 2,3 | 2,6 5,6"},  // ae
    {231, 3, "3,2 1,2 0,3 0,5 1,6 3,6 | 2,6 2,7 1,8"},              // c cedilla
    {240, 3, "1,3 2,3 3,4 3,5 2,6 1,6 0,5 0,4 1,3 | 3,4 3,3 1,1 | 1,2 3,1"},  // eth
    {247, 3, "0,4 3,4 | 1,2 | 1,6"},                                // division
    {248, 3, "1,2 2,2 3,3 3,5 2,6 1,6 0,5 0,3 1,2 | 3,1 0,7"},      // o slash
    {254, 3, "0,1 0,8 | 0,3 1,2 2,2 3,3 3,5 2,6 1,6 0,5"},          // thorn
};

// ASCII glyphs whose Hershey curves do not survive being cut down to a few rows, drawn again on
// the size-4 grid (same form as DrawnGlyphs).
const DrawnGlyph Redrawn[] = {
    {'!', 0, "0,1 0,4 | 0,6"},
    {'"', 2, "0,1 0,2 | 2,1 2,2"},
    {'#', 4, "1,1 1,6 | 3,1 3,6 | 0,2 4,2 | 0,5 4,5"},
    {'$', 3, "3,2 1,2 0,3 1,4 2,4 3,5 2,6 0,6 | 1,1 1,7"},
    {'%', 4, "0,1 1,1 1,2 0,2 0,1 | 4,1 0,6 | 3,5 4,5 4,6 3,6 3,5"},
    {'&', 4, "4,6 0,2 1,1 2,2 0,4 0,5 1,6 2,6 4,4"},
    {'\'', 0, "0,1 0,2"},
    {'*', 4, "2,1 2,5 | 1,3 3,3 | 0,2 | 4,2 | 0,4 | 4,4"},
    {'+', 4, "2,2 2,6 | 0,4 4,4"},
    {',', 1, "1,6 1,7 0,8"},
    {'-', 3, "0,4 3,4"},
    {'.', 0, "0,6"},
    {'0', 3, "1,1 2,1 3,2 3,5 2,6 1,6 0,5 0,2 1,1"},
    {'1', 2, "0,2 1,1 1,6 | 0,6 2,6"},
    {'2', 3, "0,2 1,1 2,1 3,2 3,3 0,6 3,6"},
    {'3', 3, "0,1 2,1 3,2 2,3 1,3 | 2,3 3,4 3,5 2,6 0,6"},
    {'4', 3, "2,6 2,1 0,3 0,4 3,4"},
    {'5', 3, "3,1 0,1 0,3 2,3 3,4 3,5 2,6 0,6"},
    {'6', 3, "3,1 1,1 0,2 0,5 1,6 2,6 3,5 3,4 2,3 0,3"},
    {'7', 3, "0,1 3,1 3,2 1,6"},
    {'8', 3, "1,3 0,2 1,1 2,1 3,2 2,3 1,3 0,4 0,5 1,6 2,6 3,5 3,4 2,3"},
    {'9', 3, "3,4 1,4 0,3 0,2 1,1 2,1 3,2 3,5 2,6 0,6"},
    {':', 0, "0,3 | 0,6"},
    {';', 1, "1,3 | 1,6 1,7 0,8"},
    {'=', 3, "0,3 3,3 | 0,5 3,5"},
    {'?', 3, "0,2 1,1 2,1 3,2 3,3 2,4 | 2,6"},
    {'@', 5, "4,6 1,6 0,5 0,2 1,1 4,1 5,2 5,5 3,5 2,4 3,3 5,3"},
    {'A', 4, "0,6 0,3 2,1 4,3 4,6 | 0,4 4,4"},
    {'B', 4, "0,6 0,1 3,1 4,2 3,3 0,3 | 3,3 4,4 4,5 3,6 0,6"},
    {'C', 4, "4,2 3,1 1,1 0,2 0,5 1,6 3,6 4,5"},
    {'D', 4, "0,1 3,1 4,2 4,5 3,6 0,6 0,1"},
    {'G', 4, "4,2 3,1 1,1 0,2 0,5 1,6 3,6 4,5 4,4 2,4"},
    {'M', 4, "0,6 0,1 2,3 4,1 4,6"},
    {'O', 4, "1,1 3,1 4,2 4,5 3,6 1,6 0,5 0,2 1,1"},
    {'Q', 4, "1,1 3,1 4,2 4,5 3,6 1,6 0,5 0,2 1,1 | 2,5 4,7"},
    {'S', 3, "3,1 1,1 0,2 1,3 2,3 3,4 3,5 2,6 0,6"},
    {'W', 4, "0,1 0,6 2,4 4,6 4,1"},
    {'`', 1, "0,1 1,2"},
    {'a', 3, "1,2 2,2 3,3 3,6 | 3,4 1,4 0,5 1,6 3,6"},
    {'e', 3, "0,4 3,4 3,3 2,2 1,2 0,3 0,5 1,6 3,6"},
    {'i', 0, "0,0 | 0,2 0,6"},
    {'j', 2, "2,0 | 2,2 2,7 1,8 0,8"},
    {'o', 3, "1,2 2,2 3,3 3,5 2,6 1,6 0,5 0,3 1,2"},
    {'v', 4, "0,2 0,3 2,6 4,3 4,2"},
    {'s', 3, "3,2 1,2 0,3 1,4 2,4 3,5 2,6 0,6"},
    {'{', 2, "2,1 1,2 1,3 0,4 1,5 1,6 2,7"},
    {'}', 2, "0,1 1,2 1,3 2,4 1,5 1,6 0,7"},
};

// Capitals that carry an accent are one row shorter, from row 2, to leave rows 0 and 1 to it.
const DrawnGlyph Lowered[] = {
    {'A', 4, "0,6 0,4 2,2 4,4 4,6 | 0,5 4,5"},
    {'C', 4, "4,3 3,2 1,2 0,3 0,5 1,6 3,6 4,5"},
    {'E', 3, "3,2 0,2 0,6 3,6 | 0,4 2,4"},
    {'I', 0, "0,2 0,6"},
    {'N', 4, "0,6 0,2 4,6 4,2"},
    {'O', 4, "1,2 3,2 4,3 4,5 3,6 1,6 0,5 0,3 1,2"},
    {'U', 4, "0,2 0,5 1,6 3,6 4,5 4,2"},
    {'Y', 4, "0,2 2,4 4,2 | 2,4 2,6"},
};

// The letter with its dot taken away, for the accented i's.
PixelGlyph Dotless(PixelGlyph g) {
  std::vector<PixelStroke> kept;
  for (const PixelStroke& s : g.Strokes) {
    bool low = false;
    for (const PixelPoint& q : s) low = low || q.Y >= 2;
    if (low) kept.push_back(s);
  }
  g.Strokes = kept;
  return g;
}

// Puts the accent over the middle of the letter, its foot on row 1; a letter narrower than the
// accent is moved right so that nothing is drawn left of its cell.
PixelGlyph Compose(const PixelGlyph& base, const std::string& accent) {
  PixelGlyph g = base;
  Add(g, Parse(Accents.at(accent)), (base.InkWidth + 1) / 2, 1);
  int left = 0, right = 0;
  for (const PixelStroke& s : g.Strokes)
    for (const PixelPoint& q : s) left = std::min(left, q.X), right = std::max(right, q.X);
  for (PixelStroke& s : g.Strokes)
    for (PixelPoint& q : s) q.X -= left;
  g.InkWidth = right - left;
  g.Advance = std::max(g.Advance, g.InkWidth + 2);
  return g;
}

bool Generate(const std::string& psf, const std::string& jhf, const std::string& out, std::string& error) {
  unsigned char bitmaps[256][8];
  if (!BitmapFont(psf, bitmaps, error)) return false;
  std::vector<Outline> hershey;
  if (!HersheyFont(jhf, hershey, error)) return false;

  std::vector<PixelGlyph> glyphs(256);
  for (int c = 32; c < 127; ++c) glyphs[std::size_t(c)] = Quantise(hershey[std::size_t(c - 32)]);
  for (const DrawnGlyph& d : Redrawn) glyphs[std::size_t(d.Code)] = Drawn(d.Strokes, d.InkWidth);
  for (const Composite& k : Composites) {
    const bool capital = k.Base >= 'A' && k.Base <= 'Z';
    PixelGlyph base = glyphs[std::size_t(k.Base)];
    if (capital)
      for (const DrawnGlyph& d : Lowered)
        if (d.Code == k.Base) base = Drawn(d.Strokes, d.InkWidth);
    if (k.Base == 'i') base = Dotless(base);
    glyphs[std::size_t(k.Code)] = Compose(base, k.Accent);
  }
  for (const DrawnGlyph& d : DrawnGlyphs) glyphs[std::size_t(d.Code)] = Drawn(d.Strokes, d.InkWidth);
  for (int c = 32; c < 256; ++c) {
    if (c >= 127 && c < 160) continue;
    if (glyphs[std::size_t(c)].Advance == 0) return error = "no stroked glyph for code " + std::to_string(c), false;
    if (glyphs[std::size_t(c)].Advance > 7) return error = "glyph " + std::to_string(c) + " too wide", false;
  }

  std::ofstream o(out);
  o << "// Generated by tools/fontgen from " << psf << " and " << jhf << "; do not edit.\n";
  o << "#include \"gfx/fonts.h\"\n\nnamespace gfx::fonts {\n\n";
  o << "const std::uint8_t Bitmap8x8[256][8] = {\n";
  for (int c = 0; c < 256; ++c) {
    o << "    {";
    for (int r = 0; r < 8; ++r) o << (r ? ", " : "") << int(bitmaps[c][r]);
    o << "},\n";
  }
  o << "};\n\nconst StrokePoint StrokePoints[] = {\n";
  std::vector<std::string> index;
  int first = 0;
  for (int c = 0; c < 256; ++c) {
    const PixelGlyph& g = glyphs[std::size_t(c)];
    int count = 0;
    o << "    ";
    for (const PixelStroke& s : g.Strokes) {
      if (s.empty()) continue;
      if (count) o << "{PenUp, 0}, ", ++count;
      for (const PixelPoint& q : s) o << "{" << q.X << ", " << q.Y << "}, ", ++count;
    }
    o << "// " << c << "\n";
    index.push_back("{" + std::to_string(first) + ", " + std::to_string(count) + ", " + std::to_string(g.Advance) + "}");
    first += count;
  }
  o << "    {PenUp, 0}};\n\nconst StrokeGlyph StrokeGlyphs[256] = {\n";
  for (const std::string& i : index) o << "    " << i << ",\n";
  o << "};\n\n}  // namespace gfx::fonts\n";
  if (!o) return error = "cannot write " + out, false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: fontgen <font.psf.gz> <font.jhf> <out.cpp>\n");
    return 2;
  }
  std::string error;
  if (!Generate(argv[1], argv[2], argv[3], error)) {
    std::fprintf(stderr, "fontgen: %s\n", error.c_str());
    std::remove(argv[3]);
    return 1;
  }
  return 0;
}
