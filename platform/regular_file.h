// Resource files opened for reading only when they are plain files, never blocking on one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A descriptor open for reading, or -1 when the path can't be opened or names no regular file
// (a folder, a device, a named pipe with or without a writer). The open itself never waits.
int OpenRegularFile(const std::string& path);

// The whole file, when it is regular and holds at most maxBytes; false otherwise.
bool ReadRegularFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes);

}  // namespace platform
