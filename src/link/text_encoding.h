// Windows-1251 exists only where bytes are stored or received; inside, texts are UTF-8.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace stanset {

std::string Cp1251ToUtf8(std::span<const std::uint8_t> bytes);
std::string Cp1251ToUtf8(const std::string& bytes);
// A character Windows-1251 cannot hold, or a broken UTF-8 sequence, becomes '?'.
std::string Utf8ToCp1251(const std::string& text);
// The characters of a UTF-8 text that Windows-1251 cannot hold, each once, in order of
// appearance; a byte of a broken sequence is given as "\xNN".
std::vector<std::string> CharactersOutsideCp1251(const std::string& text);

}  // namespace stanset
