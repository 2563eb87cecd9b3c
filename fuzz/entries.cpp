/*
 * Fuzz entry points for the engine's file loading and saving, table codecs, identification, line
 * protocol, work files, text conversions and the command-line set and CSV code; the string entries
 * take raw bytes and return an empty string unless a property broke, in which case the string
 * names it. TReader splits an input into bytes, words, texts and fills, reading zeros once it runs
 * out, so an input of any length drives an entry to its end. TBench puts an engine, a quiet UI
 * with a fixed answer and a model from a two-slot static pool on an in-memory TFuzzLine with a
 * virtual clock, in a folder of the entry's own below one temporary root. Adopt presets an engine
 * as if it had identified one of the sample exchanges. Most entries check a round trip: save and
 * reload, encode and decode, or export and import must reproduce what went in.
 */
#include "entries.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

#include "ats_file.h"
#include "cli/csv_tables.h"
#include "cli/set_command.h"
#include "engine/main_class.h"
#include "engine/ports.h"
#include "engine/status.h"
#include "engine/tables.h"
#include "exchange_state.h"
#include "files/config_file.h"
#include "files/names_list.h"
#include "files/options.h"
#include "link/codecs.h"
#include "link/identification.h"
#include "link/status.h"
#include "link/text_encoding.h"

namespace stanset::fuzz {
namespace {

namespace fs = std::filesystem;

// ---- plumbing ---------------------------------------------------------------------------

// Takes the input apart; an exhausted input reads as zeros.
class TReader {
public:
    explicit TReader(TInput input) : in_(input) {}
    std::uint8_t Byte() { return at_ < in_.size() ? in_[at_++] : 0; }
    std::uint16_t Word() { return static_cast<std::uint16_t>(Byte() | Byte() << 8); }
    // Copies as many bytes as remain and fills the rest with zeros; for example a 10-byte
    // destination with 4 input bytes left gets those 4 and then 6 zeros, and the reader ends at
    // the input's end.
    void Fill(std::span<std::uint8_t> dst) {
        const std::size_t n = std::min(dst.size(), in_.size() - at_);
        std::copy_n(in_.begin() + static_cast<long>(at_), n, dst.begin());
        std::fill(dst.begin() + static_cast<long>(n), dst.end(), 0);
        at_ += n;
    }
    // A text of up to max bytes, ended by a 0 byte or the input.
    std::string Text(std::size_t max = 4096) {
        std::string s;
        // Stops after max bytes or at a 0 byte, which is consumed but not kept: the bytes "ab", 0,
        // "cd" give "ab" and leave "cd" for the next read.
        while (at_ < in_.size() && s.size() < max) {
            const char c = static_cast<char>(in_[at_++]);
            if (c == 0) break;
            s += c;
        }
        return s;
    }
    // Returns what is left without consuming it, so an entry can hand the remainder on whole.
    TInput Rest() const { return in_.subspan(at_); }

private:
    TInput in_;
    std::size_t at_ = 0;
};

// The exchange's side of the line: the input, byte by byte, on a virtual clock, so that a
// dead line costs no real time.
class TFuzzLine : public TByteLine {
public:
    // With no bytes the line is dead: every read times out at once, charging only the virtual
    // clock.
    explicit TFuzzLine(TInput input = {}) : in_(input) {}

    void PurgeInput() override {}
    void FlushOutput() override {}
    // What the engine sends is dropped; each byte costs one virtual millisecond.
    void WriteByte(std::uint8_t) override { NowMs += 1; }
    // A plain byte read waits at most 250 virtual milliseconds.
    int ReadByte() override { return ReadByteWithin(250); }
    int ReadBuffer(std::uint8_t* buf, int n) override {
        int got = 0;
        while (got < n && at_ < in_.size()) buf[got++] = in_[at_++];
        // A short read writes a 0 after the last byte it got and charges 250 plus n virtual
        // milliseconds: asking for 16 with 4 left returns 4, sets buf[4] to 0 and adds 266.
        if (got < n) buf[got] = 0, NowMs += 250 + static_cast<unsigned>(n);
        return got;
    }
    int ReadByteWithin(unsigned ms) override {
        // A byte comes at once while input remains; past the end each wait adds its full timeout
        // to NowMs and returns -1.
        if (at_ < in_.size()) return in_[at_++];
        NowMs += ms;
        return -1;
    }
    void Pause(unsigned ms) override { NowMs += ms; }

