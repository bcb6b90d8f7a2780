#pragma once
// The shortest text that reads back as the same double, exactly as std::to_chars(first, last, d) writes it
// (fixed or scientific, whichever is shorter, fixed on a tie), found quickly for a number of few decimals:
// the amounts, rates and quantities a report holds. Anything else goes to std::to_chars.

namespace pb::dw {

// Room the text takes at most.
inline constexpr int kShortestDoubleRoom = 32;

// Writes the text at `p`, which has kShortestDoubleRoom characters of room; gives the end of it.
char* write_shortest(char* p, double d);

}  // namespace pb::dw
