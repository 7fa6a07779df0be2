// compose.cpp - the pieces the face's texts are composed of: literal text and
// decimal numbers, appended to the line buffer.
//
// The face composes a few short texts every second; these do what the
// printf patterns "%d", "%2d", "%02d", "%4d", "%lld" and "%llu" do, without
// the cost of parsing a pattern each time.
#include "face/paint_face.h"

int AppendText(char* line, int length, const char* text) {
  while (*text != 0 && length < LINE_BUFFER_SIZE - 1) line[length++] = *text++;
  line[length] = 0;
  return length;
}

// "00" to "99": a number is written two digits a step.
static const char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Puts the two digits of pair (0-99) before the count already in digits,
// which fills from its end; gives the new count.
static int PutDigitPair(char* digits, int count, unsigned pair) {
  digits[19 - count] = kDigitPairs[2 * pair + 1];
  digits[18 - count] = kDigitPairs[2 * pair];
  return count + 2;
}

static int AppendDigits(char* line, int length, bool negative, unsigned long long magnitude,
                        int width, char pad) {
  char digits[20];  // from the end
  int count = 0;
  for (; magnitude >= 100; magnitude /= 100)
    count = PutDigitPair(digits, count, (unsigned)(magnitude % 100));
  if (magnitude >= 10)
    count = PutDigitPair(digits, count, (unsigned)magnitude);
  else
    digits[19 - count++] = (char)('0' + magnitude);
  const int last = LINE_BUFFER_SIZE - 1;
  int fill = width - count - (negative ? 1 : 0);
  if (negative && pad == '0' && length < last) line[length++] = '-';
  for (; fill > 0 && length < last; fill--) line[length++] = pad;
  if (negative && pad != '0' && length < last) line[length++] = '-';
  for (int i = 20 - count; i < 20 && length < last; i++) line[length++] = digits[i];
  line[length] = 0;
  return length;
}

int AppendNumber(char* line, int length, long long value, int width, char pad) {
  // Most of the face's numbers: one or two digits, at most two wide.
  if (value >= 0 && value < 100 && width <= 2 && length + 2 < LINE_BUFFER_SIZE) {
    if (value >= 10) {
      line[length++] = (char)('0' + value / 10);
    } else if (width == 2) {
      line[length++] = pad;
    }
    line[length++] = (char)('0' + value % 10);
    line[length] = 0;
    return length;
  }
  const unsigned long long magnitude =
      value < 0 ? 0ULL - (unsigned long long)value : (unsigned long long)value;
  return AppendDigits(line, length, value < 0, magnitude, width, pad);
}

int AppendUnsigned(char* line, int length, unsigned long long value) {
  return AppendDigits(line, length, false, value, 0, ' ');
}
