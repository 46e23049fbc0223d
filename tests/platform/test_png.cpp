// libpng's simplified writing API is all the tests need.
#include "tests/platform/test_png.h"

#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace testpng {

// Rejects pixels whose size isn't width x height x channels, multiplied in size_t; the zeroed
// png_image with its version set is what libpng's simplified API expects, and stride 0 means
// packed rows.
bool Write(const std::string& path, int width, int height, int channels, const std::vector<uint8_t>& pixels) {
  if (pixels.size() != static_cast<size_t>(width) * height * channels) return false;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  const int ok = png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr);
  png_image_free(&image);
  return ok != 0;
}

// TMPDIR when set and not empty, else /tmp; two processes asking for one name get different paths,
// while repeated calls in one process get the same one.
std::string TempPath(const std::string& name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/pipvane-" + std::to_string(getpid()) + "-" + name;
}

}  // namespace testpng
