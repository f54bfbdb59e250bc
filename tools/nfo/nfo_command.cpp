// NFO signing and checking.
#include "tools/nfo/nfo_command.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "shell/nfo_check.h"
#include "shell/nfo_screen.h"
#include "tools/cli/command_line.h"
#include "tools/files/file_bytes.h"
#include "tools/files/input_file.h"
#include "tools/files/output_file.h"
#include "tools/nfo/code_page_437.h"
#include "tools/nfo/nfo_text.h"
#include "tools/cli/tool_command.h"

namespace tools {
namespace {

struct SignRequest {
  std::string path;
  // Defaults to the first of nfo_encoding_names.
  std::string encoding = nfo_encoding_names[0];
};

// An empty file counts as ASCII.
bool is_ascii(const std::vector<std::uint8_t>& bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b < 0x80; });
}

// The text to sign. Text that is ASCII alone reads the same in every encoding and is kept as it is, line
// ends and all; other text is made code page 437 as a kit's NFO is, so that NFO viewers show it.
NfoText text_to_sign(const std::vector<std::uint8_t>& bytes, NfoEncoding encoding) {
  // Only automatic takes this path. The bytes are kept exactly, CR LF untouched, with no problems,
  // and are marked cp437 so the summary adds no conversion words.
  if (encoding == NfoEncoding::automatic && is_ascii(bytes)) return NfoText{bytes, {}, 0, NfoEncoding::cp437};
  return nfo_text_of_file(bytes, encoding);
}

// The tail of the sign summary. Text taken as it is adds nothing.
const char* converted_words(NfoEncoding read_as) {
  switch (read_as) {
    case NfoEncoding::utf8: return ", UTF-8 written in code page 437";
    case NfoEncoding::cp1252: return ", Windows-1252 written in code page 437";
    case NfoEncoding::automatic:
    case NfoEncoding::cp437: break;
  }
  return "";
}

// Signs the file where it is ("-" signs standard input onto standard output, and reports on stderr).
int sign(const SignRequest& request) {
  const std::string& path = request.path;
  std::string failure;
  const auto bytes = read_input_file(path, nfo_input, failure);
  if (!bytes) {
    std::fprintf(stderr, "zarn-tool nfo sign: %s\n", failure.c_str());
    return exit_failure;
  }
  // A name that is not known falls back to automatic; the command line has already limited the
  // choices.
  const NfoText text = text_to_sign(*bytes, nfo_encoding_named(request.encoding).value_or(NfoEncoding::automatic));
  std::vector<std::string> problems;
  for (const NfoTextProblem& problem : text.problems) problems.push_back(nfo_text_problem_words(problem, text.read_as));
  // Every listed problem is printed, then a count of those not listed, before the command fails.
  if (text.problems_unlisted > 0) problems.push_back(unlisted_problems_words(text.problems_unlisted));
  for (const std::string& problem : problems) {
    std::fprintf(stderr, "zarn-tool nfo sign: %s %s\n", path.c_str(), problem.c_str());
  }
  // Any problem stops the command before anything is written, so the file stays as it was.
  if (!text.problems.empty()) return exit_failure;
  // Checked on the text before signing, and used only for the summary's "replaced" or "appended".
  const bool replacing = shell::has_signed_trailer(text.bytes);
  const std::vector<std::uint8_t> signed_file = shell::sign_nfo(text.bytes);
  if (!write_file_bytes(path, signed_file, failure)) {
    std::fprintf(stderr, "zarn-tool nfo sign: %s\n", failure.c_str());
    return exit_failure;
  }
  // The checksum printed is that of the bytes just written.
  const std::string checksum = shell::nfo_checksum_text(shell::nfo_checksum(signed_file));
  // When signing standard input the summary goes to stderr, so stdout holds only the signed file.
  std::fprintf(path == standard_stream_path ? stderr : stdout, "%s: checksum %s, trailer %s%s\n", path.c_str(),
               checksum.c_str(), replacing ? "replaced" : "appended", converted_words(text.read_as));
  return exit_ok;
}

