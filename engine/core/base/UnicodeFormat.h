#pragma once
// Unicode format characters (general category Cf): the bidirectional controls and marks, zero-width
// spaces and joiners, the soft hyphen, the byte-order mark, tags. They draw nothing but change how
// the text around them reads, so text from elsewhere may hide or reverse itself with them.

namespace dk {

bool isUnicodeFormat(char32_t ch);

}  // namespace dk
