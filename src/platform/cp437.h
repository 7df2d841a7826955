// Code page 437: the byte set of the text screen, files and protocols.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// The Unicode character shown for a CP437 byte (0 shows as a blank, control bytes as their glyphs).
char32_t cp437ToUnicode(uint8_t byte);

// The CP437 byte for a Unicode character, or -1 when the code page has none.
int unicodeToCp437(char32_t c);

void appendUtf8(std::string& out, char32_t c);
std::string cp437ToUtf8(std::string_view cp437);

}  // namespace plat
