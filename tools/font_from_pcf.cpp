// Converts an 8 x 16 X11 PCF bitmap font (gzip or plain) into the C table of the built-in font.
//
// Usage: font_from_pcf <font.pcf[.gz]> <out.inc>
// Writes 256 glyphs of 16 bytes each (bit 7 = leftmost pixel), Latin-1 codes; control codes and
// codes the font lacks stay blank.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// These are PCF table types from the table of contents; kCompressedMetrics is instead a bit of the
// metrics table's format word.
constexpr uint32_t kMetrics = 1u << 2;
constexpr uint32_t kBitmaps = 1u << 3;
constexpr uint32_t kEncodings = 1u << 5;
constexpr uint32_t kBdfAccelerators = 1u << 8;
constexpr uint32_t kAccelerators = 1u << 1;
constexpr uint32_t kCompressedMetrics = 0x100;

// Every glyph must fit an 8-pixel-wide, 16-row cell, the output's fixed size.
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

// Prints the reason and exits with status 1, so no caller continues with bad input.
[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "font_from_pcf: %s\n", why.c_str());
  std::exit(1);
}

std::vector<uint8_t> ReadAll(const char* path) {
  gzFile in = gzopen(path, "rb");  // also reads a file that is not compressed
  if (!in) Fail(std::string("cannot open ") + path);
  std::vector<uint8_t> data;
  uint8_t chunk[65536];
  // gzread returns the byte count, 0 at the end, and a negative value on error, which the check
  // after the loop reports.
  int got;
  while ((got = gzread(in, chunk, sizeof chunk)) > 0) data.insert(data.end(), chunk, chunk + got);
  gzclose(in);
  if (got < 0) Fail(std::string("cannot read ") + path);
  return data;
}

// A table reader: every table's first word is little-endian, the rest follows the table's format.
class Table {
 public:
  // Some writers round a table's size up past the end of the file, so the end is clamped.
  Table(const std::vector<uint8_t>& data, uint32_t offset, uint32_t size)
      : _data(data), _pos(offset), _end(std::min<size_t>(size_t{offset} + size, data.size())) {
    // This is checked before the first read: with _end clamped below _pos, the unsigned _end -
    // _pos in Need would wrap and let reads pass.
    if (offset >= data.size()) Fail("a table lies past the end of the file");
    // The format word itself is always little-endian; its bit 2 then sets the byte order of the
    // rest.
    format = Le(4);
  }
  uint32_t format = 0;

  uint32_t U32() { return BigEndian() ? Be(4) : Le(4); }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  int16_t I16() { return static_cast<int16_t>(BigEndian() ? Be(2) : Le(2)); }
  uint8_t U8() { return static_cast<uint8_t>(Le(1)); }
  void Skip(size_t n) {
    Need(n);
    _pos += n;
  }
  size_t Pos() const { return _pos; }
  // Written as a subtraction so that a large n cannot overflow _pos + n.
  void Need(size_t n) const {
    if (n > _end - _pos) Fail("table is truncated");
  }

 private:
  bool BigEndian() const { return (format & 4u) != 0; }
  uint32_t Le(int n) {
    Need(n);
    uint32_t v = 0;
    // Least significant byte first: bytes 01 02 read as 0x0201.
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | _data[_pos + i];
    _pos += n;
    return v;
  }
  uint32_t Be(int n) {
    Need(n);
    uint32_t v = 0;
    // Most significant byte first: bytes 01 02 read as 0x0102.
    for (int i = 0; i < n; ++i) v = (v << 8) | _data[_pos + i];
    _pos += n;
    return v;
  }
  const std::vector<uint8_t>& _data;
  size_t _pos;
  size_t _end;
};

struct Metrics {
  int left = 0, right = 0, width = 0, ascent = 0, descent = 0;
};

