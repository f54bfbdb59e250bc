// Letter effects into XM effects, with each format's parameter memory followed.
#include "tools/module/letter_effects.h"

#include <algorithm>

#include "music/effects.h"
#include "tools/module/tracker_song.h"

namespace tools::tracker {
namespace {

// Maps a letter to the command number used here, so letter('A') is 1 and letter('D') is 4; command
// 0 stands for no effect.
constexpr std::uint8_t letter(char c) { return static_cast<std::uint8_t>(c - 'A' + 1); }

// The report's two handlings: left_out goes with an effect column left as it was, and not_played
// goes with an effect that is still written to the XM.
const std::string left_out = "left out: XM has no counterpart";
const std::string not_played = "kept: the intro's replay does not play it";
// The XM's volume column commands for a fine volume slide.
constexpr std::uint8_t volume_column_fine_down = 0x80;
constexpr std::uint8_t volume_column_fine_up = 0x90;
// Rows above this are reported by pattern_break and turned into a break to row 0.
constexpr int highest_break_row = 63;
// In the XM's speed/tempo effect a parameter below this is a speed and from it up a tempo. A is
// therefore capped at 31 (A40 becomes 1F), and only a T from 32 up is written.
constexpr std::uint8_t first_tempo = 0x20;
// Only Scream Tracker's X reads this value as surround; it is reported and nothing is written.
constexpr std::uint8_t scream_tracker_surround = 0xA4;

// The memory slot an Impulse Tracker effect recalls from: some letters share one.
std::uint8_t impulse_slot(std::uint8_t command, const LetterEffectContext& context) {
  // K and L recall from D's slot: after D04 a later K00 acts with 04. Likewise a K05 stores 05 for
  // a later D00.
  if (command == letter('K') || command == letter('L')) return letter('D');
  // F always shares E's slot, so F00 after E05 slides up by 05. G joins that slot only when the
  // song asks for shared portamento memory.
  if (command == letter('F')) return letter('E');
  if (command == letter('G') && context.shared_porta_memory) return letter('E');
  if (command == letter('U')) return letter('H');
  return command;
}

// Scream Tracker's effects that share its one memory.
bool scream_shared(std::uint8_t command) {
  // These ten letters share memory.shared. Any other Scream Tracker letter acts with its parameter
  // as written, so its 0 stays 0.
  for (char c : {'D', 'E', 'F', 'I', 'J', 'K', 'L', 'Q', 'R', 'S'}) {
    if (command == letter(c)) return true;
  }
  return false;
}

// The parameter the effect acts with: its own, or for 0 the one its memory holds; the memory takes a
// parameter that is not 0. Vibrato stays as it is: its memory is kept per half, as the XM keeps it.
std::uint8_t recalled(std::uint8_t command, std::uint8_t parameter, EffectMemory& memory,
                      const LetterEffectContext& context) {
  if (command == letter('H') || command == letter('U')) return parameter;
  std::uint8_t* slot = nullptr;
  if (context.dialect == Dialect::scream_tracker) {
    if (scream_shared(command)) slot = &memory.shared;
  } else if (command != letter('A') && command != letter('B') && command != letter('C') && command != letter('T') &&
             command != letter('V') && command != letter('X') && command != letter('Z') && command != letter('M')) {
    // In Impulse Tracker every letter except A, B, C, T, V, X, Z and M gets a slot through
    // impulse_slot. Those eight keep their parameter, so B00 jumps to order 0 and V00 sets volume
    // 0.
    slot = &memory.letter[impulse_slot(command, context)];
  }
  if (!slot) return parameter;
  // Example: D05 stores 5 and returns 5. A later D00 leaves the slot alone and returns 5.
  if (parameter != 0) *slot = parameter;
  return *slot;
}

std::string effect_text(std::uint8_t command, const char* parameter_form, const char* meaning) {
  // For command 4 with form "xy" this gives "effect Dxy (...)". The caller has already checked
  // that the command lies in 1..26, so the letter stays within A..Z.
  return std::string("effect ") + static_cast<char>('A' + command - 1) + parameter_form + " (" + meaning + ")";
}

// Binds one cell, the context, the place and the command, so that each helper can write the effect
// column and report with the right letter and place. It holds references and lives only for one
// convert_letter_effect call.
class CellWriter {
 public:
  CellWriter(music::PatternCell& cell, const LetterEffectContext& context, const std::string& place,
             std::uint8_t command)
      : cell_(cell), context_(context), place_(place), command_(command) {}

