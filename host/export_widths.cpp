#include "host/export_widths.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "host/code_points.h"

namespace host::exporting {
namespace {

constexpr long kEm = 210;           // twips: 10.5 points, the Word file's size (\\fs21)
constexpr long kCellPadding = 180;  // twips: the Word cell's gap each side (\\trgaph70), its borders, and some to spare
constexpr double kSheetCellMargins = 6;  // points: a spreadsheet cell's margins and grid line, and some to spare
constexpr long kTabStop = 4000;     // thousandths of an em

// The advance of each printable ASCII character in thousandths of an em: the widest of DejaVu Sans and
// Serif, Liberation Sans and Serif, Nimbus Sans, C059, WenQuanYi Micro Hei and the AR PL faces, upright and
// italic, regular and bold (DejaVu's bold digits, 0.696 em, are the widest). Everything beyond ASCII
// counts as one em, the width of a Chinese character.
constexpr short kAscii[95] = {
    500, 500,  555, 838, 696, 1002, 903, 500, 500, 500, 551, 838, 500, 500,  500, 606,  //  !"#$%&'()*+,-./
    696, 696,  696, 696, 696, 696,  696, 696, 696, 696, 500, 500, 838, 838,  838, 611,  // 0-9 :;<=>?
    1015, 776, 845, 796, 867, 762,  722, 854, 945, 500, 667, 869, 722, 1107, 914, 871,  // @A-O
    759, 871,  831, 722, 744, 872,  776, 1123, 776, 724, 730, 500, 606, 500, 838, 556,  // P-Z [\]^_
    577, 675,  716, 609, 716, 678,  500, 716, 727, 500, 500, 693, 500, 1058, 727, 687,  // `a-o
    716, 716,  527, 595, 500, 727,  652, 924, 645, 652, 582, 712, 606, 712, 838,        // p-z {|}~
};

long advance(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return kAscii[cp - 0x20];
  return 1000;
}

// Chinese, Japanese and Korean text breaks between any two characters.
bool breaks_around(char32_t cp) { return cp >= 0x2E80; }

// A Word cell's width for text of that width.
long cell_twips(long thousandths) { return (thousandths * kEm + 999) / 1000 + kCellPadding; }

}  // namespace

void measure(TextRoom& room, std::string_view text) {
  long line = 0;
  long word = 0;
  auto end_word = [&] {
    room.word = std::max(room.word, word);
    word = 0;
  };
  auto end_line = [&] {
    end_word();
    room.whole = std::max(room.whole, line);
    line = 0;
  };
  for_each_code_point(text, [&](char32_t cp, char32_t) {
    if (cp == '\n') {
      end_line();
    } else if (cp == '\r') {
      // part of a line end, or nothing shown
    } else if (cp == '\t') {
      end_word();
      line = (line / kTabStop + 1) * kTabStop;
    } else if (cp == ' ') {
      end_word();
      line += advance(cp);
    } else if (breaks_around(cp)) {
      end_word();
      word = advance(cp);
      end_word();
      line += advance(cp);
    } else {
      word += advance(cp);
      line += advance(cp);
    }
  });
  end_line();
}

double sheet_column_width(double report_points, const TextRoom& room, double size) {
  return std::max(report_points, static_cast<double>(room.whole) * size / 1000 + kSheetCellMargins);
}

TableLayout lay_out(const std::vector<long>& report_widths, const std::vector<TextRoom>& rooms) {
  const std::size_t n = report_widths.size();
  std::vector<long> whole(n), word(n), wanted(n);
  for (std::size_t i = 0; i < n; ++i) {
    const TextRoom room = i < rooms.size() ? rooms[i] : TextRoom{};
    whole[i] = cell_twips(room.whole);
    word[i] = cell_twips(room.word);
    wanted[i] = std::max(report_widths[i], whole[i]);
  }
  auto sum = [](const std::vector<long>& v) { return std::accumulate(v.begin(), v.end(), 0L); };

  constexpr long kA4Short = 11906, kA4Long = 16838;
  TableLayout out;
  const bool landscape = sum(whole) > kA4Short - 2 * kPageMargin;
  out.paper_width = landscape ? kA4Long : kA4Short;
  out.paper_height = landscape ? kA4Short : kA4Long;
  const long room = out.paper_width - 2 * kPageMargin;

  // `base` and a share of what is left in proportion to what each would have beyond it in `full`.
  auto between = [&](const std::vector<long>& base, const std::vector<long>& full) {
    const long left = room - sum(base);
    const long extra = sum(full) - sum(base);
    std::vector<long> w(n);
    for (std::size_t i = 0; i < n; ++i)
      w[i] = base[i] + (extra > 0 ? static_cast<long>(static_cast<double>(left) * (full[i] - base[i]) / extra) : 0);
    return w;
  };
  if (sum(wanted) <= room) {
    out.widths = wanted;
  } else if (sum(whole) <= room) {
    out.widths = between(whole, wanted);
  } else if (sum(word) <= room) {
    out.widths = between(word, whole);
  } else {
    const double scale = static_cast<double>(room) / static_cast<double>(sum(word));
    out.widths.resize(n);
    for (std::size_t i = 0; i < n; ++i) out.widths[i] = std::max(1L, std::lround(std::floor(word[i] * scale)));
  }
  return out;
}

}  // namespace host::exporting