    unsigned long long NowMs = 0;

private:
    TInput in_;
    std::size_t at_ = 0;
};

class TQuietUI : public TUserInteraction {
public:
    // The answer to every question is fixed when the UI is made; Messages counts what the engine
    // reported.
    explicit TQuietUI(bool answer = false) : answer_(answer) {}
    void Message(const std::string&, const std::string&) override { ++Messages; }
    bool Ask(const std::string&, const std::string&) override { return answer_; }
    void Progress(int, int) override {}
    void OpenClockWindow(TMainClass&) override {}
    int Messages = 0;

private:
    bool answer_;
};

// One working folder per process, removed at its end; each entry has a folder of its own
// below it so that one entry's files never steer another's.
class TWorkRoot {
public:
    TWorkRoot() {
        fs::path base = fs::temp_directory_path();
        std::error_code ec;
        // /dev/shm is taken only when TMPDIR is not set and /dev/shm is a writable folder;
        // otherwise the library's temporary folder is the base.
        if (!std::getenv("TMPDIR") && fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0)
            base = "/dev/shm";
        std::string pattern = (base / "stanset-fuzz-XXXXXX").string();
        // mkdtemp fills in the X's of the pattern in place; when it fails path_ stays empty, and
        // the destructor then removes nothing.
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    // The root is a static in WorkDir, so this runs at the process's end and removes every entry's
    // folder with it.
    ~TWorkRoot() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    TWorkRoot(const TWorkRoot&) = delete;
    TWorkRoot& operator=(const TWorkRoot&) = delete;

    // Makes the entry's folder with a dat folder inside it; errors are left in ec and not checked.
    std::string Folder(const char* entry) const {
        const fs::path p = fs::path(path_) / entry;
        std::error_code ec;
        fs::create_directories(p / "dat", ec);
        return p.string();
    }

private:
    std::string path_;
};

const std::string& WorkDir(const char* entry) {
    // The root is made on the first call of any entry.
    static TWorkRoot root;
    // Entries are few and fixed; the folders are made once.
    static std::vector<std::pair<std::string, std::string>> folders;
    // Names are compared by content, so every call with the same entry name gets the same folder.
    for (const auto& f : folders)
        if (f.first == entry) return f.second;
    folders.emplace_back(entry, root.Folder(entry));
    return folders.back().second;
}

void WriteFile(const std::string& path, TInput bytes) {
    // Truncates any earlier file, so the file holds exactly these bytes.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The model is large: under the sanitizers, fresh memory for it on every input costs more
// than the input itself. Two models (the most an entry holds at once) live in static
// storage and are built afresh in place.
std::shared_ptr<TDataStream> FreshModel() {
    constexpr int kSlots = 2;
    alignas(TDataStream) static unsigned char storage[kSlots][sizeof(TDataStream)];
    static bool used[kSlots] = {};
    // Takes the first free slot and builds a model there in place; the deleter destroys it and
    // frees the slot again.
    for (int i = 0; i < kSlots; ++i) {
        if (used[i]) continue;
        used[i] = true;
        return {new (storage[i]) TDataStream(), [i](TDataStream* d) {
                    d->~TDataStream();
                    used[i] = false;
                }};
    }
    // With both slots taken, the model comes from the heap instead.
    return std::make_shared<TDataStream>();
}

// An engine on an in-memory line in the entry's folder: no serial port is ever opened.
struct TBench {
    // ui and line are declared before engine, so both exist when the engine is given them; the
    // options hold the entry's folder, no port name and the in-memory line.
    explicit TBench(const char* entry, TInput lineBytes = {}, bool answer = false)
        : ui(answer), line(lineBytes), engine(ui, TEngineOptions{WorkDir(entry), {}, &line}) {}
    TQuietUI ui;
    TFuzzLine line;
    TMainClass engine;
    std::shared_ptr<TDataStream> data = FreshModel();
};

// ---- the identities of the built-in sample exchanges -------------------------------------

struct TSampleIdentity {
    TIdentReply Reply;
    TStatusAndOptions Identity;
    TCompositionImage Composition;
    TRawImage TimeDefaults{1, 100};
    std::array<std::uint8_t, 5> ConfParams{};
};

// For each sample exchange, builds its simulator state and takes from it what a read-all would
// have fetched before the tables: the identification reply, the board list with each board's
// record, the time defaults and the conference parameters.
std::vector<TSampleIdentity> MakeSampleIdentities() {
    std::vector<TSampleIdentity> out;
    for (const auto& [model, firmware] : kSampleExchanges) {
        const sim::ExchangeState s = sim::MakeSample({model, firmware});
        TSampleIdentity id;
        // As a live reply with link key 0, so the XOR leaves it as it is.
        const std::size_t n = std::min<std::size_t>(s.ident.size(), id.Reply.Buffer.size());
        std::copy_n(s.ident.begin(), n, id.Reply.Buffer.begin());
        id.Reply.Buffer[11] = 0;
        id.Reply.Length = static_cast<std::uint16_t>(n);
        DecodeIdentification(id.Reply, id.Identity, true);
        // A block the sample lacks reads as empty, so its counts below come out zero.
        auto block = [&s](int c, int a) {
            const auto it = s.blocks.find({c, a});
            return it == s.blocks.end() ? sim::Bytes{} : it->second;
        };
        const sim::Bytes list = block(0x40, 0x09);
        // The board count is capped by both the list's length and kMaxBoards.
        const std::size_t boards = std::min<std::size_t>(list.size(), TCompositionImage::kMaxBoards);
        std::copy_n(list.begin(), boards, id.Composition.BoardList.Bytes.begin());
        id.Composition.BoardList.Counts[0] = static_cast<std::uint16_t>(boards);
        // A record is filled only for boards that both the list and the sample's board images
        // have, each cut to its record's capacity.
        for (std::size_t j = 0; j < boards && j < s.boards.size(); ++j) {
            auto& rec = id.Composition.Boards[j];
            rec.Count = static_cast<std::uint8_t>(std::min(s.boards[j].size(), rec.Data.size()));
            std::copy_n(s.boards[j].begin(), rec.Count, rec.Data.begin());
        }
        const sim::Bytes defaults = block(0x08, -1);
        // At most 100 bytes of time defaults are taken.
        const std::size_t t = std::min<std::size_t>(defaults.size(), 100);
        std::copy_n(defaults.begin(), t, id.TimeDefaults.Bytes.begin());
        id.TimeDefaults.Counts[0] = static_cast<std::uint16_t>(t);
        const sim::Bytes params = block(0x40, 0x12);
        std::copy_n(params.begin(), std::min(params.size(), id.ConfParams.size()), id.ConfParams.begin());
        out.push_back(std::move(id));
    }
    return out;
}

const TSampleIdentity& SampleIdentity(std::uint8_t pick) {
    // Built once on first use; pick wraps around the number of samples, so any byte selects one.
    static const std::vector<TSampleIdentity> samples = MakeSampleIdentities();
    return samples[pick % samples.size()];
}

// The engine as a read-all of that exchange leaves it before the tables.
void Adopt(TBench& b, const TSampleIdentity& s) {
    TMainClass& e = b.engine;
    TDataStream& d = *b.data;
    // The engine's own work folder survives the identity being overwritten, so its files stay in
    // the entry's folder.
    const std::string workDir = e.Identity.WorkDir;
    e.Reply = s.Reply;
    e.Identity = s.Identity;
    e.Identity.WorkDir = workDir;
    e.Link.LinkKey = 0;
    e.Identified = true;
    e.Composition = s.Composition;
    e.TimeDefaults = s.TimeDefaults;
    e.ConfParams = s.ConfParams;
    // Version flags are made from the adopted model and version before anything is decoded with
    // them.
    e.VersionFlags = std::make_shared<TTableVerRWFlags>(MakeTableVerRWFlags(e.Identity.Model, e.Identity.Version));
    // Then the status, the time defaults, the composition and the port list are decoded in that
    // order, as after an identification.
    DecodeStatus(e, d, false, false, b.ui);
    DecodeTimeDefaults(e, d);
    DecodeComposition(e.Identity.Model, e.Composition, d);
    BuildPortList(e.Identity.Model, d);
}

// ---- tables -----------------------------------------------------------------------------

struct TTableCase {
    const char* Name;
    // Member pointers to the raw images the table is made of; the time settings use two.
    std::vector<TRawImage TMainClass::*> Images;  // empty: the quick conferences
    TFileImage TFileList::*File;
    void (*ToFile)(const TMainClass&, TFileImage&);
    bool (*FromFile)(TMainClass&, const TFileImage&);
    void (*Decode)(TMainClass&, TDataStream&);
    void (*Encode)(TMainClass&, TDataStream&);
};

// Wraps any encoder taking an engine and a model as a plain function pointer, discarding whatever
// it returns.
template <auto F>
void Enc(TMainClass& e, TDataStream& d) {
    F(e, d);
}

// The time-settings case covers both images, so both are decoded.
void DecodeTimes(TMainClass& e, TDataStream& d) {
    DecodeTimeDefaults(e, d);
    DecodeTimeSettings(e, d);
}

// clang-format off
const TTableCase kTableCases[] = {
    {"subscriber lines", {&TMainClass::Lines},       &TFileList::Lines,       lines::CopyToFileImage,       lines::CopyFromFileImage,       DecodeSubscriberLines, Enc<EncodeSubscriberLines>},
    {"trunk lines",      {&TMainClass::Trunks},      &TFileList::Trunks,      trunks::CopyToFileImage,      trunks::CopyFromFileImage,      DecodeTrunkLines,      Enc<EncodeTrunkLines>},
    {"groups",           {&TMainClass::Groups},      &TFileList::Groups,      groups::CopyToFileImage,      groups::CopyFromFileImage,      DecodeGroups,          Enc<EncodeGroups>},
    {"direction tables", {&TMainClass::Directions},  &TFileList::Directions,  directions::CopyToFileImage,  directions::CopyFromFileImage,  DecodeDirectionTables, Enc<EncodeDirectionTables>},
    {"system-wide",      {&TMainClass::AllSys},      &TFileList::AllSys,      allsys::CopyToFileImage,      allsys::CopyFromFileImage,      DecodeSystemSettings,  Enc<EncodeSystemSettings>},
    {"intercoms",        {&TMainClass::Intercoms},   &TFileList::Intercoms,   intercoms::CopyToFileImage,   intercoms::CopyFromFileImage,   DecodeIntercoms,       Enc<EncodeIntercoms>},
    {"loudspeakers",     {&TMainClass::GGS},         &TFileList::GGS,         ggs::CopyToFileImage,         ggs::CopyFromFileImage,         DecodeLoudspeakers,    Enc<EncodeLoudspeakers>},
    {"redirects",        {&TMainClass::Redirects},   &TFileList::Redirects,   redirects::CopyToFileImage,   redirects::CopyFromFileImage,   DecodeRedirects,       Enc<EncodeRedirects>},
    {"flash",            {&TMainClass::Flash},       &TFileList::Flash,       flash::CopyToFileImage,       flash::CopyFromFileImage,       nullptr,               nullptr},
    {"common book",      {&TMainClass::CommonBook},  &TFileList::CommonBook,  commonbook::CopyToFileImage,  commonbook::CopyFromFileImage,  DecodeCommonBook,      Enc<EncodeCommonBook>},
    {"group books",      {&TMainClass::GroupBooks},  &TFileList::GroupBooks,  groupbooks::CopyToFileImage,  groupbooks::CopyFromFileImage,  DecodeGroupBooks,      Enc<EncodeGroupBooks>},
    {"program numbers",  {&TMainClass::ProgNumbers}, &TFileList::ProgNumbers, prognumbers::CopyToFileImage, prognumbers::CopyFromFileImage, DecodeProgramNumbers,  Enc<EncodeProgramNumbers>},
    {"quick conferences",{},                         &TFileList::QuickConf,   conferences::CopyToFileImage, conferences::CopyFromFileImage, DecodeConferences,     Enc<EncodeConferences>},
    {"key tables",       {&TMainClass::STAKeys},     &TFileList::STAKeys,     keytables::CopyToFileImage,   keytables::CopyFromFileImage,   DecodeKeyTables,       Enc<EncodeKeyTables>},
    {"time settings",    {&TMainClass::TimeDefaults, &TMainClass::TimeSettings},
                                                     &TFileList::TimeSettings,timesettings::CopyToFileImage,timesettings::CopyFromFileImage,DecodeTimes,           Enc<EncodeTimeSettings>},
    {"black and white books", {&TMainClass::BWBooks},&TFileList::BWBooks,     bwbooks::CopyToFileImage,     bwbooks::CopyFromFileImage,     DecodeBWBook,          Enc<EncodeBWBook>},
};
// clang-format on

void FillTable(TMainClass& e, const TTableCase& t, bool explicitCounts, TReader& r) {
    // The quick conferences: the conference parameters, then for each slot its present byte, its
    // entry count and its data bytes.
    if (t.Images.empty()) {
        r.Fill(e.ConfParams);
        for (TConferenceSlot& s : e.QuickConf) {
            s.Present = r.Byte();
            s.Entries = r.Byte();
            r.Fill(s.Data);
        }
        return;
    }
    for (auto image : t.Images) {
        TRawImage& raw = e.*image;
        for (auto& c : raw.Counts)
            c = static_cast<std::uint16_t>(explicitCounts ? r.Word() % (raw.Capacity + 1) : raw.Capacity);
        // The images count as fully read, as after a read-all.
        raw.BlocksRead = raw.BlockCount();
    }
    // The bytes of every image follow all the counts, the order TableSeeds writes them in.
    for (auto image : t.Images) r.Fill((e.*image).Bytes);
}

// A default-made file list whose sections serve as blank templates for each save.
const TFileList& FileImages() {
    static const TFileList files;
    return files;
}

}  // namespace

// Builds one seed per table case from an engine's current images, shaped as Tables reads its
// input: the case index, then a mode byte of 0x10 with the sample in its low nibble, so the counts
// are read explicitly.
std::vector<std::vector<std::uint8_t>> TableSeeds(const TMainClass& e, std::uint8_t sample) {
    std::vector<std::vector<std::uint8_t>> seeds;
    for (std::size_t t = 0; t < std::size(kTableCases); ++t) {
        const TTableCase& c = kTableCases[t];
        // Explicit counts, then the images, as FillTable takes them.
        std::vector<std::uint8_t> in{static_cast<std::uint8_t>(t), static_cast<std::uint8_t>(0x10 | sample)};
        if (c.Images.empty()) {
            in.insert(in.end(), e.ConfParams.begin(), e.ConfParams.end());
            for (const TConferenceSlot& s : e.QuickConf) {
                in.push_back(s.Present);
                in.push_back(s.Entries);
                in.insert(in.end(), s.Data.begin(), s.Data.end());
            }
        } else {
            for (auto image : c.Images)
                for (std::uint16_t n : (e.*image).Counts) {
                    in.push_back(static_cast<std::uint8_t>(n));
                    in.push_back(static_cast<std::uint8_t>(n >> 8));
                }
            for (auto image : c.Images) in.insert(in.end(), (e.*image).Bytes.begin(), (e.*image).Bytes.end());
        }
        // Trailing zeros are what an exhausted input reads as anyway.
        while (!in.empty() && in.back() == 0) in.pop_back();
        seeds.push_back(std::move(in));
    }
    return seeds;
}

// ---- the entries -------------------------------------------------------------------------

std::string AtsLoader(TInput input) {
    // The first byte steers the run and the rest is the file: 0x40 makes the UI answer yes, 0x80
    // adopts a sample identity picked by the same byte before loading.
    if (input.empty()) return {};
    const std::uint8_t pick = input[0];
    const std::string& dir = WorkDir("ats_loader");
    const std::string in = dir + "/in.ats", out1 = dir + "/out1.ats", out2 = dir + "/out2.ats";
    WriteFile(in, input.subspan(1));

    TBench first("ats_loader", {}, pick & 0x40);
    if (pick & 0x80) Adopt(first, SampleIdentity(pick));
    TFileList files;
    // An input that does not load is not a finding.
    if (LoadConfiguration(first.engine, *first.data, files, in, first.ui) != TLoadResult::Loaded) return {};

    // What was loaded must save, load again and save the same bytes: nothing lost on the way.
    std::error_code ec;
    // Each run's outputs are removed first, so no save meets a file left by an earlier input.
    fs::remove(out1, ec);
    fs::remove(out2, ec);
    TFileList save1;
    if (SaveConfiguration(first.engine, *first.data, save1, out1, first.ui) != TSaveResult::Saved)
        return "a loaded file could not be saved";
    // The reload uses a fresh engine with no adopted identity and a UI that answers no.
    TBench second("ats_loader");
    TFileList files2;
    if (LoadConfiguration(second.engine, *second.data, files2, out1, second.ui) != TLoadResult::Loaded)
        return "a saved file could not be loaded";
    TFileList save2;
    if (SaveConfiguration(second.engine, *second.data, save2, out2, second.ui) != TSaveResult::Saved)
        return "a reloaded file could not be saved";
    // The two saved files must match byte for byte.
    if (ReadWholeFile(out1) != ReadWholeFile(out2)) return "a file saved, loaded and saved again changed";
    return {};
}

std::string Tables(TInput input) {
    TReader r(input);
    // The first byte picks the table; the second is the mode, whose low nibble picks the sample
    // and whose 0x10 bit asks for explicit counts.
    const TTableCase& t = kTableCases[r.Byte() % std::size(kTableCases)];
    const std::uint8_t mode = r.Byte();
    TBench b("tables");
    Adopt(b, SampleIdentity(mode & 0x0F));
    TMainClass& e = b.engine;
    TDataStream& d = *b.data;
    FillTable(e, t, mode & 0x10, r);

    // Decode, encode and decode again, so the encoder works from a decoded model; the flash case
    // has no codec and goes straight to the file check.
    if (t.Decode) t.Decode(e, d);
    if (t.Encode) t.Encode(e, d);
    if (t.Decode) t.Decode(e, d);

    // Saved and loaded back, the section must come out as it went in. A table too large
    // for its section is refused, and the save says so.
    TFileImage saved = FileImages().*t.File, again = saved;
    t.ToFile(e, saved);
    if (saved.Refused) return {};
    // The saved section is loaded back into the engine and saved again; the two payloads must be
    // equal.
    if (!t.FromFile(e, saved)) return std::string(t.Name) + ": a saved section is refused on loading";
    t.ToFile(e, again);
    if (!std::ranges::equal(saved.Payload(), again.Payload()))
        return std::string(t.Name) + ": a section changed between loading and saving";
    // The images the load put back are decoded once more.
    if (t.Decode) t.Decode(e, d);
    return {};
}

std::string Identification(TInput input) {
    TReader r(input);
    TBench b("identification");
    TMainClass& e = b.engine;
    TDataStream& d = *b.data;

    TIdentReply reply;
    // The reply's length is one input byte, 0 to 255.
    reply.Length = r.Byte();
    r.Fill(std::span(reply.Buffer).first(reply.Length));
    TIdentReply asFile = reply;
    TStatusAndOptions identity = e.Identity, fileIdentity;
    // The same bytes are decoded as a live reply and, from a copy, as a file's; only the live
    // result is used later.
    const bool live = DecodeIdentification(reply, identity, true);
    DecodeIdentification(asFile, fileIdentity, false);

    e.Billing.Clear();
    // The billing block's count is a byte modulo its capacity plus 1.
    e.Billing.Counts[0] = static_cast<std::uint16_t>(r.Byte() % (e.Billing.Capacity + 1));
    r.Fill(e.Billing.Block(0).first(e.Billing.Counts[0]));

    TCompositionImage& c = e.Composition;
    // The board count is a raw byte; each board's length is a byte modulo kBoardCapacity plus 1.
    c.BoardList.Counts[0] = r.Byte();
    r.Fill(c.BoardList.Block(0).first(c.BoardList.Counts[0]));
    for (int j = 0; j < c.BoardList.Counts[0]; ++j) {
        c.Boards[j].Count = static_cast<std::uint8_t>(r.Byte() % (TLink::kBoardCapacity + 1));
        r.Fill(std::span(c.Boards[j].Data).first(c.Boards[j].Count));
    }

    // The model comes from the live reply when it decodes, otherwise from a sample picked by one
    // more byte; only a live identity is installed and its status decoded.
    const std::string model = live ? identity.Model : SampleIdentity(r.Byte()).Identity.Model;
    if (live) {
        e.Reply = reply;
        e.Identity = identity;
        DecodeStatus(e, d, true, true, b.ui);
        ExchangeClockSeconds(e);
        e.VersionFlags = std::make_shared<TTableVerRWFlags>(MakeTableVerRWFlags(identity.Model, identity.Version));
    }
    DecodeComposition(model, c, d);
    BuildPortList(model, d);
    // Four port numbers from the input are looked up in the port list just built.
    for (int k = 0; k < 4; ++k) FindPort(d, r.Word());
    return {};
}

std::string Line(TInput input) {
    TBench b("line", input);
    // The input is all the exchange says; a write follows only when the read-all returned 1.
    if (b.engine.ReadAll(b.ui, b.data) == 1) b.engine.WriteAll(b.ui, b.data);
    return {};
}

int LineReadAll(TInput input) {
    TBench b("line", input);
    // Returns the read-all's own result for the caller to judge.
    return b.engine.ReadAll(b.ui, b.data);
}

std::string WorkFiles(TInput input) {
    TReader r(input);
    const std::uint8_t pick = r.Byte();
    const std::string& dir = WorkDir("work_files");
    // pick modulo 3 chooses between a names file, the port options file and storing a typed port
    // name.
    switch (pick % 3) {
        case 0: {
            // One names file replaced by the input; every other file as a new one is.
            static const std::vector<TNameFile> kFiles = [] {
                // Seven kinds of names file, then one file per group book.
                std::vector<TNameFile> f{TNameKind::Ports,  TNameKind::GGS,        TNameKind::Df,
                                         TNameKind::Groups, TNameKind::CommonBook, TNameKind::Naveden,
                                         TNameKind::Conferences};
                for (int g = 0; g < TNamesList::kGroupBooks; ++g) f.emplace_back(TNameKind::GroupBook, g);
                return f;
            }();
            // Where each file lives, and its bytes as a new file has them.
            static const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> fresh = [&dir] {
                const TNamesList created(dir);
                std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
                for (const TNameFile& f : kFiles)
                    files.emplace_back(created.PathOf(f), ReadWholeFile(created.PathOf(f)));
                return files;
            }();
            // The file to replace is chosen by pick shifted right by 2, modulo the number of
            // files.
            const std::size_t k = (pick >> 2) % kFiles.size();
            const TNameFile file = kFiles[k];
            const std::uint16_t index = r.Word();
            const std::string name = r.Text(300);
            // The chosen file's bytes become the rest of the input before the names list reads
            // them.
            WriteFile(fresh[k].first, r.Rest());
            std::string problem;
            {
                TNamesList names(dir);
                for (const TNameFile& f : kFiles)
                    for (int i = -1; i <= names.Count(f); ++i) names.NameOf(f, i);
                // at runs from 0 to Count plus 1: with 10 names, index 25 gives 25 modulo 12, that
                // is 1.
                const int at = index % (names.Count(file) + 2);
                if (names.StoreName(file, at, name) == 0) {
                    // What was stored is what the next start reads.
                    const TNamesList again(dir);
                    if (again.Count(file) != names.Count(file)) problem = "a stored name changed the count of names";
                    else if (again.NameOf(file, at) != Cp1251ToUtf8(Utf8ToCp1251(names.NameOf(file, at))))
                        problem = "a stored name reads back differently";
                }
            }
            // The file gets its fresh bytes back so the next input starts as a new folder does;
            // names was destroyed at the end of the block before this.
            WriteFile(fresh[k].first, fresh[k].second);
            return problem;
        }
        case 1: {
            // At most 8 bytes become the options file.
            const TInput bytes = r.Rest().first(std::min<std::size_t>(r.Rest().size(), 8));
            WriteFile(dir + "/Stanset_M.cfg", bytes);
            const TPortOptionFile option = ReadPortOption(dir);
            if (option.State == TPortOptionState::Port) PortNameOf(option.Number);
            // The file must read as a port when it is exactly 2 bytes long, and only then.
            if ((option.State == TPortOptionState::Port) != (bytes.size() == 2))
                return "the options file was taken at the wrong size";
            // An engine is made in the folder that now holds this options file.
            TBench b("work_files");
            return {};
        }
        default: {
            TQuietUI ui;
            // The typed text is stored as the port; port starts as "COM1" and takes what was
            // stored, which must read back the same.
            std::string port = "COM1";
            const std::string typed = r.Text(64);
            const TPortOptionResult result = StorePortOption(dir, typed, port, ui);
            if (result == TPortOptionResult::Stored) {
                const TPortOptionFile option = ReadPortOption(dir);
                if (option.State != TPortOptionState::Port || PortNameOf(option.Number) != port)
                    return "a stored port name reads back differently";
            }
            return {};
        }
    }
}

std::string Texts(TInput input) {
    TReader r(input);
    const std::uint8_t pick = r.Byte();
    static constexpr const char* kModels[] = {"KVT700-1", "KVT250", "RD16", "RD32", "RD900", "B", ""};
    // The high nibble of pick chooses one of seven model names, the last of them empty; the low
    // three bits choose the case, with 6 and 7 both falling to the default.
    const std::string_view model = kModels[(pick >> 4) % std::size(kModels)];
    switch (pick & 7) {
        case 0: {
            const std::string text = r.Text();
            // Sentinel values show whether StrToWord1 wrote its outputs before throwing.
            std::uint8_t value = 0xA5, kind = 0x5A;
            try {
                StrToWord1(text, value, kind);
            } catch (const EConvertError&) {
                if (value != 0xA5 || kind != 0x5A) return "StrToWord1 changed its outputs before refusing";
            }
            const TKeyTextCheck check = CheckKeyText(model, text);
            std::string typed;
            // typed is the text without spaces, as it must show when read back.
            for (char c : text)
                if (c != ' ') typed += c;
            try {
                const std::uint16_t v = KeyTextToValue(text);
                // A key the editor takes shows as it was typed.
                const bool plan = model.starts_with("KVT") || model.starts_with("RD1") || model.starts_with("RD3");
                if (plan && check.Accepted && !typed.empty() && KeyValueToText(v) != typed)
                    return "a key typed as " + typed + " shows as " + KeyValueToText(v);
            } catch (const EConvertError&) {
            }
            return {};
        }
        case 1: {
            const std::uint16_t v = r.Word();
            try {
                KeyTextToValue(KeyValueToText(v));
            } catch (const EConvertError&) {
            }
            return {};
        }
        case 2: {
            const bool swap = pick & 0x80;
            std::uint8_t out[24];
            // The room for packed digits is 0 to 24 bytes.
            const std::size_t room = r.Byte() % (sizeof out + 1);
            const std::string text = r.Text(64);
            const std::size_t n = TextToBcd(text, std::span(out, room), swap);
            if (n > room) return "TextToBcd reported more than it may write";
            const bool digits =
                !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
            // The read-back check covers only unswapped decimal digits that fit: "12345" needs
            // (5+1)/2, that is 3 bytes.
            if (digits && !swap && (text.size() + 1) / 2 <= room && BcdToText(std::span(out, n), 0) != text)
                return "packed digits read back differently";
            // The remaining bytes are also decoded as packed digits, with a mode of 0 to 3 from
            // bits 4 and 5 of pick.
            BcdToText(r.Rest(), pick >> 4 & 3);
            return {};
        }
        case 3: {
            const std::string a = r.Text(64), b = r.Text(64);
            const int ab = CompareVersions(a, b), ba = CompareVersions(b, a);
            // The checks take 0 and 2 as the two orders and 1 as equal, so swapping the arguments
            // must turn 0 into 2 and back; a negative result skips them.
            if (ab >= 0 && ba >= 0 && ab != 2 - ba) return "version order not antisymmetric";
            if (ab >= 0 && CompareVersions(a, a) != 1) return "a version differs from itself";
            MakeTableVerRWFlags(std::string(model), a);
            return {};
        }
        case 4: {
            const std::string text = r.Text(64);
            // Both number parsers are run on the same text; a refusal is not a finding.
            for (auto f : {NumberToLineIndex, NumberToTrunkIndex}) {
                try {
                    f(text, model);
                } catch (const EConvertError&) {
                }
            }
            try {
                // A text that reads as an integer is run through each index and number conversion.
                const int n = StrToInt(text);
                GetLogSTA(model, n);
                STAIndexToNumber(n, model);
                LineIndexToNumber(model, n);
                TrunkIndexToNumber(model, n);
            } catch (const EConvertError&) {
            }
            return {};
        }
        case 5: {
            const std::string bytes = r.Text();
            // Every byte must survive the trip to UTF-8 and back at the same length, and the UTF-8
            // form must hold only what Windows-1251 can encode.
            const std::string utf8 = Cp1251ToUtf8(bytes);
            if (Utf8ToCp1251(utf8).size() != bytes.size()) return "a Windows-1251 text changed length on its way back";
            if (!CharactersOutsideCp1251(utf8).empty()) return "a Windows-1251 text holds what Windows-1251 lacks";
            // The raw bytes are also fed as if they were UTF-8.
            Utf8ToCp1251(bytes);
            CharactersOutsideCp1251(bytes);
            return {};
        }
        default: {
            TMonthTable months;
            r.Fill(months);
            std::uint64_t seconds = 0;
            // Eight bytes make the seconds, the first byte the highest.
            for (int k = 0; k < 8; ++k) seconds = seconds << 8 | r.Byte();
            SecondsToDateTime(months, seconds);
            SecondsToTime(seconds);
            // Reduced modulo 2 to the 32nd, a moment must convert to a date and back to the same
            // seconds.
            const TDateTime t = SecondsToDateTime(seconds % (1ull << 32));
            if (DateTimeToSeconds(t) != seconds % (1ull << 32)) return "a moment does not read back";
            // The date parts are offset so they reach negative values: the year word minus 30000,
            // each other byte minus 100.
            DateTimeToSeconds(months, static_cast<int>(r.Word()) - 30000, r.Byte() - 100, r.Byte() - 100,
                              r.Byte() - 100, r.Byte() - 100, r.Byte() - 100);
            return {};
        }
    }
}

// ---- set ---------------------------------------------------------------------------------

namespace {

// Sample exchange `sample`'s file as the simulator saves it (made once), loaded into the
// bench as set loads it: the tables the file holds.
bool LoadSetSample(std::size_t sample, TBench& b, TFileList& held, cli::TSelection& selection) {
    // One file name per sample, empty until that sample's file has been written.
    static std::vector<std::string> files(std::size(kSampleExchanges));
    std::string& file = files[sample];
    if (file.empty()) {
        file = WorkDir("set") + "/sample" + std::to_string(sample) + ".ats";
        sim::SaveAtsFile(sim::MakeSample({kSampleExchanges[sample].first, kSampleExchanges[sample].second}), file);
    }
    std::string reason;
    if (!held.ReadFile(file, reason)) return false;
    selection = {};
    // Each command-line table is selected when the file holds it, and the selection is applied to
    // the model before the load.
    for (const cli::TCliTable& t : cli::kCliTables) selection[t.index] = HoldsTable(held, t.index);
    cli::ApplySelection(selection, *b.data);
    return LoadConfiguration(b.engine, *b.data, held, file, b.ui) == TLoadResult::Loaded;
}

}  // namespace

std::string SetSampleDump(std::uint8_t sample) {
    TBench b("set");
    TFileList held;
    cli::TSelection selection{};
    // A sample that fails to load gives an empty dump.
    if (!LoadSetSample(sample % std::size(kSampleExchanges), b, held, selection)) return {};
    return cli::DumpConfiguration(b.engine, *b.data, held.Status, selection).dump();
}

std::string SetCommand(TInput input) {
    if (input.empty()) return {};
    TReader r(input);
    // Byte 0 picks the sample; then comes a patch text of up to 1 MiB, then assignments, each
    // ended by a 0 byte or the input's end.
    const std::size_t sample = r.Byte() % std::size(kSampleExchanges);

    // The command line as set reads it: a refused patch or assignment is a usage error.
    std::vector<cli::TAssignment> list;
    std::string error;
    const std::string patch = r.Text(1 << 20);
    // A refused patch is a usage error, not a finding.
    if (!patch.empty() && !cli::PatchFromText(patch, list, error)) return {};
    while (!r.Rest().empty()) {
        cli::TAssignment a;
        // A refused assignment must carry a reason; one without a reason is the finding.
        if (!cli::ParseAssignment(r.Text(), a, error)) return error.empty() ? "a refused assignment without a reason" : "";
        list.push_back(std::move(a));
    }

    TBench b("set");
    TFileList held;
    cli::TSelection selection{};
    if (!LoadSetSample(sample, b, held, selection)) return "a sample did not load";
    const cli::TSetOutcome outcome = cli::ApplyAssignments(b.engine, *b.data, held.Status, selection, list);
    // A refused edit must come with a message.
    if (outcome.code != cli::TSetOutcome::Accepted) return outcome.message.empty() ? "a refusal without a message" : "";

    // What set accepted is saved, and loads again.
    const std::string out = WorkDir("set") + "/out.ats";
    std::error_code ec;
    fs::remove(out, ec);
    TFileList saved;
    if (SaveConfiguration(b.engine, *b.data, saved, out, b.ui) != TSaveResult::Saved) return "an accepted edit did not save";
    // The saved file is loaded by a fresh engine with the same selection applied.
    TBench again("set");
    TFileList loaded;
    cli::ApplySelection(selection, *again.data);
    if (LoadConfiguration(again.engine, *again.data, loaded, out, again.ui) != TLoadResult::Loaded)
        return "an accepted edit did not load again";
    return {};
}

std::vector<std::pair<int, std::string>> CsvSampleExports(std::uint8_t sample, const std::vector<int>& tables) {
    TBench b("csv");
    TFileList held;
    cli::TSelection selection{};
    std::vector<std::pair<int, std::string>> out;
    if (!LoadSetSample(sample % std::size(kSampleExchanges), b, held, selection)) return out;
    // Only tables in range that the sample holds and that have a CSV form are exported.
    for (int t : tables)
        if (t >= 0 && t < kTableCount && selection[t] && cli::CsvTable(static_cast<TTableIndex>(t)))
            out.emplace_back(t, cli::ExportCsv(b.engine, *b.data, static_cast<TTableIndex>(t)));
    return out;
}

std::string CsvImport(TInput input) {
    if (input.size() < 2) return {};
    TReader r(input);
    const std::size_t sample = r.Byte() % std::size(kSampleExchanges);
    const std::uint8_t table = r.Byte();
    const TInput rest = r.Rest();
    // Byte 1 is the table's index when it is below kTableCount, else -1; the remaining bytes are
    // the CSV text.
    cli::TCsvInput file{"data.csv", std::string(rest.begin(), rest.end()), table < kTableCount ? table : -1};

    TBench b("csv");
    TFileList held;
    cli::TSelection selection{};
    if (!LoadSetSample(sample, b, held, selection)) return "a sample did not load";
    const cli::TCsvPreview preview = cli::PreviewCsv(b.engine, *b.data, selection, {file});
    for (const std::string& e : preview.errors)
        if (e.rfind("data.csv", 0) != 0) return "an error that does not name the file: " + e;
    // A preview with errors must show no changes.
    if (!preview.errors.empty()) return preview.changes.empty() ? "" : "changes shown beside errors";

    // What the preview accepted applies to the model as it was, and exports to a file that
    // imports as no change.
    const std::vector<std::string> refused = cli::ApplyPreview(b.engine, *b.data, selection, preview);
    if (!refused.empty()) return "an accepted preview refused: " + refused.front();
    for (const cli::TCliTable& t : cli::kCliTables) {
        if (!preview.tables[t.index]) continue;
        // Each table the preview touched is exported and previewed again; that must give no errors
        // and no changes.
        const cli::TCsvPreview again = cli::PreviewCsv(
            b.engine, *b.data, selection, {{"again.csv", cli::ExportCsv(b.engine, *b.data, t.index), t.index}});
        if (!again.errors.empty()) return "an export does not import: " + again.errors.front();
        if (!again.changes.empty()) return "an export imports as a change: " + again.changes.front();
    }
    return {};
}

}  // namespace stanset::fuzz