  // Overwrites both effect fields at once. A helper that writes nothing leaves the column as the
  // caller passed it.
  void effect(std::uint8_t type, std::uint8_t parameter) {
    cell_.effect_type = type;
    cell_.effect_parameter = parameter;
  }
  void extended(std::uint8_t x, std::uint8_t y) {
    // Writes the XM's E command with x as its sub-command, so extended(0xA, 3) gives parameter
    // 0xA3.
    effect(music::effect_extended, static_cast<std::uint8_t>(x << 4 | y));
  }
  void report(const char* form, const char* meaning, const std::string& handling) {
    // Dereferences context.report, which must be set before any effect that reports is converted.
    context_.report->add(effect_text(command_, form, meaning), handling, place_);
  }
  void leave_out(const char* form, const char* meaning) { report(form, meaning, left_out); }
  // A fine volume slide beside another effect: in the volume column when it is free.
  void fine_volume_slide_beside(std::uint8_t parameter, const char* form, const char* meaning) {
    // Only a nonzero volume column counts as taken. Example: K3F gives up 3 and writes 0x93; KF2
    // gives down 2 and writes 0x82.
    const std::uint8_t up = parameter >> 4, down = parameter & 15;
    if (cell_.volume != 0) {
      report(form, meaning, "its fine volume slide left out: the volume column is taken");
    } else if (down == 0xF && up != 0) {
      cell_.volume = static_cast<std::uint8_t>(volume_column_fine_up | up);
    } else if (up == 0xF && down != 0) {
      cell_.volume = static_cast<std::uint8_t>(volume_column_fine_down | down);
    }
  }
  const LetterEffectContext& context() const { return context_; }

