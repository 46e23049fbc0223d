// Decodes a PNG with libpng into straight RGBA and cuts the cells out of it.
#include "platform/png/cell_sheet.h"

#include <png.h>
#include <unistd.h>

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