uint8_t ReverseBits(uint8_t b) {
  uint8_t r = 0;
  // Mirrors the bit order, e.g. 0x01 becomes 0x80 and 0xC0 becomes 0x03.
  for (int i = 0; i < 8; ++i) r = static_cast<uint8_t>(r | (((b >> i) & 1) << (7 - i)));
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) Fail("usage: font_from_pcf <font.pcf[.gz]> <out.inc>");
  const std::vector<uint8_t> data = ReadAll(argv[1]);
  // A PCF file starts with the byte 1 followed by 'fcp'.
  if (data.size() < 8 || data[0] != 1 || data[1] != 'f' || data[2] != 'c' || data[3] != 'p')
    Fail(std::string(argv[1]) + " is not a PCF font");

  uint32_t count = data[4] | data[5] << 8 | data[6] << 16 | static_cast<uint32_t>(data[7]) << 24;
  // Each entry is 16 bytes of type, format, size and offset; the cap of 64 keeps 8 + count x 16
  // far from overflowing.
  if (count > 64 || 8 + count * 16 > data.size()) Fail("bad table of contents");
  struct Entry {
    uint32_t offset = 0, size = 0;
  };
  Entry metricsAt, bitmapsAt, encodingsAt, accelAt;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = &data[8 + i * 16];
    auto word = [e](int k) { return e[k] | e[k + 1] << 8 | e[k + 2] << 16 | static_cast<uint32_t>(e[k + 3]) << 24; };
    uint32_t type = word(0);
    // The offset is the fourth word of the entry and the size is the third.
    Entry entry{word(12), word(8)};
    if (type == kMetrics) metricsAt = entry;
    if (type == kBitmaps) bitmapsAt = entry;
    if (type == kEncodings) encodingsAt = entry;
    // The BDF accelerators are the more exact ones when both are present.
    if (type == kBdfAccelerators || (type == kAccelerators && accelAt.size == 0)) accelAt = entry;
  }
  // A size of zero means the table was never listed.
  if (!metricsAt.size || !bitmapsAt.size || !encodingsAt.size || !accelAt.size) Fail("a table is missing");

  Table accel(data, accelAt.offset, accelAt.size);
  // Skips the eight flag bytes that come before the font's ascent and descent.
  accel.Skip(8);
  const int fontAscent = accel.I32();
  const int fontDescent = accel.I32();
  if (fontAscent + fontDescent != kCellHeight) Fail("the font is not 16 pixels high");

  Table metrics(data, metricsAt.offset, metricsAt.size);
  std::vector<Metrics> glyphs;
  // Compressed metrics store each value as one byte biased by 0x80 (0x88 is 8), under a 16-bit
  // count.
  if (metrics.format & kCompressedMetrics) {
    int n = metrics.I16();
    for (int i = 0; i < n; ++i) {
      Metrics m;
      m.left = metrics.U8() - 0x80;
      m.right = metrics.U8() - 0x80;
      m.width = metrics.U8() - 0x80;
      m.ascent = metrics.U8() - 0x80;
      m.descent = metrics.U8() - 0x80;
      glyphs.push_back(m);
    }
  } else {
    // Uncompressed metrics are six 16-bit values per glyph; the sixth is read only to step past
    // it.
    int n = metrics.I32();
    if (n < 0 || n > 65536) Fail("bad glyph count");
    for (int i = 0; i < n; ++i) {
      Metrics m;
      m.left = metrics.I16();
      m.right = metrics.I16();
      m.width = metrics.I16();
      m.ascent = metrics.I16();
      m.descent = metrics.I16();
      metrics.I16();
      glyphs.push_back(m);
    }
  }

  Table bitmaps(data, bitmapsAt.offset, bitmapsAt.size);
  const int glyphCount = bitmaps.I32();
  // Bitmap offsets are given per glyph, so both tables must count the same glyphs.
  if (glyphCount != static_cast<int>(glyphs.size())) Fail("metrics and bitmaps disagree");
  std::vector<uint32_t> offsets(glyphCount);
  for (auto& o : offsets) o = bitmaps.U32();
  // There is one total size for each row padding of 1, 2, 4 or 8 bytes; the format's low two bits
  // pick which one applies.
  uint32_t sizes[4];
  for (auto& s : sizes) s = bitmaps.U32();
  // Format bits 0-1 give the row padding, bit 2 the byte order, bit 3 the bit order, and bits 4-5
  // the scan unit; each size is a power of two in bytes.
  const int pad = 1 << (bitmaps.format & 3);
  const int unit = 1 << ((bitmaps.format >> 4) & 3);
  const bool msbBits = (bitmaps.format & 8) != 0;
  const bool msbBytes = (bitmaps.format & 4) != 0;
  const size_t bitsAt = bitmaps.Pos();
  const uint32_t bitsSize = sizes[bitmaps.format & 3];
  // The copy below indexes data directly, so the bitmap size is checked against the table first.
  bitmaps.Need(bitsSize);
  std::vector<uint8_t> bits(data.begin() + bitsAt, data.begin() + bitsAt + bitsSize);
  // Afterwards bit 7 of every byte is the leftmost pixel, whatever the file's bit order.
  if (!msbBits)
    for (auto& b : bits) b = ReverseBits(b);
  // Bytes within a scan unit run in memory order only when byte and bit order agree.
  if (msbBits != msbBytes && unit > 1)
    for (size_t i = 0; i + unit <= bits.size(); i += unit)
      for (int k = 0; k < unit / 2; ++k) std::swap(bits[i + k], bits[i + unit - 1 - k]);

  Table encodings(data, encodingsAt.offset, encodingsAt.size);
  // The encoding table holds the low-byte range, the high-byte range and the default glyph, then
  // one 16-bit glyph index per code.
  const int min2 = encodings.I16(), max2 = encodings.I16();
  const int min1 = encodings.I16(), max1 = encodings.I16();
  encodings.I16();  // default char
  // A high-byte range of exactly 0 to 0 means one byte per code, within 0 to 255.
  if (min1 != 0 || max1 != 0 || min2 < 0 || max2 > 255 || max2 < min2) Fail("not a single-byte font");

  // Zeroed so that skipped codes stay blank.
  uint8_t table[256][kCellHeight] = {};
  for (int code = min2; code <= max2; ++code) {
    // 0xffff marks a code with no glyph.
    const int index = static_cast<uint16_t>(encodings.I16());
    // Control codes are left blank even when the font draws them.
    const bool control = code < 32 || (code >= 127 && code < 160);
    if (index == 0xffff || control) continue;
    if (index >= glyphCount) Fail("glyph index out of range");
    const Metrics& m = glyphs[index];
    const int width = m.right - m.left;
    // Each row's bytes are rounded up to the padding: an 8-pixel glyph with a padding of 4 takes 4
    // bytes a row.
    const int rowBytes = ((width + 7) / 8 + pad - 1) / pad * pad;
    // Blank rows above the glyph inside the cell: a font ascent of 12 and a glyph ascent of 10
    // leave 2.
    const int top = fontAscent - m.ascent;
    if (m.width != kCellWidth || m.left < 0 || m.right > kCellWidth || top < 0 || top + m.ascent + m.descent > kCellHeight)
      Fail("glyph " + std::to_string(code) + " does not fit an 8 x 16 cell");
    for (int row = 0; row < m.ascent + m.descent; ++row) {
      const size_t at = offsets[index] + static_cast<size_t>(row) * rowBytes;
      if (at >= bits.size()) Fail("bitmap data is truncated");
      // With left >= 0 and right <= 8, the ink lies in the row's first byte, and shifting by the
      // left bearing moves it to its column; e.g. left 1 moves the first ink pixel from bit 7 to
      // bit 6.
      table[code][top + row] = static_cast<uint8_t>(bits[at] >> m.left);
    }
  }

  FILE* out = std::fopen(argv[2], "w");
  if (!out) Fail(std::string("cannot write ") + argv[2]);
  std::fprintf(out, "// Generated by font_from_pcf from %s.\n", argv[1]);
  for (int code = 0; code < 256; ++code) {
    std::fprintf(out, "{");
    // Writes sixteen row bytes per code, separated by commas with none after the last.
    for (int row = 0; row < kCellHeight; ++row) std::fprintf(out, "0x%02x%s", table[code][row], row + 1 < kCellHeight ? "," : "");
    std::fprintf(out, "},  // %d\n", code);
  }
  // Buffered writes can fail when they are flushed at close, so the result of fclose is checked as
  // well.
  if (std::fclose(out) != 0) Fail(std::string("cannot write ") + argv[2]);
  return 0;
}
