// Opening regular files only.
#include "base/regular_file.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <system_error>

namespace base {

OwnedFile open_regular_file(const char* path) {
  std::error_code error;
  // Asked before the open: opening a FIFO for reading would wait for a writer.
  if (!path || !std::filesystem::is_regular_file(path, error)) return nullptr;
  return OwnedFile(std::fopen(path, "rb"));
}

// Measured by seeking to the end; a failing ftell passes its own -1 through, and the rewind lets
// the caller read from the first byte.
long long file_size(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(file);
  if (std::fseek(file, 0, SEEK_SET) != 0) return -1;
  return size;
}

namespace {

FileRead read_file(const char* path, std::int64_t max_bytes, bool cut_at_max, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  const OwnedFile file = open_regular_file(path);
  if (!file) return FileRead::cannot_open;
  const long long size = file_size(file.get());
  if (size < 0) return FileRead::cannot_open;
  // A 100-byte file with max_bytes 64 is too_large here; with cut_at_max it goes on, and only 64
  // bytes are asked for.
  if (size > max_bytes && !cut_at_max) return FileRead::too_large;
  // A size the allocator cannot give counts as a failed read rather than ending the program.
  try {
    bytes.resize(static_cast<std::size_t>(std::min<long long>(size, max_bytes)));
  } catch (const std::bad_alloc&) {
    return FileRead::cannot_read;
  }
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file.get());
  // Trimmed to what fread gave; only ferror makes the result cannot_read, not a short count.
  bytes.resize(got);
  return std::ferror(file.get()) ? FileRead::cannot_read : FileRead::read;
}

}  // namespace

FileRead read_regular_file(const char* path, std::int64_t max_bytes, std::vector<std::uint8_t>& bytes) {
  return read_file(path, max_bytes, false, bytes);
}

FileRead read_regular_file_start(const char* path, std::int64_t max_bytes, std::vector<std::uint8_t>& bytes) {
  return read_file(path, max_bytes, true, bytes);
}

namespace {

bool same_ignoring_case(const std::string& a, const std::string& b) {
  // Only ASCII letters are folded, so every other byte must match exactly.
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::string name_in_any_case(const std::string& name) {
  std::error_code error;
  // symlink_status, so an exact name that is a dangling link is still returned as it stands.
  if (std::filesystem::exists(std::filesystem::symlink_status(name, error))) return name;
  std::string found;
  // A failed listing or step ends the search and keeps any match found so far.
  for (std::filesystem::directory_iterator entry(".", error), end; !error && entry != end; entry.increment(error)) {
    const std::string candidate = entry->path().filename().string();
    // The least match in byte order wins, whatever order the folder lists entries in: for
    // "hlx.nfo", "HLX.NFO" beats "Hlx.nfo" because 'L' sorts before 'l'.
    if (same_ignoring_case(candidate, name) && (found.empty() || candidate < found)) found = candidate;
  }
  return found.empty() ? name : found;
}

}  // namespace base
