/*
 * Appends parameterised escape sequences to the caller's string without clearing it, so calls can
 * be chained into one write; positions arrive counted from 0 and leave counted from 1.
 */
#include "machine/terminal/terminal_sequences.h"

#include <charconv>

namespace terminal_sequence {
namespace {

// A sequence with one parameter that is left out when it is 1.
void AppendWithCount(int count, char final_byte, std::string& out) {
  out += kCsi;
  // Terminals read a missing count as 1, and a sent 0 as 1 too, so 0 does not mean "do nothing".
  if (count != 1) AppendNumber(count, out);
  out += final_byte;
}

// A sequence of two positions counted from 0, sent counted from 1.
void AppendRange(int first, int last, char final_byte, std::string& out) {
  out += kCsi;
  AppendNumber(first + 1, out);
  out += ';';
  AppendNumber(last + 1, out);
  out += final_byte;
}

}  // namespace

void AppendNumber(int value, std::string& out) {
  // The longest 32-bit value, -2147483648, takes 11 characters, so the conversion always fits.
  char digits[12];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

void AppendCup(int row, int column, std::string& out) {
  out += kCsi;
  // (0, 0) gives CSI H, (4, 0) gives CSI 5H and (0, 9) gives CSI 1;10H.
  if (row != 0 || column != 0) AppendNumber(row + 1, out);
  if (column != 0) {
    out += ';';
    AppendNumber(column + 1, out);
  }
  out += 'H';
}

void AppendCuf(int columns, std::string& out) { AppendWithCount(columns, 'C', out); }

// Column 0 becomes 1, which is then left out: CSI G.
void AppendCha(int column, std::string& out) { AppendWithCount(column + 1, 'G', out); }

void AppendDecstbm(int top, int bottom, std::string& out) { AppendRange(top, bottom, 'r', out); }

void AppendDecslrm(int left, int right, std::string& out) { AppendRange(left, right, 's', out); }

void AppendDl(int lines, std::string& out) { AppendWithCount(lines, 'M', out); }

void AppendIl(int lines, std::string& out) { AppendWithCount(lines, 'L', out); }

void AppendSu(int lines, std::string& out) { AppendWithCount(lines, 'S', out); }

void AppendSd(int lines, std::string& out) { AppendWithCount(lines, 'T', out); }

void AppendEch(int cells, std::string& out) {
  out += kCsi;
  AppendNumber(cells, out);
  out += 'X';
}

}  // namespace terminal_sequence