// An NFO signed as UTF-8 text passes the check, but NFO viewers show it in code page 437: said, as a
// note, when the file reads as UTF-8 beyond ASCII.
void note_utf8_text(const std::string& path) {
  std::string failure;
  const auto bytes = read_input_file(path, nfo_input, failure);
  // Stays silent when the file cannot be read, is plain ASCII, or is not valid UTF-8. The file is
  // read again here, apart from the check.
  if (!bytes || is_ascii(*bytes) || !decode_utf8({reinterpret_cast<const char*>(bytes->data()), bytes->size()})) return;
  std::printf("note: %s reads as UTF-8 text, and NFO viewers show NFO files in code page 437: zarn-tool nfo sign "
              "writes it in code page 437\n",
              path.c_str());
}

int check(const std::string& path) {
  const auto result = shell::check_nfo_file(path.c_str());
  // An empty file field means the check could not open the file.
  if (result.file.empty()) {
    std::fprintf(stderr, "zarn-tool nfo check: cannot open %s\n", path.c_str());
    return exit_failure;
  }
  // An empty computed checksum is taken as the file exceeding nfo_max_bytes.
  if (result.computed.empty()) {
    std::fprintf(stderr, "zarn-tool nfo check: %s is larger than %lld bytes: the intro fails it without reading it\n",
                 path.c_str(), shell::nfo_max_bytes);
    return exit_failure;
  }
  const shell::VerdictText text = shell::verdict_text(result.verdict);
  std::printf("file:     %s\ncomputed: %s\nexpected: %s\n%s\n%s\n", path.c_str(), result.computed.c_str(),
              result.expected.c_str(), text.verdict.c_str(), text.release.c_str());
  // The note comes after the verdict and does not change the exit status.
  note_utf8_text(path);
  // Only a passed verdict exits with success.
  return result.verdict == shell::nfo_verdict_passed ? exit_ok : exit_failure;
}

// An action of nfo on one FILE.
void add_file_action(CLI::App& nfo, CommandRun& run, const char* name, const char* summary, const char* file_help,
                     int (*work)(const std::string& path)) {
  CLI::App* action = nfo.add_subcommand(name, summary);
  // The option writes into *path while the command line is parsed, after this function has
  // returned. The shared pointer handed to run_on_request keeps it alive.
  auto path = std::make_shared<std::string>();
  action->add_option("FILE", *path, file_help)->required();
  run_on_request(*action, run, path, work);
}

void define_sign(CLI::App& nfo, CommandRun& run) {
  CLI::App* action = nfo.add_subcommand("sign", "writes the checksum trailer so that FILE passes the check");
  auto request = std::make_shared<SignRequest>();
  action->add_option("FILE", request->path, "the NFO file (- signs standard input onto standard output)")->required();
  action
      ->add_option("--encoding", request->encoding,
                   "how FILE is written: cp437 (taken as it is), utf-8 or cp1252 (written in code page 437), or auto "
                   "(the default: UTF-8 beyond ASCII is converted, anything else taken as it is)")
      ->check(CLI::IsMember(std::vector<std::string>(std::begin(nfo_encoding_names), std::end(nfo_encoding_names))));
  run_on_request(*action, run, request, sign);
}

void define_nfo(CLI::App& nfo, CommandRun& run) {
  // Exactly one action must be named.
  nfo.require_subcommand(1);
  define_sign(nfo, run);
  add_file_action(nfo, run, "check", "shows the checksum, the trailer's digits and the verdict, as the intro does",
                  "the NFO file", check);
}

}  // namespace

// The nfo command's name, its one-line summary, and the function that defines its actions.
const Command nfo_command = {
    "nfo", "writes the checksum trailer into an NFO file, or checks it as the intro does", define_nfo};

}  // namespace tools
