// An engine on a line with nobody at the other end: enough for the codecs, which only need
// its identity and raw images.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/data_stream.h"
#include "engine/main_class.h"
#include "support/fake_line.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

namespace stanset::testing {

using Bytes = std::vector<std::uint8_t>;

struct Offline {
    TempDir dir;
    RecordingUI ui;
    FakeLine line;
    TMainClass e{ui, {dir.Path(), "", &line}};
    TDataStream d;
};

inline Bytes PayloadOf(const TRawImage& image, int block) {
    const auto p = image.Payload(block);
    return {p.begin(), p.end()};
}

// The block as the exchange would send it: the bytes, zeros after them, and their count.
inline void SetBlock(TRawImage& image, int block, const Bytes& bytes) {
    auto dst = image.Block(block);
    std::fill(dst.begin(), dst.end(), 0);
    std::copy(bytes.begin(), bytes.end(), dst.begin());
    image.Counts[block] = static_cast<std::uint16_t>(bytes.size());
}

// A table of blocks (Image) of a model whose identity holds Count of them.
template <auto Image, auto Count>
struct BlockBench : Offline {
    explicit BlockBench(const std::string& model = "KVT700-1", int count = 2) {
        e.Identity.Model = model;
        e.Identity.*Count = static_cast<std::uint16_t>(count);
    }
    void Put(int i, const Bytes& block) {
        auto& image = e.*Image;
        std::copy(block.begin(), block.end(), image.Block(i).begin());
        image.Counts[i] = static_cast<std::uint16_t>(block.size());
    }
    Bytes Got(int i) const { return PayloadOf(e.*Image, i); }
};

}  // namespace stanset::testing
