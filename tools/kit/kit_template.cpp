// The default kit, written from the default set's own values so that the two cannot drift apart.
#include "tools/kit/kit_template.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "shell/group_file.h"
#include "tools/assets/asset_set.h"
#include "tools/assets/pictures.h"
#include "tools/assets/texts.h"
#include "tools/nfo/code_page_437.h"

namespace tools::kit {
namespace {


// A TOML basic string: quotes and backslashes escaped.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string colour_list(const std::vector<Rgb888>& colours) {
  // Each colour becomes lowercase "#rrggbb", with ", " before every one but the first. Example
  // {20,30,90} and {255,255,255} give ["#141e5a", "#ffffff"]; a piece is at most 11 characters
  // with its terminator, within the 16 of the buffer, as long as each channel fits two hex digits.
  std::string out = "[";
  for (std::size_t i = 0; i < colours.size(); ++i) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%s\"#%02x%02x%02x\"", i ? ", " : "", colours[i].r, colours[i].g, colours[i].b);
    out += hex;
  }
  return out + "]";
}

// The NFO text as a TOML literal block: its first line break is the one after the opening quotes, which
// TOML drops, so the text keeps the empty line it starts with.
std::string nfo_block(const std::vector<std::uint8_t>& nfo_text) { return "'''\n" + utf8_of_nfo_bytes(nfo_text) + "'''"; }

// The words TOML reads as a switch.
std::string yes_no(bool on) { return on ? "true" : "false"; }

// Words as comment lines of at most `width` characters, each line "# ...".
std::string comment_lines(const std::string& words, std::size_t width = 104) {
  // Fills lines word by word and starts a new one when the next word would pass `width`; a word
  // longer than `width` gets a line of its own, unbroken. Example with width 10, "aa bb cc dd":
  // "aa bb cc" is 8, adding " dd" makes 11, so it gives "# aa bb cc" and "# dd".
  std::string out, line;
  std::size_t start = 0;
  while (start < words.size()) {
    const std::size_t end = std::min(words.find(' ', start), words.size());
    const std::string word = words.substr(start, end - start);
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out += "# " + line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    // Steps past the space; after the last word this passes the end and the loop stops, and the
    // last line is written after it.
    start = end + 1;
  }
  return out + "# " + line + "\n";
}

// Every NFO screen line's key with the intro's own line, as comments: a line given pins its words, also
// when the name changes.
std::string nfo_screen_comments(const shell::GroupFile& group) {
  // Writes each line as a comment, so the kit shows the intro's words without pinning them; index
  // runs over 0 to nfo_screen_line_count - 1 and is taken both as a position in
  // nfo_screen_line_keys and as an NfoScreenLine value, so the two must be in the same order.
  std::string out;
  for (std::size_t index = 0; index < shell::nfo_screen_line_count; ++index) {
    const std::string key = std::string(shell::nfo_screen_line_keys[index]).substr(4);  // without "nfo_"
    out += "# " + key + " = " + quoted(group.nfo_screen_line(static_cast<shell::NfoScreenLine>(index))) + "\n";
  }
  return out;
}

}  // namespace

