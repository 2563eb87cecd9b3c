/*
 * Converts between Windows-1251 bytes and UTF-8 text with iconv, and lists what of a UTF-8 text
 * Windows-1251 cannot hold. Both directions go through Convert, which puts '?' for what cannot be
 * converted and carries on. The listing converts one character at a time, so that each failing
 * character can be named.
 */
#include "link/text_encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

namespace stanset {

namespace {

// Converts in chunks; an input sequence the target cannot take is replaced by '?' and
// skipped (one byte, or one whole UTF-8 character).
std::string Convert(const char* to, const char* from, const char* data, std::size_t size, bool utf8Input) {
    iconv_t cd = ::iconv_open(to, from);
    // When the converter cannot be opened, the input comes back unconverted.
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(data, size);
    std::string out;
    std::vector<char> buf(4 * size + 16);
    char* in = const_cast<char*>(data);
    std::size_t left = size;
    while (left > 0) {
        char* o = buf.data();
        std::size_t room = buf.size();
        const std::size_t r = ::iconv(cd, &in, &left, &o, &room);
        out.append(buf.data(), static_cast<std::size_t>(o - buf.data()));
        // A result other than -1 means iconv took the whole input; on E2BIG the output so far is
        // kept and the loop goes again with the buffer emptied.
        if (r != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL: replace what cannot be converted.
        out.push_back('?');
        std::size_t skip = 1;
        if (utf8Input) {
            const auto lead = static_cast<unsigned char>(*in);
            // The length comes from the lead byte and shrinks to the continuation bytes really
            // present: a lead of 0xE4, one continuation byte and then a plain byte skips two, so
            // the plain byte is converted next.
            skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            while (skip > 1 && (skip > left || (static_cast<unsigned char>(in[skip - 1]) & 0xC0) != 0x80)) --skip;
        }
        in += skip;
        left -= skip;
    }
    ::iconv_close(cd);
    return out;
}

}  // namespace

std::string Cp1251ToUtf8(std::span<const std::uint8_t> bytes) {
    return Convert("UTF-8", "CP1251", reinterpret_cast<const char*>(bytes.data()), bytes.size(), false);
}

std::string Cp1251ToUtf8(const std::string& bytes) {
    return Convert("UTF-8", "CP1251", bytes.data(), bytes.size(), false);
}

std::string Utf8ToCp1251(const std::string& text) {
    return Convert("CP1251", "UTF-8", text.data(), text.size(), true);
}

std::vector<std::string> CharactersOutsideCp1251(const std::string& text) {
    std::vector<std::string> out;
    auto add = [&out](std::string ch) {
        if (std::find(out.begin(), out.end(), ch) == out.end()) out.push_back(std::move(ch));
    };
    iconv_t cd = ::iconv_open("CP1251", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return out;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        // A lead of 0x80 to 0xC1 also gets length 2 here but is caught as broken just below.
        std::size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        // A lead byte no character starts with, a sequence cut short or a stray continuation.
        bool broken = (lead >= 0x80 && lead < 0xC2) || lead > 0xF4 || n > text.size() - at;
        for (std::size_t k = 1; !broken && k < n; ++k)
            broken = (static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80;
        if (broken) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", lead);
            add(hex);
            ++at;
            continue;
        }
        char* in = const_cast<char*>(text.data() + at);
        std::size_t left = n;
        char buf[8];
        char* o = buf;
        std::size_t room = sizeof buf;
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // A failure or a byte left over marks the character as one Windows-1251 cannot hold; add
        // keeps only its first appearance.
        if (::iconv(cd, &in, &left, &o, &room) == static_cast<std::size_t>(-1) || left != 0) add(text.substr(at, n));
        at += n;
    }
    ::iconv_close(cd);
    return out;
}

}  // namespace stanset
