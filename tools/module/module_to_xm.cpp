// Format detection, conversion and the check with the intro's loader.
#include "tools/module/module_to_xm.h"

#include <cstring>

#include "base/load_result.h"
#include "music/memory_file.h"
#include "music/xm_loader.h"
#include "tools/module/it_reader.h"
#include "tools/module/mod_reader.h"
#include "tools/module/module_bytes.h"
#include "tools/module/s3m_reader.h"

namespace tools::tracker {
namespace {

constexpr char xm_signature[] = "Extended Module: ";

// The signature is compared without its terminating NUL, so `sizeof - 1` makes the 17 visible
// characters the whole check.
bool is_xm(const ModuleBytes& in) { return in.matches(0, xm_signature, sizeof xm_signature - 1); }

// What the intro's loader says of the bytes: "" when it takes them.
std::string loader_refusal(std::span<const std::uint8_t> xm) {
  // The loader reports through `result`, and its reason is read only when no module came back; an
  // accepted file yields the empty string that callers test with `empty()`.
  base::LoadResult result;
  const music::OwnedModule module = music::load_module(xm, result);
  return module ? "" : result.reason;
}

// An XM is not rewritten; the intro's loader is the only check it gets, and on success its bytes
// are copied unchanged with an empty report.
ModuleImport passed_through(std::span<const std::uint8_t> bytes) {
  ModuleImport import;
  const std::string refusal = loader_refusal(bytes);
  if (!refusal.empty()) {
    import.refusal = "the intro's loader refuses it: " + refusal;
    return import;
  }
  import.module = ImportedModule{"XM", {bytes.begin(), bytes.end()}, {}};
  return import;
}

ModuleImport converted(TrackerRead read) {
  ModuleImport import;
  if (!read.song) {
    import.refusal = read.refusal;
    return import;
  }
  std::vector<std::uint8_t> xm = music::write_xm(*read.song);
  // The size limit is tested before the load-back, so an oversized conversion is refused with its
  // own reason and never reaches `loader_refusal`.
  if (xm.size() > static_cast<std::size_t>(music::memory_file_max_size)) {
    import.refusal = "the converted module is larger than the intro reads (256 MiB)";
    return import;
  }
  const std::string refusal = loader_refusal(xm);
  if (!refusal.empty()) {
    import.refusal = "the intro's loader refuses the converted module: " + refusal;
    return import;
  }
  import.module = ImportedModule{read.format, std::move(xm), std::move(read.report)};
  return import;
}

}  // namespace

// The first matching signature decides, and XM is tested first so it is never converted. MOD comes
// last because `looks_like_mod` also accepts a file that only looks like a 15-sample Soundtracker
// one.
ModuleImport import_module(std::span<const std::uint8_t> bytes) {
  const ModuleBytes in(bytes);
  if (is_xm(in)) return passed_through(bytes);
  if (looks_like_it(bytes)) return converted(read_it(bytes));
  if (looks_like_s3m(bytes)) return converted(read_s3m(bytes));
  if (looks_like_mod(bytes)) return converted(read_mod(bytes));
  ModuleImport import;
  import.refusal = "not a module this import reads: no MOD, S3M, IT or XM signature";
  return import;
}

std::vector<std::string> import_summary(const ImportedModule& module) {
  // A passed-through XM has an empty report, so it gets a single line and no table.
  if (module.format == "XM") return {"XM: passed through unchanged"};
  std::vector<std::string> lines{module.format + ": converted to XM"};
  // Each report row is indented two spaces below the format line.
  for (std::string& row : module.report.table()) lines.push_back("  " + row);
  return lines;
}

}  // namespace tools::tracker
