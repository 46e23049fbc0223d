// Decodes a PNG with libpng into straight RGBA and cuts the cells out of it.
#include "platform/png/cell_sheet.h"

#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/graphics.h"
#include "platform/regular_file.h"

namespace platform {
namespace {

constexpr png_uint_32 kMaxSide = 16384;
constexpr size_t kMaxDecodedBytes = size_t{256} << 20;
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t{1} << 20;
constexpr png_uint_32 kMaxCachedChunks = 128;

// Everything the decoder touches after setjmp lives here, outside the function that calls it,
// so a longjmp leaves nothing behind in a register and skips no destructor.
struct PngJob {
  // Source: a FILE or a block of memory.
  FILE* file;
  const uint8_t* data;
  size_t size;
  size_t offset;
  // Wanted cells; checked against the header before anything large is allocated.
  png_uint_32 cellWidth;
  png_uint_32 cellHeight;
  long long cellsNeeded;
  // Result: the top rows of the width x height picture, as far down as the wanted cells reach,
  // in RGBA of 8 or 16 bits per channel.
  png_structp png;
  png_infop info;
  png_bytep pixels;
  png_bytepp rows;
  png_uint_32 width;
  png_uint_32 height;
  size_t rowBytes;
  int wide;
  int hadAlpha;
};

void OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnPngWarning(png_structp, png_const_charp) {}

// count bytes at offset of the source, without moving the FILE's own position; false when the
// source ends first.
bool ReadAt(const PngJob& job, uint64_t offset, uint8_t* out, size_t count) {
  if (!job.file) {
    if (offset > job.size || count > job.size - offset) return false;
    std::memcpy(out, job.data + offset, count);
    return true;
  }
  while (count > 0) {
    const ssize_t got = pread(fileno(job.file), out, count, static_cast<off_t>(offset));
    if (got <= 0) {
      if (got < 0 && errno == EINTR) continue;
      return false;
    }
    out += got;
    offset += static_cast<uint64_t>(got);
    count -= static_cast<size_t>(got);
  }
  return true;
}

// Bytes of the filtered rows that the image data inflates to: a filter byte and the packed
// samples for every row of every pass.
uint64_t FilteredBytes(png_uint_32 width, png_uint_32 height, int bitsPerPixel, bool interlaced) {
  static const int kStartX[7] = {0, 4, 0, 2, 0, 1, 0}, kStepX[7] = {8, 8, 4, 4, 2, 2, 1};
  static const int kStartY[7] = {0, 0, 4, 0, 2, 0, 1}, kStepY[7] = {8, 8, 8, 4, 4, 2, 2};
  auto rowsOf = [](uint64_t side, int start, int step) { return side > uint64_t(start) ? (side - start + step - 1) / step : 0; };
  uint64_t total = 0;
  for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass) {
    const uint64_t across = interlaced ? rowsOf(width, kStartX[pass], kStepX[pass]) : width;
    const uint64_t down = interlaced ? rowsOf(height, kStartY[pass], kStepY[pass]) : height;
    if (across > 0) total += down * (1 + (across * static_cast<uint64_t>(bitsPerPixel) + 7) / 8);
  }
  return total;
}

// libpng inflates all the image data there is, also long after the last row is complete, and
// only then calls any excess a warning: megabytes of compressed zeros behind a good picture cost
// seconds. So the run of IDAT chunks after the header is inflated here first, into a scratch
// window, and must give exactly the image's filtered rows and end there; inflating stops as soon
// as it gives more. Checksums are left to libpng's own reading.
int ImageDataFitsImage(const PngJob& job, uint64_t filteredBytes) {
  uint64_t at = 8;  // past the signature
  uint8_t header[8];
  bool inIdat = false;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return 0;
  uint8_t in[1 << 14];
  uint8_t window[1 << 14];
  uint64_t produced = 0;
  int status = Z_OK;
  int fits = 0;
  while (status == Z_OK && ReadAt(job, at, header, sizeof header)) {
    const uint32_t length = png_get_uint_32(header);
    const bool isIdat = std::memcmp(header + 4, "IDAT", 4) == 0;
    if (length > PNG_UINT_31_MAX || (inIdat && !isIdat)) break;
    inIdat = isIdat;
    uint64_t left = length;
    uint64_t from = at + 8;
    at += uint64_t{12} + length;
    while (isIdat && left > 0 && status == Z_OK) {
      const size_t take = static_cast<size_t>(std::min<uint64_t>(left, sizeof in));
      if (!ReadAt(job, from, in, take)) {
        status = Z_DATA_ERROR;
        break;
      }
      from += take;
      left -= take;
      z.next_in = in;
      z.avail_in = static_cast<uInt>(take);
      while (z.avail_in > 0 && status == Z_OK) {
        z.next_out = window;
        z.avail_out = sizeof window;
        status = inflate(&z, Z_NO_FLUSH);
        produced += sizeof window - z.avail_out;
        if (produced > filteredBytes) status = Z_DATA_ERROR;
      }
      // The stream's end must be the data's end: nothing after it in this chunk or a later one.
      if (status == Z_STREAM_END) fits = produced == filteredBytes && z.avail_in == 0 && left == 0;
    }
  }
  if (status == Z_STREAM_END && fits) {
    // A further IDAT chunk would be more data after the end.
    fits = !(ReadAt(job, at, header, sizeof header) && std::memcmp(header + 4, "IDAT", 4) == 0);
  } else {
    fits = 0;
  }
  inflateEnd(&z);
  return fits;
}

void ReadFromMemory(png_structp png, png_bytep out, size_t length) {
  PngJob* job = static_cast<PngJob*>(png_get_io_ptr(png));
  if (length > job->size - job->offset) png_error(png, "read past the end");
  std::memcpy(out, job->data + job->offset, length);
  job->offset += length;
}

// C-style on purpose: every local is trivial. Returns 1 with job->pixels filled, else 0;
// ReleaseJob frees whatever was made either way.
int DecodePng(PngJob* job) {
  job->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job, OnPngError, OnPngWarning);
  if (!job->png) return 0;
  job->info = png_create_info_struct(job->png);
  if (!job->info) return 0;
  if (setjmp(png_jmpbuf(job->png))) return 0;

