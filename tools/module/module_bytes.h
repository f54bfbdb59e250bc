// A module file's bytes as the readers see them: every read names its offset and is checked against the
// end, so that no offset or length from a stranger's file can lead outside the bytes. A value read past
// the end is 0; a reader that must not go on with such values asks `has` first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace tools::tracker {

class ModuleBytes {
 public:
  explicit ModuleBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t size() const { return bytes_.size(); }
  // Whether `count` bytes from `offset` on lie inside the file, without overflow for any values.
  bool has(std::uint64_t offset, std::uint64_t count) const {
    return offset <= bytes_.size() && count <= bytes_.size() - offset;
  }
  std::uint8_t u8(std::uint64_t offset) const { return offset < bytes_.size() ? bytes_[offset] : 0; }
  std::uint16_t u16le(std::uint64_t offset) const {
    return static_cast<std::uint16_t>(u8(offset) | u8(offset + 1) << 8);
  }
  std::uint32_t u32le(std::uint64_t offset) const {
    return static_cast<std::uint32_t>(u16le(offset)) | static_cast<std::uint32_t>(u16le(offset + 2)) << 16;
  }
  std::uint16_t u16be(std::uint64_t offset) const {
    return static_cast<std::uint16_t>(u8(offset) << 8 | u8(offset + 1));
  }
  // The bytes from `offset` on, at most `count` of them: fewer where the file ends first.
  std::span<const std::uint8_t> span(std::uint64_t offset, std::uint64_t count) const {
    if (offset >= bytes_.size()) return {};
    const std::uint64_t available = bytes_.size() - offset;
    return bytes_.subspan(static_cast<std::size_t>(offset),
                          static_cast<std::size_t>(count < available ? count : available));
  }
  // A name field of `size` bytes: up to its first NUL, trailing spaces left out.
  std::string text(std::uint64_t offset, std::size_t size) const {
    std::string name;
    for (std::uint8_t c : span(offset, size)) {
      if (c == 0) break;
      name += static_cast<char>(c);
    }
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
  }
  bool matches(std::uint64_t offset, const char* magic, std::size_t length) const {
    if (!has(offset, length)) return false;
    for (std::size_t i = 0; i < length; ++i) {
      if (bytes_[offset + i] != static_cast<std::uint8_t>(magic[i])) return false;
    }
    return true;
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

}  // namespace tools::tracker
