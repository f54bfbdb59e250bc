// NFO checksum, verdict and signing.
#include "shell/nfo_check.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "base/asset_files.h"
#include "base/regular_file.h"

namespace shell {
namespace {

// Fewest bytes that hold both digit groups.
constexpr std::uint64_t nfo_min_size = 11;
// Seven bytes ahead of the first digit group make the signed trailer 7 + 4 + 1 + 4 + 2 = 18 bytes,
// exactly nfo_trailer_size, so its digits land on n-11..n-8 and n-6..n-3.
constexpr char signed_trailer_start[] = "\r\nCRC: ";  // 7 bytes before the first digit group

// Letter case is ignored so that upper-case trailer digits match the lower-case computed text.
// Texts of different lengths never match, so an expected text cut short by a zero byte always
// fails.
bool same_ignoring_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The checksum covers everything but the 18-byte trailer: a 30-byte file covers 12 bytes, and a
// file of 18 bytes or fewer covers none, so its sum stays 0.
std::uint64_t covered_size(std::uint64_t size) { return size > nfo_trailer_size ? size - nfo_trailer_size : 0; }

// The computed text is always filled in. Below 11 bytes the trailer cannot hold both digit groups,
// so the result fails with an empty expected text.
NfoCheckResult verdict_of(std::uint64_t size, std::uint32_t sum, const std::vector<std::uint8_t>& tail) {
  NfoCheckResult result;
  result.computed = nfo_checksum_text(sum);
  if (size < nfo_min_size) {
    result.verdict = nfo_verdict_failed;
    return result;
  }
  result.expected = nfo_expected_text(tail, size);
  result.verdict = same_ignoring_case(result.expected, result.computed) ? nfo_verdict_passed : nfo_verdict_failed;
  return result;
}

bool is_hex_digit(std::uint8_t c) { return std::isxdigit(c) != 0; }

}  // namespace

// index_ is advanced before use, so the first byte counts as position 1. Both fields persist
// between calls, so pieces give the same sum as one call. Example: a first byte of 0 gives (1 ^
// 0xBB) % 1001 = 186, and a sum of 17 * 186 = 3162.
void NfoChecksum::add(const std::uint8_t* bytes, std::size_t count) {
  for (std::size_t k = 0; k < count; ++k) {
    ++index_;
    sum_ = 17u * (sum_ + ((index_ + 13u * bytes[k]) ^ 0xBBu) % 1001u);
  }
}

// This gives the same sum that check_nfo_bytes computes over the same bytes.
std::uint32_t nfo_checksum(const std::vector<std::uint8_t>& file) {
  NfoChecksum checksum;
  checksum.add(file.data(), covered_size(file.size()));
  return checksum.sum();
}

// tail_start is the file position of tail[0]. Positions before it are not in tail and end a group,
// as a zero byte does.
std::string nfo_expected_text(const std::vector<std::uint8_t>& tail, std::uint64_t size) {
  // Each group is read up to its first zero byte; the bytes after the groups (n-7, n-2) end them.
  const std::uint64_t tail_start = size - tail.size();
  auto group = [&](std::uint64_t first) {
    std::string text;
    for (std::uint64_t p = first; p < first + 4 && p >= tail_start && tail[p - tail_start] != 0; ++p) {
      text.push_back(static_cast<char>(tail[p - tail_start]));
    }
    return text;
  };
  // The size is tested before either group is read, because size - 11 would wrap for a smaller
  // file.
  if (size < nfo_min_size) return {};
  return group(size - 11) + group(size - 6);
}

// Nine bytes hold the eight digits and the terminating NUL; a sum of 3162 gives "00000c5a".
std::string nfo_checksum_text(std::uint32_t sum) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", sum);
  return text;
}

// The size limit is tested before any byte is summed. Such a result names the file but has empty
// computed and expected texts.
NfoCheckResult check_nfo_bytes(std::span<const std::uint8_t> file, std::string_view name) {
  if (file.size() > static_cast<std::uint64_t>(nfo_max_bytes)) return {nfo_verdict_failed, std::string(name), {}, {}};
  NfoChecksum checksum;
  checksum.add(file.data(), covered_size(file.size()));
  const std::span<const std::uint8_t> tail = file.last(std::min<std::size_t>(file.size(), nfo_trailer_size));
  NfoCheckResult result = verdict_of(file.size(), checksum.sum(), {tail.begin(), tail.end()});
  result.file = name;
  return result;
}

// When the file cannot be opened, the default result has an empty file name and a missing verdict,
// which check_nfo_files treats as a reason to try the next name.
NfoCheckResult check_nfo_file(const char* path) {
  std::vector<std::uint8_t> bytes;
  switch (base::read_regular_file(path, nfo_max_bytes, bytes)) {
    case base::FileRead::cannot_open: return {};
    case base::FileRead::too_large: return {nfo_verdict_failed, path, {}, {}};
    case base::FileRead::read:
    case base::FileRead::cannot_read: break;  // a read error checks what was read
  }
  return check_nfo_bytes(bytes, path);
}

// The search stops at the first file that opens, even one that fails the check. If none opens, the
// result is missing with an empty file name.
NfoCheckResult check_nfo_files(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    NfoCheckResult result = check_nfo_file(base::name_in_any_case(name).c_str());
    if (!result.file.empty()) return result;
  }
  return {};
}

// Positions 0..6 must be the prefix, 7..10 and 12..15 hex digits, 11 a "-", and 16..17 CR LF.
bool has_signed_trailer(const std::vector<std::uint8_t>& file) {
  if (file.size() < nfo_trailer_size) return false;
  const std::uint8_t* t = file.data() + file.size() - nfo_trailer_size;
  for (std::size_t i = 0; i < 7; ++i) {
    if (t[i] != static_cast<std::uint8_t>(signed_trailer_start[i])) return false;
  }
  for (std::size_t i : {7, 8, 9, 10, 12, 13, 14, 15}) {
    if (!is_hex_digit(t[i])) return false;
  }
  return t[11] == '-' && t[16] == '\r' && t[17] == '\n';
}

// Only a trailer in the signed layout is removed. The remaining bytes are exactly what the new
// 18-byte trailer leaves covered, so their sum is the sum the signed file is checked against.
std::vector<std::uint8_t> sign_nfo(const std::vector<std::uint8_t>& file) {
  std::vector<std::uint8_t> signed_file(file.begin(),
                                        has_signed_trailer(file) ? file.end() - nfo_trailer_size : file.end());
  NfoChecksum checksum;
  checksum.add(signed_file.data(), signed_file.size());
  const std::string digits = nfo_checksum_text(checksum.sum());
  const std::string trailer = signed_trailer_start + digits.substr(0, 4) + "-" + digits.substr(4) + "\r\n";
  signed_file.insert(signed_file.end(), trailer.begin(), trailer.end());
  return signed_file;
}

}  // namespace shell