  png_structp png = job->png;
  png_infop info = job->info;
  if (job->file) {
    png_init_io(png, job->file);
  } else {
    png_set_read_fn(png, job, ReadFromMemory);
  }
  // Limits go in before the header is read, so a hostile header never gets to allocate.
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_set_chunk_cache_max(png, kMaxCachedChunks);
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
  // Strict on ancillary chunks too: a damaged tRNS dropped quietly would turn on the black mask.
  png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
  // Only IHDR, PLTE, tRNS, IDAT and IEND matter; every other chunk is skipped unparsed.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);

  png_read_info(png, info);
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bitDepth = 0;
  int colorType = 0;
  png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
  long long cellsAcross = width / job->cellWidth;
  long long cellsDown = height / job->cellHeight;
  if (cellsAcross * cellsDown < job->cellsNeeded) return 0;

  // Taken before expansion turns every image into RGBA.
  job->hadAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  // 16-bit samples stay wide until the cells are cut, so exact black is judged on the source values.
  job->wide = bitDepth == 16;
  png_set_expand(png);
  png_set_gray_to_rgb(png);
  if (!job->hadAlpha) png_set_add_alpha(png, 0xffff, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  size_t pixelBytes = job->wide ? 8 : 4;
  if (png_get_channels(png, info) != 4 || png_get_bit_depth(png, info) != (job->wide ? 16 : 8)) return 0;
  size_t rowBytes = png_get_rowbytes(png, info);
  if (rowBytes != static_cast<size_t>(width) * pixelBytes) return 0;
  if (static_cast<unsigned long long>(rowBytes) * height > kMaxDecodedBytes) return 0;
  const int interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
  const int bitsPerPixel = bitDepth * (colorType == PNG_COLOR_TYPE_PALETTE ? 1 : colorType == PNG_COLOR_TYPE_GRAY ? 1
                                      : colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : colorType == PNG_COLOR_TYPE_RGB ? 3 : 4);
  if (!ImageDataFitsImage(*job, FilteredBytes(width, height, bitsPerPixel, interlaced))) return 0;

  // Only the rows down to the last wanted cell are kept; every later row is still decoded, so
  // its checksums count, but into one scratch row. A wide or tall sheet, however small its file,
  // then costs the memory of its wanted cells rather than of its whole picture.
  png_uint_32 keptRows = static_cast<png_uint_32>((job->cellsNeeded - 1) / cellsAcross + 1) * job->cellHeight;
  job->width = width;
  job->height = height;
  job->rowBytes = rowBytes;
  job->pixels = static_cast<png_bytep>(std::malloc(rowBytes * (keptRows + 1)));
  job->rows = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * height));
  if (!job->pixels || !job->rows) return 0;
  png_bytep scratch = job->pixels + rowBytes * keptRows;
  for (png_uint_32 y = 0; y < height; ++y) job->rows[y] = y < keptRows ? job->pixels + rowBytes * y : scratch;
  png_read_image(png, job->rows);
  // Reads through IEND, so a damaged tail or a missing end fails the load too.
  png_read_end(png, nullptr);
  return 1;
}

