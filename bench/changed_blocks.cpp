// What a write costs on the line with and without "only changed blocks", on the full
// KVT700-1 sample over a pseudo-terminal at 19200 baud: the bytes that crossed the line both
// ways (the simulator's counts) and the wall time, for the write's own read (the backup) and
// for the sending that follows, in three cases:
//   a  one line's direct-call number changed (the lines ticked),
//   b  one common-book entry changed, its length kept (the common book ticked),
//   c  every block of every table differs from the exchange's (all tables ticked).
//   stanset-bench-write [--baud N]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/exchange_snapshot.h"
#include "engine/main_class.h"
#include "engine/tables.h"
#include "simulator.h"

using namespace stanset;
namespace fs = std::filesystem;

namespace {

class Silent : public TUserInteraction {
public:
    void Message(const std::string& text, const std::string&) override { std::fprintf(stderr, "message: %s\n", text.c_str()); }
    bool Ask(const std::string&, const std::string&) override { return true; }
    void Progress(int, int) override {}
    void OpenClockWindow(TMainClass&) override {}
};

using Clock = std::chrono::steady_clock;

struct Phase {
    std::uint64_t bytes = 0;
    double seconds = 0;
};

std::uint64_t Bytes(const sim::Simulator& s) {
    const auto c = s.LineBytes();
    return c.received + c.sent;
}

struct Case {
    const char* name;
    bool all;                         // every table ticked, else only `table`
    bool TDataStream::*table;
    void (*edit)(TMainClass&, TDataStream&);  // the technician's change
    bool everyBlock;                  // the exchange's blocks all made to differ instead
};

void SelectOnly(TDataStream& d, const Case& c) {
    for (bool TDataStream::*f :
         {&TDataStream::SelTimeSettings, &TDataStream::SelAllSys, &TDataStream::SelCommonBook,
          &TDataStream::SelRedirects, &TDataStream::SelProgNumbers, &TDataStream::SelFlash,
          &TDataStream::SelDirections, &TDataStream::SelTrunks, &TDataStream::SelLines, &TDataStream::SelGroups,
          &TDataStream::SelIntercoms, &TDataStream::SelGroupBooks, &TDataStream::SelGGS, &TDataStream::SelSTAKeys,
          &TDataStream::SelQuickConf, &TDataStream::SelBWBooks})
        d.*f = c.all;
    if (!c.all) d.*c.table = true;
}

}  // namespace

int main(int argc, char** argv) {
    double baud = 19200;
    for (int i = 1; i + 1 < argc; i += 2)
        if (!std::strcmp(argv[i], "--baud")) baud = std::atof(argv[i + 1]);
    char pattern[] = "/tmp/stanset-bench-write-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    const std::string dir = pattern;

    Silent ui;
    sim::Options line;
    line.baud = baud;
    sim::Simulator exchange(sim::MakeSample({"KVT700-1", "24,7"}), line);
    exchange.Start();
    const sim::ExchangeState original = exchange.State();
    TMainClass engine(ui, TEngineOptions{dir, exchange.SlavePath()});
    auto data = std::make_shared<TDataStream>(dir);
    if (engine.ReadAll(ui, data) != 1) {
        std::fprintf(stderr, "the sample could not be read\n");
        return 1;
    }
    // What was read, put back before every run.
    std::array<TTableImage, kTableCount> read;
    for (int t = 0; t < kTableCount; ++t) read[t] = TakeTable(engine, t, 0);

    // The technician's changes go through the model and its encoders, as an editor stores them.
    const Case cases[] = {
        {"a one line's direct call", false, &TDataStream::SelLines,
         [](TMainClass& e, TDataStream& d) {
             d.Lines[7].DirectCall = d.Lines[7].DirectCall == "1235" ? "1236" : "1235";
             EncodeSubscriberLines(e, d);
         },
         false},
        {"b one common-book entry", false, &TDataStream::SelCommonBook,
         [](TMainClass& e, TDataStream& d) {
             std::string& n = d.CommonBook->Numbers[1];
             n = n.empty() ? "5" : n.substr(0, n.size() - 1) + (n.back() == '5' ? "6" : "5");
             EncodeCommonBook(e, d);
         },
         false},
        {"c every table", true, nullptr, [](TMainClass&, TDataStream&) {}, true},
    };

    std::printf("Write of the full KVT700-1 sample, simulator at %.0f baud (11 bits a byte)\n", baud);
    std::printf("%-28s %-13s %12s %10s %12s %10s %8s\n", "case", "mode", "read_bytes", "read_s", "write_bytes",
                "write_s", "blocks");
    for (const Case& c : cases) {
        Phase whole;
        for (bool changedOnly : {false, true}) {
            exchange.SetState(original);
            if (c.everyBlock) {
                sim::ExchangeState s = original;
                for (auto& [address, bytes] : s.blocks)
                    if (!bytes.empty()) bytes.back() ^= 0x01;
                exchange.SetState(s);
            }
            for (int t = 0; t < kTableCount; ++t) PutTable(engine, t, read[t]);
            c.edit(engine, *data);
            SelectOnly(*data, c);

            Phase readPhase, writePhase;
            TWriteOptions options;
            options.readFirst = true;
            options.changedOnly = changedOnly;
            const auto start = Clock::now();
            const std::uint64_t before = Bytes(exchange);
            Clock::time_point readDone;
            std::uint64_t afterRead = 0;
            options.keep = [&](const TExchangeSnapshot&, std::string&) {
                readDone = Clock::now();
                afterRead = Bytes(exchange);
                return true;
            };
            const int r = engine.WriteAll(ui, data, options);
            const auto end = Clock::now();
            if (r != 1) {
                std::fprintf(stderr, "%s: the write failed\n", c.name);
                return 1;
            }
            readPhase = {afterRead - before, std::chrono::duration<double>(readDone - start).count()};
            writePhase = {Bytes(exchange) - afterRead, std::chrono::duration<double>(end - readDone).count()};
            if (!changedOnly) whole = writePhase;
            std::printf("%-28s %-13s %12llu %10.3f %12llu %10.3f %8d", c.name, changedOnly ? "changed-only" : "whole",
                        static_cast<unsigned long long>(readPhase.bytes), readPhase.seconds,
                        static_cast<unsigned long long>(writePhase.bytes), writePhase.seconds, engine.BlocksSent);
            if (changedOnly && writePhase.bytes > 0)
                std::printf("   %.1fx fewer bytes", static_cast<double>(whole.bytes) / writePhase.bytes);
            std::printf("\n");
        }
    }
    std::printf("\nread_*: the write's own read (the backup's); write_*: from the end of that read to the end of\n"
                "the write, link checks and identification included. blocks: blocks sent.\n");
    exchange.Stop();
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
