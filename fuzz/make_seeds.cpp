// Writes the seed corpus of every fuzz target from the built-in sample exchanges: the
// engine reads and writes each sample over the simulator, the bytes it received become a
// line seed, its images table seeds, its saved file a loader seed.
//   fuzz_make_seeds OUT_DIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/main_class.h"
#include "entries.h"
#include "files/config_file.h"
#include "link/comm_port.h"
#include "simulator.h"

namespace {

namespace fs = std::filesystem;
using namespace stanset;
using Bytes = std::vector<std::uint8_t>;

// A real port on the simulator that keeps every byte the engine received.
class TRecordingLine : public TByteLine {
public:
    // Opens the simulator's device and discards any input already waiting; bytes dropped by a
    // purge never reach Received.
    explicit TRecordingLine(const std::string& device) {
        port_.Open(device);
        port_.PurgeInput();
    }
    void PurgeInput() override { port_.PurgeInput(); }
    void FlushOutput() override { port_.FlushOutput(); }
    void WriteByte(std::uint8_t b) override { port_.WriteByte(b); }
    int ReadByte() override { return Keep(port_.ReadByte()); }
    // Appends exactly the count the port reports as read, not the n asked for.
    int ReadBuffer(std::uint8_t* buf, int n) override {
        const int got = port_.ReadBuffer(buf, n);
        Received.insert(Received.end(), buf, buf + got);
        return got;
    }
    int ReadByteWithin(unsigned ms) override { return Keep(port_.ReadByteWithin(ms)); }
    void Pause(unsigned ms) override { port_.Pause(ms); }

