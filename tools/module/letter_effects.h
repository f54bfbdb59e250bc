// The effect column of S3M and IT modules (A for speed up to Z), in XM terms. Both formats name their
// effects by letter and let a parameter of 0 repeat an earlier one, but which effects share that memory
// differs: in Scream Tracker most share one, in Impulse Tracker each keeps its own, and an XM keeps yet
// other ones. The memory is followed here, channel by channel in the order the song plays its patterns,
// so that every effect the XM gets states its parameter.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "music/module.h"
#include "tools/module/conversion_report.h"

namespace tools::tracker {

enum class Dialect {
  scream_tracker,   // S3M
  impulse_tracker,  // IT
};

// What a channel remembers from earlier rows, in the original's terms.
struct EffectMemory {
  std::uint8_t shared = 0;                // Scream Tracker: the one memory of most effects
  std::array<std::uint8_t, 27> letter{};  // Impulse Tracker: per letter (1 = A … 26 = Z)
};

struct LetterEffectContext {
  Dialect dialect = Dialect::scream_tracker;
  bool linear_slides = false;                  // IT: slides in 1/64 semitones rather than periods
  bool old_effects = false;                    // IT: vibrato depths as Scream Tracker's
  bool shared_porta_memory = false;            // IT: G remembers with E and F
  const std::vector<int>* order_of = nullptr;  // XM order position of each original order, -1 for none
  ConversionReport* report = nullptr;
};

// Writes the effect `command` (1 = A … 26 = Z; 0 none) with `parameter` into the cell's effect column,
// or leaves the column empty and reports why.
void convert_letter_effect(std::uint8_t command, std::uint8_t parameter, EffectMemory& memory,
                           const LetterEffectContext& context, music::PatternCell& cell, const std::string& place);

}  // namespace tools::tracker