void ReleaseJob(PngJob* job) {
  if (job->png) png_destroy_read_struct(&job->png, job->info ? &job->info : nullptr, nullptr);
  std::free(job->rows);
  std::free(job->pixels);
  job->rows = nullptr;
  job->pixels = nullptr;
}

uint8_t Narrow(const png_byte* sample) {
  unsigned wide = (static_cast<unsigned>(sample[0]) << 8) | sample[1];
  return static_cast<uint8_t>((wide * 255u + 32895u) >> 16);
}

std::unique_ptr<CellSheet> CutCells(const PngJob& job, int first, int count, int flags) {
  auto sheet = std::make_unique<CellSheet>();
  sheet->cellWidth = static_cast<int>(job.cellWidth);
  sheet->cellHeight = static_cast<int>(job.cellHeight);
  sheet->count = count;
  size_t cellPixels = static_cast<size_t>(job.cellWidth) * job.cellHeight;
  sheet->rgba.resize(cellPixels * static_cast<size_t>(count) * 4u);

  bool maskBlack = (flags & IMAGE_MASKED) != 0 && !job.hadAlpha;
  size_t pixelBytes = job.wide ? 8 : 4;
  png_uint_32 cellsAcross = job.width / job.cellWidth;
  uint8_t* out = sheet->rgba.data();
  for (int c = 0; c < count; ++c) {
    png_uint_32 cell = static_cast<png_uint_32>(first + c);
    size_t left = static_cast<size_t>(cell % cellsAcross) * job.cellWidth;
    size_t top = static_cast<size_t>(cell / cellsAcross) * job.cellHeight;
    for (png_uint_32 y = 0; y < job.cellHeight; ++y) {
      const png_byte* in = job.pixels + (top + y) * job.rowBytes + left * pixelBytes;
      for (png_uint_32 x = 0; x < job.cellWidth; ++x, in += pixelBytes, out += 4) {
        bool black;
        if (job.wide) {
          out[0] = Narrow(in);
          out[1] = Narrow(in + 2);
          out[2] = Narrow(in + 4);
          out[3] = Narrow(in + 6);
          black = (in[0] | in[1] | in[2] | in[3] | in[4] | in[5]) == 0;
        } else {
          std::memcpy(out, in, 4);
          black = (in[0] | in[1] | in[2]) == 0;
        }
        if (maskBlack && black) out[3] = 0;
      }
    }
  }
  return sheet;
}

std::unique_ptr<CellSheet> Decode(PngJob& job, int cellWidth, int cellHeight, int first, int count, int flags) {
  if (cellWidth <= 0 || cellHeight <= 0 || first < 0 || count <= 0) return nullptr;
  job.cellWidth = static_cast<png_uint_32>(cellWidth);
  job.cellHeight = static_cast<png_uint_32>(cellHeight);
  job.cellsNeeded = static_cast<long long>(first) + count;
  struct Release {
    PngJob* job;
    ~Release() { ReleaseJob(job); }
  } release{&job};
  if (!DecodePng(&job)) return nullptr;
  try {
    return CutCells(job, first, count, flags);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

std::unique_ptr<CellSheet> LoadCellSheet(const std::string& path, int cellWidth, int cellHeight,
                                         int first, int count, int flags) {
  PngJob job{};
  const int fd = OpenRegularFile(path);
  if (fd < 0) return nullptr;
  job.file = fdopen(fd, "rb");
  if (!job.file) {
    close(fd);
    return nullptr;
  }
  std::unique_ptr<CellSheet> sheet = Decode(job, cellWidth, cellHeight, first, count, flags);
  std::fclose(job.file);
  return sheet;
}

std::unique_ptr<CellSheet> DecodeCellSheet(const uint8_t* data, size_t size, int cellWidth,
                                           int cellHeight, int first, int count, int flags) {
  if (!data) return nullptr;
  PngJob job{};
  job.data = data;
  job.size = size;
  return Decode(job, cellWidth, cellHeight, first, count, flags);
}

}  // namespace platform