 private:
  music::PatternCell& cell_;
  const LetterEffectContext& context_;
  const std::string& place_;
  std::uint8_t command_;
};

// True for xF with x nonzero or Fy with y nonzero. This is the same test that volume_slide uses to
// choose its fine branches.
bool is_fine_volume_slide(std::uint8_t p) {
  const std::uint8_t up = p >> 4, down = p & 15;
  return (down == 0xF && up != 0) || (up == 0xF && down != 0);
}

// Tests run in order: a zero low half means slide up, a zero high half slide down, then xF fine up
// as EAx, then Fy fine down as EBy. So D3F becomes EA3, and D32 is left out. A 0 here means the
// memory held 0 too, and nothing is written.
void volume_slide(CellWriter& out, std::uint8_t p) {
  const std::uint8_t up = p >> 4, down = p & 15;
  if (p == 0) return;
  if (down == 0) {
    out.effect(music::effect_volume_slide, static_cast<std::uint8_t>(up << 4));
  } else if (up == 0) {
    out.effect(music::effect_volume_slide, down);
  } else if (down == 0xF) {
    out.extended(0xA, up);
  } else if (up == 0xF) {
    out.extended(0xB, down);
  } else {
    out.leave_out("xy", "volume slide both ways");
  }
}

// E (down) and F (up): a slide, a fine slide (xF?) or an extra fine one (xE?).
void pitch_slide(CellWriter& out, std::uint8_t p, bool up) {
  // Example: FF3 becomes E13 and EF3 becomes E23. FE4 becomes the extra fine effect with 0x14, and
  // E10 stays a plain slide down by 0x10. A zero amount after F or E writes nothing.
  const std::uint8_t amount = p & 15;
  if (p >= 0xF0) {
    if (amount != 0) out.extended(up ? 0x1 : 0x2, amount);
  } else if (p >= 0xE0) {
    if (amount != 0) out.effect(music::effect_extra_fine_porta, static_cast<std::uint8_t>((up ? 0x10 : 0x20) | amount));
  } else if (p != 0) {
    out.effect(up ? music::effect_porta_up : music::effect_porta_down, p);
  }
}

// Impulse Tracker's vibrato is twice as fine as Scream Tracker's and the XM's, unless the song asks for
// the old effects; a depth that is not 0 stays so.
std::uint8_t vibrato_depth(std::uint8_t depth, int finer, const CellWriter& out) {
  // Rounds up, so a small depth never turns into 0. In Impulse Tracker without old effects, H
  // depth 3 gives (3+1)/2 = 2, and U depth 3 (finer 8) gives (3+7)/8 = 1.
  if (out.context().dialect == Dialect::impulse_tracker && !out.context().old_effects) finer *= 2;
  return depth == 0 ? 0 : static_cast<std::uint8_t>((depth + finer - 1) / finer);
}

void pattern_break(CellWriter& out, std::uint8_t p) {
  int row = p;
  // Scream Tracker stores the row as two decimal digits, so 0x25 means row 25, while Impulse
  // Tracker's 0x25 means row 37. Either way the XM gets decimal digits: row 37 is written as 0x37.
  if (out.context().dialect == Dialect::scream_tracker) row = 10 * (p >> 4) + (p & 15);
  if (row > highest_break_row) {
    out.report("xx", "break to a row beyond 63", "breaks to row 0, as the intro's replay does");
    row = 0;
  }
  out.effect(music::effect_pattern_break, static_cast<std::uint8_t>((row / 10) << 4 | row % 10));
}

void position_jump(CellWriter& out, std::uint8_t p) {
  // Maps an original order to its XM position. An index past the table or a -1 entry becomes a
  // jump to position 0. context.order_of must be set.
  const std::vector<int>& order_of = *out.context().order_of;
  if (p < order_of.size() && order_of[p] >= 0) {
    out.effect(music::effect_position_jump, static_cast<std::uint8_t>(order_of[p]));
  } else {
    out.report("xx", "jump to an order the song does not have", "jumps to the first order");
    out.effect(music::effect_position_jump, 0);
  }
}

void special(CellWriter& out, std::uint8_t p) {
  // The kept subcommands map to XM E commands: 1→3, 3→4, 4→7, 8→8, B→6, C→C, D→D, E→E. In Impulse
  // Tracker SC0 is written as EC1, and SD0 writes nothing. Left out ones leave the column as it
  // was.
  const std::uint8_t x = p >> 4, y = p & 15;
  const bool impulse = out.context().dialect == Dialect::impulse_tracker;
  switch (x) {
    case 0x1:
      out.report("1x", "glissando", not_played);
      out.extended(0x3, y);
      break;
    case 0x3:
      out.extended(0x4, y);
      break;
    case 0x4:
      out.report("4x", "tremolo waveform", not_played);
      out.extended(0x7, y);
      break;
    case 0x8:
      out.extended(0x8, y);
      break;
    case 0xB:
      out.extended(0x6, y);
      break;
    case 0xC:
      out.extended(0xC, impulse && y == 0 ? 1 : y);
      break;
    case 0xD:
      if (y != 0) out.extended(0xD, y);
      break;
    case 0xE:
      out.extended(0xE, y);
      break;
    case 0x0:
      out.leave_out("0x", "filter");
      break;
    case 0x2:
      out.leave_out("2x", "set finetune");
      break;
    case 0x5:
      out.leave_out("5x", "panbrello waveform");
      break;
    case 0x6:
      out.leave_out("6x", "fine pattern delay");
      break;
    case 0x7:
      out.leave_out("7x", "new-note action or envelope switch");
      break;
    case 0x9:
      out.leave_out("9x", "sound control");
      break;
    case 0xA:
      out.leave_out("Ax", impulse ? "high sample offset" : "stereo control");
      break;
    default:
      out.leave_out("Fx", impulse ? "MIDI macro" : "funk repeat");
      break;
  }
}

void panning_slide(CellWriter& out, std::uint8_t p) {
  const std::uint8_t x = p >> 4, y = p & 15;
  // Uses the same fine test as volume slides: xF or Fy with the other half nonzero.
  if ((x == 0xF && y != 0) || (y == 0xF && x != 0)) {
    out.leave_out("xy", "fine panning slide");
    return;
  }
  // Impulse Tracker slides right with the low half and left with the high one; the XM the other way.
  out.effect(music::effect_panning_slide, static_cast<std::uint8_t>(y << 4 | x));
}

void global_volume_slide(CellWriter& out, std::uint8_t p) {
  const std::uint8_t x = p >> 4, y = p & 15;
  // Each half is halved rounding up: W42 gives ((4+1)/2, (2+1)/2) = 0x21, and W10 gives 0x10.
  if ((x == 0xF && y != 0) || (y == 0xF && x != 0)) {
    out.leave_out("xy", "fine global volume slide");
    return;
  }
  // The XM's global volume has half the steps of Impulse Tracker's.
  out.effect(music::effect_global_volume_slide, static_cast<std::uint8_t>(((x + 1) / 2) << 4 | (y + 1) / 2));
}

void panning(CellWriter& out, std::uint8_t p) {
  // Impulse Tracker's 0..255 goes over unchanged. Scream Tracker's value is doubled and capped, so
  // X40 gives 0x80 and X80 gives 255.
  if (out.context().dialect == Dialect::impulse_tracker) {
    out.effect(music::effect_set_panning, p);
  } else if (p == scream_tracker_surround) {
    out.report("A4", "surround", "left out: no surround in XM");
  } else {
    out.effect(music::effect_set_panning, static_cast<std::uint8_t>(std::min(p * 2, 255)));
  }
}

}  // namespace

void convert_letter_effect(std::uint8_t command, std::uint8_t parameter, EffectMemory& memory,
                           const LetterEffectContext& context, music::PatternCell& cell, const std::string& place) {
  // Out-of-range commands return before recall, so neither the cell nor the memory changes.
  if (command == 0 || command > 26) return;
  // Recall runs before the switch, so an effect that is then left out (N, for instance) still
  // updates its slot for later rows.
  const std::uint8_t p = recalled(command, parameter, memory, context);
  CellWriter out(cell, context, place, command);
  const bool impulse = context.dialect == Dialect::impulse_tracker;
  switch (static_cast<char>('A' + command - 1)) {
    case 'A':
      // A speed above 31 is played by the reader's SpeedKeeper, which knows the tempo.
      if (p != 0) out.effect(music::effect_speed_tempo, std::min<std::uint8_t>(p, first_tempo - 1));
      break;
    case 'B':
      position_jump(out, p);
      break;
    case 'C':
      pattern_break(out, p);
      break;
    case 'D':
      volume_slide(out, p);
      break;
    case 'E':
      pitch_slide(out, p, false);
      break;
    case 'F':
      pitch_slide(out, p, true);
      break;
    case 'G':
      out.effect(music::effect_tone_porta, p);
      break;
    case 'H':
      // Keeps the speed half and scales only the depth through vibrato_depth.
      out.effect(music::effect_vibrato, static_cast<std::uint8_t>((p & 0xF0) | vibrato_depth(p & 15, 1, out)));
      break;
    case 'U':
      out.report("xy", "fine vibrato", "as a vibrato of a quarter the depth, rounded up");
      out.effect(music::effect_vibrato, static_cast<std::uint8_t>((p & 0xF0) | vibrato_depth(p & 15, 4, out)));
      break;
    case 'I':
      out.effect(music::effect_tremor, p);
      break;
    case 'J':
      if (p != 0) out.effect(music::effect_arpeggio, p);
      break;
    case 'K':
    case 'L': {
      const bool vibrato = command == letter('K');
      // K3F counts as fine: vibrato is written with parameter 0 and the volume column gets 0x93.
      // K0F is not fine and goes on as a coarse combined slide.
      if (is_fine_volume_slide(p)) {
        // The XM's 5 and 6 slide only coarsely: the effect goes on alone, its fine slide beside it.
        out.effect(vibrato ? music::effect_vibrato : music::effect_tone_porta, 0);
        out.fine_volume_slide_beside(
            p, "xy", vibrato ? "vibrato and fine volume slide" : "tone portamento and fine volume slide");
      } else {
        // With 0 the XM's 5 and 6 would repeat the XM's own last slide: the effect goes on alone.
        const std::uint8_t alone = vibrato ? music::effect_vibrato : music::effect_tone_porta;
        const std::uint8_t both = vibrato ? music::effect_vibrato_volume_slide : music::effect_tone_porta_volume_slide;
        out.effect(p == 0 ? alone : both, p);
      }
      break;
    }
    case 'M':
      out.leave_out("xx", "channel volume");
      break;
    case 'N':
      out.leave_out("xy", "channel volume slide");
      break;
    case 'O':
      out.effect(music::effect_sample_offset, p);
      break;
    case 'P':
      if (impulse) {
        panning_slide(out, p);
      } else {
        out.leave_out("xx", "not a Scream Tracker effect");
      }
      break;
    case 'Q':
      out.effect(music::effect_multi_retrig, p);
      break;
    case 'R':
      out.report("xy", "tremolo", not_played);
      // Writes XM effect 7 with the parameter unchanged.
      out.effect(7, p);
      break;
    case 'S':
      special(out, p);
      break;
    case 'T':
      // Impulse Tracker's tempo slides (below 32) are played by the reader's SpeedKeeper.
      if (p >= first_tempo) {
        out.effect(music::effect_speed_tempo, p);
      } else if (!impulse) {
        out.leave_out("xx", "tempo below 32");
      }
      break;
    case 'V':
      // Impulse Tracker's 0..128 is halved, so V80 gives 0x40 and anything above 128 also gives
      // 64. Scream Tracker's value is only capped at 64.
      out.effect(music::effect_global_volume, static_cast<std::uint8_t>(impulse ? std::min(p, std::uint8_t{128}) / 2
                                                                                : std::min(p, std::uint8_t{64})));
      break;
    case 'W':
      if (impulse) {
        global_volume_slide(out, p);
      } else {
        out.leave_out("xx", "not a Scream Tracker effect");
      }
      break;
    case 'X':
      panning(out, p);
      break;
    case 'Y':
      out.leave_out("xy", "panbrello");
      break;
    case 'Z':
      out.leave_out("xx", "MIDI macro, such as a filter");
      break;
    default:
      break;
  }
}

}  // namespace tools::tracker
