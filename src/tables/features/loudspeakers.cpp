/*
 * Converts the loudspeaker channel blocks between e.GGS and TDataStream::GGS, and moves them over
 * the link and into file images. Each block is two bytes: the link port byte, then a switch byte
 * whose bit 0 is the auto-off flag. Decoding fills channels only for models with a numbering plan
 * and marks each linked port as taken. Encoding rewrites each channel whose port converts, leaves
 * the others as they were, and reports -1 for them.
 */
#include "tables/features/loudspeakers.h"

#include <algorithm>

#include "engine/main_class.h"
#include "files/file_image.h"
#include "link/codecs.h"
#include "tables/features/intercoms.h"

namespace stanset {

namespace {

// The channel block.
constexpr int kPortAt = 0;
constexpr int kSwitchAt = 1;
constexpr int kAutoOffBit = 0;
constexpr std::uint16_t kBlockLength = 2;

// The smaller of the reported channel count and the blocks held.
int Channels(const TMainClass& e) { return std::min<int>(e.Identity.GGSBlocks, e.GGS.BlockCount()); }

bool HasNumberingPlan(const std::string& model) {
    // RD models must match exactly here, unlike the substring test used for key tables.
    return model.find("KVT") != std::string::npos || model == "RD16" || model == "RD32";
}

// Bytes past a short block read as 0.
std::uint8_t ByteAt(std::span<const std::uint8_t> block, std::size_t at) { return at < block.size() ? block[at] : 0; }

}  // namespace

int ReadLoudspeakers(TMainClass& e) {
    const int r = e.Link.ReadTable(rows::GGS, e.GGS, Channels(e), [&] { ClearLoudspeakers(e); });
    return r < 0 ? r : 0;
}

int WriteLoudspeakers(TMainClass& e) {
    const int g = Channels(e);
    // With no channels the result is kNoLink, and a kNoLink from WriteTable is reported as
    // kNoBlocks.
    if (g == 0) return kNoLink;
    const int r = e.Link.WriteTable(rows::GGS, e.GGS, g);
    if (r == kNoLink) return kNoBlocks;
    return r < 0 ? r : 0;
}

void DecodeLoudspeakers(TMainClass& e, TDataStream& d) {
    const int g = Channels(e);
    // Set even when the model has no numbering plan; the channels are then left as they were.
    d.GGSCount = static_cast<std::uint16_t>(g);
    const std::string& model = e.Identity.Model;
    if (!HasNumberingPlan(model)) return;
    for (int i = 0; i < g; ++i) {
        const auto block = e.GGS.Payload(i);
        TGGS& channel = d.GGS[i];
        channel.LinkPort = LinkPortOfByte(model, ByteAt(block, kPortAt));
        channel.AutoOff = static_cast<std::uint8_t>(TestBit(ByteAt(block, kSwitchAt), kAutoOffBit));
        MarkAttachedPort(d, channel.LinkPort, kPortGGS, "ГГС");
    }
}

int EncodeLoudspeakers(TMainClass& e, TDataStream& d) {
    int result = 0;
    const int g = Channels(e);
    for (int i = 0; i < g; ++i) {
        const TGGS& channel = d.GGS[i];
        std::uint8_t port = 0;
        // A port that fails to convert leaves that channel's block and count unchanged.
        if (!LinkPortToByte(e.Identity.Model, channel.LinkPort, port)) {
            result = -1;
            continue;
        }
        auto block = e.GGS.Block(i);
        std::fill(block.begin(), block.end(), 0);
        block[kPortAt] = port;
        block[kSwitchAt] = channel.AutoOff ? 1 : 0;
        e.GGS.Counts[i] = kBlockLength;
    }
    // Marked changed even when a channel failed.
    e.MarkChanged(kTabGGS);
    return result;
}

void StoreLoudspeaker(TDataStream& d, int index, bool autoOff, const std::string& linkPort) {
    // An index outside the channel array is ignored.
    if (index < 0 || index >= static_cast<int>(d.GGS.size())) return;
    d.GGS[index].AutoOff = autoOff;
    d.GGS[index].LinkPort = linkPort;
}

void ClearLoudspeakers(TMainClass& e) { e.GGS.Clear(); }

namespace ggs {

void CopyToFileImage(const TMainClass& e, TFileImage& image) { PutRecordList(image, e.GGS, Channels(e)); }

bool CopyFromFileImage(TMainClass& e, const TFileImage& image) {
    return TakeRecordList(image, e.GGS, Channels(e));
}

}  // namespace ggs

}  // namespace stanset