std::string default_kit_text() {
  // A recipe made with its defaults; every value the text writes or shows as a comment comes from
  // it, except the objects' position and the scroll colours, which are fixed words in the
  // comments.
  const assets::AssetRecipe d;
  const shell::GroupFile& g = d.group;
  const shell::IntroLayout& l = g.layout;
  std::string kit;
  // Neighbouring literals join into one, and each + with a std::string from quoted, colour_list or
  // std::to_string keeps the sum a string. Keys written bare are set to the default value; those
  // behind # are shown for the author to uncomment.
  kit += "# A kit for the ZARN intro: what goes into the files it reads, for `zarn-tool kit build KIT.toml OUTDIR`.\n"
         "# Every key may be left out, and then keeps the value of the default set shown here. File names are\n"
         "# relative to this file's folder. Text is UTF-8; lines starting with # are comments.\n"
         "\n"
         "[group]\n"
         "# The group's name: on the NFO screen, in the window title and the message boxes (1 to 24 letters,\n"
         "# digits, spaces and : ; / - ( ) . , ? ! \" ' # +). The pictures' lettering is [logo], [banner]\n"
         "# and [credits] below.\n"
         "name = " + quoted(g.name) + "\n"
         "# The program's and the downloads' name, a-z 0-9 - _; left out, the name in lower case with - for\n"
         "# the rest (\"HELIX CREW\" gives helix-crew). The NFO goes under it in capitals (HELIX-CREW.NFO).\n"
         "# file_name = " + quoted(g.file_name) + "\n"
         "# true: the intro starts in a 640x480 window unless its command line says otherwise.\n"
         "window = " + yes_no(g.start_in_window) + "\n"
         "\n"
         "[nfo_screen]\n"
         "# The NFO screen's lines in words of your own, each up to 78 characters of the group name's\n"
         "# characters. Left out, the intro's own line with the group's name in place of ZARN; a name of\n"
         "# more than 8 characters makes missing_release and failed_release too long, so give those here:\n" +
         nfo_screen_comments(g) +
         "\n"
         "[layout]\n"
         "# Where the two 3D objects sit: the centre of the pair, in pixels from the left and from the top of\n"
         "# the 640x480 screen. Left out, where the intro puts them, at about:\n"
         "# objects_x = 117\n"
         "# objects_y = 130\n"
         "# Their size, percent of the object's own (10 to 400), and how fast they turn, percent of the\n"
         "# intro's own speed (0 to 1000; 0 holds them still).\n"
         "objects_size = " + std::to_string(l.objects_size) + "\n"
         "objects_turn = " + std::to_string(l.objects_turn) + "\n"
         "# The colours of the upper and lower scroll lines: one colour, the font's shades running from black\n"
         "# to it, or two, from the shades' darkest to their brightest. Left out, the intro's own green:\n"
         "# top_scroll_colours = [\"#4bf04b\"]\n"
         "# bottom_scroll_colours = [\"#4bf04b\"]\n"
         "# How fast they scroll, pixels per frame (1 to 16).\n"
         "top_scroll_speed = " + std::to_string(l.top_scroll_step) + "\n"
         "bottom_scroll_speed = " + std::to_string(l.bottom_scroll_step) + "\n"
         "# Whether the particle fountain and the glowing blobs show.\n"
         "particles = " + yes_no(l.particles) + "\n"
         "blobs = " + yes_no(l.blobs) + "\n"
         "\n"
         "[logo]\n"
         "# The big embossed lettering of the lit logo (640x480) and the line below it.\n" +
         comment_lines(std::string("Lettering, here and in [banner] and [credits], may hold ") +
                       assets::lettering_characters + ".") +
         "lettering = " + quoted(d.logo.lettering) + "\n"
         "tagline = " + quoted(d.logo.tagline) + "\n"
         "# Or a picture of your own instead of both (PNG or JPEG, fitted into 640x480; its brightness becomes\n"
         "# the relief the moving light shows):\n"
         "# image = \"logo.png\"\n"
         "# How a picture takes its slot: \"fit\", whole and centred on black, or \"fill\", scaled to cover the\n"
         "# slot and cropped, keeping the part the anchor names (centre, top, bottom, left, right, top left,\n"
         "# top right, bottom left, bottom right). The same two keys go with every picture below.\n"
         "# placement = \"fit\"\n"
         "# anchor = \"centre\"\n"
         "# A fine grain on the logo's surface, so that the light shows no rings on even areas: \"auto\" gives\n"
         "# it to a flat picture (a logo on a plain background), \"on\" or \"off\".\n"
         "# texture = \"auto\"\n"
         "\n"
         "[banner]\n"
         "# The chrome banner at the top of the NFO screen (640x150) and the subtitle under it.\n"
         "lettering = " + quoted(d.banner.lettering) + "\n"
         "subtitle = " + quoted(d.banner.subtitle) + "\n"
         "# image = \"banner.png\"\n"
         "# placement = \"fit\"\n"
         "\n"
         "[credits]\n"
         "# The strip at the foot of the NFO screen (400x40), below a gold rule.\n"
         "text = " + quoted(d.credits.text) + "\n"
         "# image = \"credits.png\"\n"
         "# placement = \"fit\"\n"
         "\n"
         "[blob]\n"
         "# The ten glowing blobs are a soft round glow unless you give a picture (fitted into 28x28;\n"
         "# transparent pixels stay transparent):\n"
         "# image = \"blob.png\"\n"
         "\n"
         "[colours]\n"
         "# Colours as \"#rrggbb\", 2 to 16 of them, run smoothly into one another.\n"
         "# The lettered logo, from the plate's deepest colour to the letter tops; each at least as bright as\n"
         "# the one before, since the light reads the relief from the brightness.\n"
         "logo = " + colour_list(d.logo.colours) + "\n"
         "# The banner's chrome gradient, from the dark floor below its horizon to the bright sky.\n"
         "chrome = " + colour_list(d.banner.chrome) + "\n"
         "# The credits strip's lettering, dark to bright.\n"
         "credits = " + colour_list(d.credits.chrome) + "\n"
         "# The gold rule on the credits strip, from its dark ends to its brightest colour, which is also the\n"
         "# colour of the two 3D objects.\n"
         "gold = " + colour_list(d.credits.gold) + "\n"
         "# The scroll font's shading, 1 to 15, at the top of each letter and at its foot (the intro colours\n"
         "# the shades green itself).\n"
         "scroll_font_top = " + std::to_string(d.scroll_font.top) + "\n"
         "scroll_font_foot = " + std::to_string(d.scroll_font.foot) + "\n"
         "\n"
         "[scroll]\n"
         "# The two scrolling lines of the intro, each one line of " + assets::scroll_font_characters() + "\n"
         "# (the font has one case: capitals are drawn as small letters).\n"
         "greetings = " + quoted(d.greetings) + "\n"
         "credits = " + quoted(d.credits_line) + "\n"
         "\n"
         "[nfo]\n"
         "# The NFO file (ZARN.NFO, or the group's file name in capitals), signed so that the intro's check\n"
         "# passes. Written in UTF-8 and converted to code page 437, the NFO character set: box drawing,\n"
         "# blocks and shades such as \u2588 \u2580 \u2584 \u2593 \u2592 \u2591.\n"
         "# Or in a file of its own instead: file = \"group.nfo.txt\". A file saved by an NFO editor (code page\n"
         "# 437) is taken byte for byte; one in UTF-8 is converted. encoding = \"auto\" tells the two apart (a file\n"
         "# that is not UTF-8 is code page 437); \"cp437\", \"utf-8\" or \"cp1252\" (Windows-1252) names it outright.\n"
         "# encoding = \"auto\"\n"
         "text = " + nfo_block(d.nfo_text) + "\n"
         "\n"
         "[music]\n"
         "# An XM module of your own; without it the intro plays its built-in tune \"Emberline\".\n"
         "# file = \"tune.xm\"\n"
         "# Who made it and under what licence, for the downloads' README.txt (up to 200 characters each):\n"
         "# credit = \"Tune by Someone\"\n"
         "# licence = \"CC BY 4.0\"\n"
         "\n"
         "[object]\n"
         "# The 3D object: a Wavefront model (.obj; triangulated, centred, scaled and its faces turned for the\n"
         "# intro) or an object file (.3d); without it the built-in trefoil knot.\n"
         "# file = \"model.obj\"\n"
         "# A model with holes is taken with a warning that says where they are; true fills each simple one.\n"
         "close_holes = false\n";
  // The text read back by read_kit gives the same recipe for the keys it writes.
  return kit;
}

}  // namespace tools::kit