    // Every byte received, in arrival order, across ReadByte, ReadBuffer and ReadByteWithin;
    // FromExchange writes it out as the line seed.
    Bytes Received;

private:
    // Records only non-negative results, which are bytes; negative results are passed through
    // unrecorded.
    int Keep(int b) {
        if (b >= 0) Received.push_back(static_cast<std::uint8_t>(b));
        return b;
    }
    TCommPort port_;
};

Bytes ReadAllBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the folder as needed and writes the bytes as the file's whole content, replacing any
// earlier file of that name.
void Put(const fs::path& dir, const std::string& name, const Bytes& bytes) {
    fs::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A seed whose byte 0 is the pick byte and whose rest is the text, e.g. Text(2, "COM3") gives 02
// 'C' 'O' 'M' '3'.
Bytes Text(std::uint8_t pick, std::string_view text) {
    Bytes b{pick};
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

// File-name stem of a sample: model and firmware joined by '_', with commas and hyphens turned
// into '_', e.g. {"KVT700-1", "24,7"} gives "KVT700_1_24_7".
std::string Label(std::size_t sample) {
    std::string s = std::string(fuzz::kSampleExchanges[sample].first) + "_" + fuzz::kSampleExchanges[sample].second;
    for (char& c : s)
        if (c == ',' || c == '-') c = '_';
    return s;
}

// Read-all and write-all of one sample: the line, table and loader seeds.
void FromExchange(const fs::path& out, std::size_t sample, const fs::path& work) {
    // The simulator serves the sample's state on its slave device; the engine reaches it only
    // through the recording line and keeps its files in work.
    const auto& [model, firmware] = fuzz::kSampleExchanges[sample];
    const sim::ExchangeState state = sim::MakeSample({model, firmware});
    sim::Simulator exchange(state);
    exchange.Start();
    TQuietInteraction ui;
    TRecordingLine line(exchange.SlavePath());
    TMainClass engine(ui, TEngineOptions{work.string(), {}, &line});
    auto data = std::make_shared<TDataStream>();
    const int read = engine.ReadAll(ui, data);
    // A write-all runs only after a read-all that returned 1; otherwise wrote is reported as 0.
    const int wrote = read == 1 ? engine.WriteAll(ui, data) : 0;
    exchange.Stop();
    std::printf("%-14s read-all %d, write-all %d, %zu bytes received\n", Label(sample).c_str(), read, wrote,
                line.Received.size());
    // The line seed is everything received during both the read-all and the write-all.
    Put(out / "line", Label(sample), line.Received);
    // Identification reply (key 0), billing buffer, board list and board records.
    Bytes ident{static_cast<std::uint8_t>(state.ident.size())};
    ident.insert(ident.end(), state.ident.begin(), state.ident.end());
    // The index skips the one-byte length prefix, so this clears byte 11 of the reply itself;
    // every later part is likewise preceded by its length in one byte.
    ident[1 + 11] = 0;
    // Blocks the sample lacks come out empty and so get a length byte of 0.
    auto block = [&state](int c, int a) { return state.blocks.count({c, a}) ? state.blocks.at({c, a}) : Bytes{}; };
    const Bytes billing = block(0x40, 0x03), boards = block(0x40, 0x09);
    ident.push_back(static_cast<std::uint8_t>(billing.size()));
    ident.insert(ident.end(), billing.begin(), billing.end());
    ident.push_back(static_cast<std::uint8_t>(boards.size()));
    ident.insert(ident.end(), boards.begin(), boards.end());
    // One record per byte of the board list; where state.boards has fewer entries the record is
    // empty.
    for (std::size_t j = 0; j < boards.size(); ++j) {
        const Bytes rec = j < state.boards.size() ? state.boards[j] : Bytes{};
        ident.push_back(static_cast<std::uint8_t>(rec.size()));
        ident.insert(ident.end(), rec.begin(), rec.end());
    }
    Put(out / "identification", Label(sample), ident);

    // Table, loader and text seeds need the engine's data from a successful read-all.
    if (read != 1) return;

    const auto tables = fuzz::TableSeeds(engine, static_cast<std::uint8_t>(sample));
    for (std::size_t t = 0; t < tables.size(); ++t) Put(out / "tables", Label(sample) + "_" + std::to_string(t), tables[t]);

    const fs::path file = work / (Label(sample) + ".ats");
    TFileList files;
    fs::remove(file);
    // A failed save ends this sample with no loader or text seeds.
    if (SaveConfiguration(engine, *data, files, file.string(), ui) != TSaveResult::Saved) return;
    // Pick byte 0x00 first, then the saved file unchanged.
    Bytes seed{0x00};
    const Bytes bytes = ReadAllBytes(file);
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    Put(out / "ats_loader", Label(sample), seed);
    // The same file over an engine that held another exchange, and the model question answered.
    seed[0] = static_cast<std::uint8_t>(0xC0 | ((sample + 1) % std::size(fuzz::kSampleExchanges)));
    Put(out / "ats_loader", Label(sample) + "_over_other", seed);

    // A few key texts the decoder produced.
    int keys = 0;
    // At most six non-empty key texts per sample, in table order; once six are written the loops
    // still run but write nothing.
    for (const auto& table : data->STAButtons)
        for (const std::string& text : table.KeyText)
            if (!text.empty() && keys < 6) Put(out / "texts", "key_" + Label(sample) + "_" + std::to_string(keys++), Text(0, text));
}

void HandWritten(const fs::path& out) {
    const fs::path names = out / "work_files", texts = out / "texts";
    // Names files: Windows-1251 text, both line ends, a last line without one, byte 26.
    Put(names, "names_port", Text(0x00, std::string("\x01\x00") + "\xc1\xf3\xf5\xe3\xe0\xeb\xf2\xe5\xf0\xe8\xff\0"
                                         "\xc8\xe2\xe0\xed\xee\xe2\r\n\xd1\xea\xeb\xe0\xe4\r\nReception\n\r\nlast"));
    Put(names, "names_group", Text(0x0C, std::string("\x03\x00Sales\0") + "one\r\ntwo\r\n\x1a" "after the end"));
    Put(names, "names_book", Text(0x24, std::string("\x13\x00x\0") + std::string(40, '\n')));
    // An options file of three bytes, plus one shorter and one longer.
    Put(names, "options_good", {0x01, 0x03, 0x01});
    Put(names, "options_short", {0x01, 0x07});
    Put(names, "options_long", {0x01, 0x02, 0x01, 0x00});
    // Typed port names from a short one up to a three-digit number, and a lower-case one with a
    // space.
    Put(names, "typed_com3", Text(0x02, "COM3"));
    Put(names, "typed_com99", Text(0x02, "COM99"));
    Put(names, "typed_com100", Text(0x02, "COM100"));
    Put(names, "typed_lower", Text(0x02, "com 1"));

    Put(texts, "key_value", {0x01, 0x34, 0x12});
    Put(texts, "bcd", Text(0x02, std::string("\x0a") + "0123456789"));
    Put(texts, "bcd_swap", Text(0x82, std::string("\x04") + "8005"));
    Put(texts, "versions", Text(0x03, std::string("24,7") + '\0' + "23,8"));
    Put(texts, "versions_odd", Text(0x03, std::string("24,07") + '\0' + "24,"));
    Put(texts, "number_kvt", Text(0x04, "201"));
    Put(texts, "number_rd", Text(0x24, "-17"));
    Put(texts, "cp1251", Text(0x05, "\xc0\xe1\xe2\x98\xff"));
    Put(texts, "date", {0x06, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31, 0, 0, 0, 0, 0x2a, 0x10, 0x33, 0x44});
}

// set: the README's examples on the default sample, a patch as jq makes it, and the whole
// dump of a sample as a patch.
void SetSeeds(const fs::path& out) {
    const fs::path dir = out / "set";
    auto seed = [&dir](const std::string& name, std::uint8_t sample, const std::string& patch,
                       const std::vector<std::string>& assignments) {
        // The layout the set entry splits at 0 bytes: the sample byte, the patch text (empty for
        // none), then each assignment after a 0 byte; e.g. sample 0, no patch and {"a=1"} give 00
        // 00 'a' '=' '1'.
        Bytes b{sample};
        b.insert(b.end(), patch.begin(), patch.end());
        for (const std::string& a : assignments) {
            b.push_back(0);
            b.insert(b.end(), a.begin(), a.end());
        }
        Put(dir, name, b);
    };
    seed("readme_line", 0, "", {"lines.205.DirectCall=00234", "lines.205.Name=\"Бухгалтерия\""});
    seed("readme_call_string", 0, "", {"groups.12.CallString=[300,221,226]"});
    seed("readme_patch", 0, R"({"lines":[{"Number":205,"Priority":3,"Trigger":{"DTMF_ON":1}}]})",
         {"trunks.206.BlockedWith=208"});
    seed("readme_times", 0, "", {"allsys.DayModeStart=07:30:00", "timesettings.T10=25"});
    seed("readme_features", 0, "", {"directions.3.Row1=[207,205]", "intercoms.1.OpenCode=1203", "ggs.1.AutoOff=1"});
    seed("readme_program_numbers", 0, "", {"prognumbers.205.ProgramNumber=1205", "prognumbers.207.ProgramNumber="});
    seed("readme_books", 0, "",
         {"commonbook.071.Number=8P4951234567", "commonbook.071.Comment=Склад", "groupbooks.12.Numbers.085=5551234",
          "bwbooks.55.Number=9#"});
    seed("readme_conferences_keys", 0, "",
         {"conferences.1.Member=[207,205]", "conferences.1.Name=Сбыт", "redirects.205.Target=207",
          "stakeys.10.ConsoleBinding=236", R"(stakeys.10.KeyText=["201","Conf1","SL202"])"});
    std::string jq = R"({"lines":[)";
    // Ten line objects for numbers 280 to 289, a comma before each but the first, each setting
    // GroupIndex 4.
    for (int n = 280; n <= 289; ++n) jq += (n > 280 ? "," : "") + std::string(R"({"Number":)") + std::to_string(n) + R"(,"GroupIndex":4})";
    seed("readme_jq", 0, jq + "]}", {});
    // Edge cases: a switch set and then cleared, an empty call string, an emoji as a name and the
    // largest 64-bit value as a binding.
    seed("switches_and_limits", 0, "",
         {"lines.209.TriggerOwn.SecondJoining_OFF=1", "lines.209.Trigger.SecondJoining_OFF=1",
          "lines.209.TriggerOwn.SecondJoining_OFF=0", "groups.11.CallString=[]", "groups.11.DayTable=3",
          "lines.201.Name=😀", "stakeys.11.ConsoleBinding=18446744073709551615", "timesettings.T10=22"});
    // The whole dump of a sample as the patch: bare for sample 0, and for sample 2 followed by one
    // assignment.
    seed("dump_kvt700", 0, fuzz::SetSampleDump(0), {});
    seed("dump_rd16", 2, fuzz::SetSampleDump(2), {"lines.210.Priority=1"});
}

// csv: exports of tables of two samples, the head of the lines, and files a spreadsheet or
// a person could make of them.
void CsvSeeds(const fs::path& out) {
    const fs::path dir = out / "csv";
    // CSV entry layout: sample byte, table byte, then the file; a table byte of 255 lies past the
    // tables, so the file's header decides.
    auto seed = [&dir](const std::string& name, std::uint8_t sample, std::uint8_t table, const std::string& file) {
        Bytes b{sample, table};
        b.insert(b.end(), file.begin(), file.end());
        Put(dir, name, b);
    };
    // Indexed by table index, so names[t] labels the exports below, e.g. 9 is commonbook and 13
    // stakeys.
    const char* names[] = {"lines", "trunks", "groups", "directions", "allsys", "intercoms", "ggs", "redirects",
                           "flash", "commonbook", "groupbooks", "prognumbers", "conferences", "stakeys",
                           "timesettings", "bwbooks"};
    for (const auto& [t, file] : fuzz::CsvSampleExports(0, {9, 4, 14, 6, 12, 3, 2}))
        seed(std::string("export_kvt_") + names[t], 0, static_cast<std::uint8_t>(t), file);
    for (const auto& [t, file] : fuzz::CsvSampleExports(2, {13, 15, 10, 5}))
        seed(std::string("export_rd16_") + names[t], 2, static_cast<std::uint8_t>(t), file);
    // Only the start of the lines export: at ends on the sixth "\r\n", so the text up to at + 2
    // keeps six lines; with fewer line ends at becomes npos and the whole file is kept.
    for (const auto& [t, file] : fuzz::CsvSampleExports(0, {0})) {
        std::size_t at = 0;
        for (int row = 0; row < 6 && at != std::string::npos; ++row) at = file.find("\r\n", at == 0 ? 0 : at + 2);
        seed("export_kvt_lines_head", 0, 255, file.substr(0, at == std::string::npos ? file.size() : at + 2));
    }
    // Hand-made files: semicolon, comma and tab separators, quoted fields with doubled quotes,
    // decimal commas, exponents, empty and bad cells, and a quote left open at the end.
    seed("edit_commonbook", 0, 255,
         "Entry;Number;Comment\n070;84951234568;\"\xCF\xEE\xF1\xF2\xE0\xE2\xF9\xE8\xEA; \"\"\xC0\xEB\xFC\xF4\xE0\"\"\"\n71;1;\n");
    seed("edit_lines_own", 0, 0,
         "Trigger.Redirect_OFF,Number,TriggerOwn.Redirect_OFF,Name,Priority\n1,205,1,Kassa,3\n205,,,,\n999,x,1E+3,,\n");
    seed("edit_times", 0, 14, "Parameter\tValue\tStep\nT18\t1,25\t0,25\nT10\t2e1\t\n");
    seed("edit_keys", 0, 13, "Number;KeyText.2;KeyText.49;Colour\n10;SL200;x;\n\"open");
}

}  // namespace

int main(int argc, char** argv) {
    // Exit code 2 for wrong usage, 1 when no temporary folder can be made.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
        return 2;
    }
    const fs::path out = argv[1];
    std::string pattern = (fs::temp_directory_path() / "stanset-seeds-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the created folder's path.
    if (!::mkdtemp(pattern.data())) return 1;
    const fs::path work = pattern;
    // All samples share that work folder; it is removed once every seed is written.
    for (std::size_t s = 0; s < std::size(fuzz::kSampleExchanges); ++s) FromExchange(out, s, work);
    HandWritten(out);
    SetSeeds(out);
    CsvSeeds(out);
    fs::remove_all(work);
    return 0;
}
