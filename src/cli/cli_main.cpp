// stanset-cli: the engine, the configuration files and the constructor without a window,
// for backups, scripts and version control.
#include <CLI/CLI.hpp>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <stdexcept>
#include <utility>
#include <string>
#include <vector>

#include "cli/cli_docs.h"
#include "cli/config_json.h"
#include "cli/console_ui.h"
#include "cli/copy_command.h"
#include "cli/csv_tables.h"
#include "cli/set_command.h"
#include "cli/where_command.h"
#include "cli/write_changes.h"
#include "engine/clock.h"
#include "engine/main_class.h"
#include "engine/exchange_snapshot.h"
#include "engine/status.h"
#include "files/backups.h"
#include "files/config_file.h"
#include "files/constructor.h"
#include "files/names_list.h"
#include "report/config_report.h"
#include "tables/lines/cross_connect.h"

using namespace stanset;
using namespace stanset::cli;

namespace fs = std::filesystem;

namespace {

// The process exit code for success; every subcommand returns it only when it did all it was
// asked.
constexpr int kOk = 0;
constexpr int kFailed = 1;
// Exit code for bad arguments, including those rejected after parsing through TUsageError. It has
// the same value as kDiffTrouble, so a caller cannot tell a usage error from a file diff could not
// read.
constexpr int kUsage = 2;
constexpr int kDiffTrouble = 2;  // diff: a file missing or unreadable (1 is "they differ")

// The message the engine's own operations show when the link check or identification fails.
// Reusing it keeps the console's wording the same as the window's.
constexpr const char* kNoLinkText = "Нет связи со станцией.";

// A usage error found after parsing (a board name, a time, a table list).
struct TUsageError {
    std::string text;
};

// Every diagnostic goes to stderr with the tool's prefix. Standard output stays free for JSON, CSV
// and diff lines that scripts read.
void Say(const std::string& text) { std::fprintf(stderr, "stanset-cli: %s\n", text.c_str()); }

// A folder of our own for the engine of a command that must leave the working folder as
// it is (dump, diff): the engine creates its folder and options file wherever it starts.
class TScratchDir {
public:
    // mkdtemp replaces the trailing XXXXXX in the buffer in place and creates the folder. The
    // pattern is edited through data() for that reason. When creation fails, path_ stays empty and
    // Path() returns an empty string.
    TScratchDir() {
        std::string pattern = (fs::temp_directory_path() / "stanset-cli-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    // Removes the folder and everything the engine wrote into it. An empty path (creation failed)
    // is skipped, and errors are swallowed through the error_code so a destructor never throws.
    ~TScratchDir() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    TScratchDir(const TScratchDir&) = delete;
    TScratchDir& operator=(const TScratchDir&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// The connection options shared by the subcommands. AddCommon or AddWorkdir fills them from the
// command line before any Run function reads them.
struct TCommon {
    std::string device;
    std::string port;
    std::string workdir;

    // An explicit --workdir wins. Otherwise the current directory is used, and "." when even that
    // cannot be determined, so callers always get a non-empty folder.
    std::string WorkDir() const {
        if (!workdir.empty()) return workdir;
        std::error_code ec;
        const fs::path p = fs::current_path(ec);
        return ec ? std::string(".") : p.string();
    }
    // The device the engine opens instead of the options file's port, if any.
    std::string Device() const {
        // --device is taken as given. --port must look like COM1 to COM255 and is returned
        // unchanged. An empty result means the engine falls back to the port in the options file.
        if (!device.empty()) return device;
        if (port.empty()) return {};
        // The pattern allows one to three digits with no leading zero, so "COM0" and "COM07" fail
        // to match. "COM300" matches but is rejected by the > 255 test that follows. All of these
        // become usage errors (exit 2).
        static const std::regex kPortName("COM([1-9][0-9]{0,2})");
        std::smatch m;
        if (!std::regex_match(port, m, kPortName) || std::stoi(m[1]) > 255)
            throw TUsageError{"--port takes a name COM1 ... COM255, not \"" + port + "\""};
        return port;
    }
};

// No --tables means every table. Otherwise ParseTables decides, and its error text becomes a usage
// error, so a misspelt table name exits with 2.
TSelection SelectionOf(const std::string& tables) {
    if (tables.empty()) return AllTables();
    TSelection selection{};
    std::string error;
    if (!ParseTables(tables, selection, error)) throw TUsageError{error};
    return selection;
}

// An engine on the exchange's line; empty (the reason already shown) when the port
// could not be opened.
std::unique_ptr<TMainClass> ExchangeEngine(const TCommon& common, TConsoleUI& ui) {
    // The engine works in the working folder and opens Device() when one is given. Ready is false
    // when the port could not be opened; the engine has then already shown why, so callers just
    // return without a message of their own.
    auto engine = std::make_unique<TMainClass>(ui, TEngineOptions{common.WorkDir(), common.Device()});
    if (!engine->Ready) return nullptr;
    return engine;
}

// Link check and identification, as the engine starts its own operations; the identity
// goes into the engine. False, with the system's message, when there is no exchange.
bool IdentifyExchange(TMainClass& engine, TUserInteraction& ui, bool withBilling) {
    // CheckLink and Identify report success as 1; any other value, failure or otherwise, is
    // treated as no exchange.
    if (engine.Link.CheckLink() != 1) {
        ui.Message(kNoLinkText, "");
        return false;
    }
    TIdentReply reply;
    if (engine.Link.Identify(reply.Buffer, reply.Length) != 1) {
        ui.Message(kNoLinkText, "");
        return false;
    }
    // The billing buffer is read between identification and decoding, only when the caller asks
    // for it (info does; write and set-clock do not).
    if (withBilling) ReadBillingBuffer(engine, ui);
    // Decoding works on a copy of the identity. engine.Identity and engine.Reply are replaced only
    // after every step succeeded, so a failure leaves the engine's earlier identity intact.
    TStatusAndOptions identity = engine.Identity;
    if (!DecodeIdentification(reply, identity, true)) {
        ui.Message("Ошибка чтения кода устройства", "");
        return false;
    }
    engine.Reply = reply;
    engine.Identity = identity;
    return true;
}

std::string ClockText(const TExchangeClock& c) {
    char text[32];
    // Each field is reduced modulo its width, so a non-negative value can never need more digits
    // than its slot. The result always fits the 32-byte buffer, e.g. a year of 12024 prints as
    // 2024.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", c.Year % 10000, c.Month % 100, c.Day % 100,
                  c.Hour % 100, c.Minute % 100, c.Second % 100);
    return text;
}

void PrintJson(const TJson& json) {
    // Indented by two spaces, non-ASCII text kept as UTF-8 rather than escaped. Invalid UTF-8 is
    // replaced with U+FFFD instead of making nlohmann::json throw during dump.
    std::cout << json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    std::cout.flush();
}

// A configuration file loaded into an engine of its own, with the tables it holds.
struct TLoadedFile {
    // Member order matters for destruction, which runs in reverse. The engine, which was given
    // &line and the scratch folder, is destroyed before line and scratch, so nothing it refers to
    // is gone while it is torn down.
    TScratchDir scratch;
    TNoLine line;
    std::unique_ptr<TMainClass> engine;
    std::shared_ptr<TDataStream> data;
    TFileList files;
    TSelection selection{};
};

// True as soon as the file holds at least one of the tables the tool knows. A file with only its
// header gives false.
bool HoldsAnyTable(const TFileList& files) {
    for (const TCliTable& t : kCliTables)
        if (HoldsTable(files, t.index)) return true;
    return false;
}

// Loads the tables of the selection that the file holds; an explicitly named table the
// file lacks is an error, since taking it as empty would invent a table. A file of its
// header alone is the exception: loading it clears every table, so that is what it shows.
bool LoadFile(const std::string& path, const TSelection& wanted, bool explicitTables, const TCommon& common,
              TConsoleUI& ui, TLoadedFile& out) {
    // Names are read where the technician keeps them; nothing is created for a dump.
    const std::string workdir = common.WorkDir();
    std::error_code ec;
    // The names folder dat is used only where it already exists. Otherwise the data stream gets an
    // empty folder, so looking at a file never creates names files in the working folder.
    const bool hasNames = fs::is_directory(fs::path(workdir) / "dat", ec);
    // Each loaded file gets its own engine in its own scratch folder with no line. diff can hold
    // two of them at once without either touching the working folder or a port.
    out.engine = std::make_unique<TMainClass>(ui, TEngineOptions{out.scratch.Path(), {}, &out.line});
    out.data = std::make_shared<TDataStream>(hasNames ? workdir : std::string());

    std::string reason;
    // A file that cannot be read, or holds no table, keeps the whole wanted selection.
    // LoadConfiguration then either reports the read error in the system's words or clears every
    // selected table.
    if (!out.files.ReadFile(path, reason) || !HoldsAnyTable(out.files)) {
        // The load below says it in the system's words, or clears the tables.
        out.selection = wanted;
    } else {
        // A wanted table the file holds is selected. One it lacks is an error only when --tables
        // named it; otherwise it is dropped quietly. Example: without --tables, a file holding
        // only lines selects just lines; with --tables lines,flash the same file fails on flash.
        for (const TCliTable& t : kCliTables) {
            if (!wanted[t.index]) continue;
            if (HoldsTable(out.files, t.index)) {
                out.selection[t.index] = true;
            } else if (explicitTables) {
                Say(path + " holds no table " + t.name);
                return false;
            }
        }
        // The selection can end up empty: every wanted table was missing and none was named
        // explicitly. Loading would then show nothing, so it is reported as a failure instead.
        if (std::none_of(out.selection.begin(), out.selection.end(), [](bool b) { return b; })) {
            Say(path + " holds none of the tables asked for");
            return false;
        }
    }
    ApplySelection(out.selection, *out.data);
    // Only the Loaded result counts as success; every other TLoadResult makes the caller stop.
    return LoadConfiguration(*out.engine, *out.data, out.files, path, ui) == TLoadResult::Loaded;
}

// Saves the engine's selected tables as the save panel does; an existing file is moved
// to ats.bak first when force allows it.
bool SaveTables(TMainClass& engine, TDataStream& data, const std::string& path, bool force, TConsoleUI& ui) {
    TFileList files;
    // The console's answer is set to force only for this one save and reset to false afterwards. A
    // later question asked through the same console is not answered by it.
    ui.SetAnswer(force);
    const TSaveResult r = SaveConfiguration(engine, data, files, path, ui);
    ui.SetAnswer(false);
    return r == TSaveResult::Saved;
}

bool RefuseExisting(const std::string& path, bool force) {
    std::error_code ec;
    // Nothing is refused with --force. A path whose existence cannot be checked (exists fails into
    // ec and returns false) is not refused either; the save itself then meets the problem.
    if (force || !fs::exists(path, ec)) return false;
    Say(path + " exists; --force moves it to ats.bak in the working folder first");
    return true;
}

// ---- subcommands ------------------------------------------------------------------------

int RunInfo(const TCommon& common) {
    // The steps: open the port, identify with the billing buffer, decode the status into data,
    // report the clock drift on stderr, and print the identity and status as JSON on stdout.
    TConsoleUI ui;
    auto engine = ExchangeEngine(common, ui);
    if (!engine) return kFailed;
    TDataStream data;
    if (!IdentifyExchange(*engine, ui, true)) return kFailed;
    DecodeStatus(*engine, data, true, false, ui);

    // Both clocks are in seconds, so the printed difference is positive when the exchange is ahead
    // of the PC. Example: 1000 against 940 prints "60 s". ClockDriftTooLarge decides whether the
    // warning follows.
    const auto exchange = static_cast<long long>(ExchangeClockSeconds(*engine));
    const auto pc = static_cast<long long>(PcClockSeconds());
    Say("exchange clock " + ClockText(data.Clock) + ", " + std::to_string(exchange - pc) +
        " s against the PC clock");
    if (ClockDriftTooLarge(exchange, pc))
        Say("Время в АТС заметно отличается от времени в Вашем компьютере (set-clock sets it)");

    // Model, counts and serial come from the identity decoded by IdentifyExchange. The version
    // text, billing figures and clock come from the status DecodeStatus put into data.
    const TStatusAndOptions& id = engine->Identity;
    TJson out;
    out["Model"] = id.Model;
    out["Version"] = id.Version;
    out["VersionText"] = data.Status.VersionText;
    out["Serial"] = id.Serial;
    out["ExchangeName"] = id.ExchangeName;
    out["UnitCount"] = id.UnitCount;
    out["TrunkCount"] = id.TrunkCount;
    out["LineCount"] = id.LineCount;
    out["IntercomBlocks"] = id.IntercomBlocks;
    out["DirectionCount"] = id.DirectionCount;
    out["GGSBlocks"] = id.GGSBlocks;
    out["STACount"] = id.STACount;
    out["TimeUnit"] = id.TimeUnit;
    out["BillingTotal"] = data.BillingTotal;
    out["BillingUsed"] = data.BillingUsed;
    out["BillingText"] = data.Status.BillingText;
    out["Clock"] = ClockText(data.Clock);
    PrintJson(out);
    return kOk;
}

// Read-all; false with the system's message when it did not get as far as the tables.
bool ReadExchange(TMainClass& engine, std::shared_ptr<TDataStream> data, TConsoleUI& ui) {
    // ReadAll returns -2 for firmware older than the engine supports, and other negative values
    // for link failures. Each gets its own message before false is returned.
    const int r = engine.ReadAll(ui, std::move(data));
    if (r == -2) ui.Message("Stanset_M работает с версиями рабочей программы от 22.9 и выше.", "");
    else if (r < 0) ui.Message(kNoLinkText, "");
    if (r < 0) return false;
    // Only a single-unit exchange is accepted; any other unit count refuses the read, even though
    // ReadAll itself succeeded.
    if (engine.Identity.UnitCount != 1) {
        Say("an exchange of several units: its tables are not read");
        return false;
    }
    return true;
}

int RunRead(const TCommon& common, const std::string& out, const TSelection& selection, bool force) {
    // An existing output file is refused before the port is opened, so no link time is spent on a
    // read that could not be saved.
    if (RefuseExisting(out, force)) return kFailed;
    TConsoleUI ui;
    auto engine = ExchangeEngine(common, ui);
    if (!engine) return kFailed;
    // The selection is applied to the data stream before ReadAll, so only the chosen tables are
    // requested from the exchange.
    auto data = std::make_shared<TDataStream>(common.WorkDir());
    ApplySelection(selection, *data);
    if (!ReadExchange(*engine, data, ui)) return kFailed;

    // A backup must not claim a table the exchange did not deliver.
    int result = kOk;
    // Every selected table the engine flags as not read is named, and the exit code becomes 1. The
    // file is still saved, so whatever was read is kept.
    for (const TCliTable& t : kCliTables) {
        if (selection[t.index] && engine->NotRead[t.index]) {
            Say(std::string("table ") + t.name + " was not read and is left out of " + out);
            result = kFailed;
        }
    }
    if (!SaveTables(*engine, *data, out, force, ui)) return kFailed;
    return result;
}

// What was sent, to compare with what the exchange gives back.
struct TSentImages {
    // A snapshot of the raw images of every table the engine holds, plus the quick-conference
    // slots, taken before the write. The verification compares the read-back against what was
    // actually sent.
    explicit TSentImages(const TMainClass& e) : quickConf(e.QuickConf) {
        for (const TCliTable& t : kCliTables)
            if (const TRawImage* image = e.ImageOf(t.index)) images[t.index] = *image;
    }
    // The first block that came back different, or -1.
    int FirstDifference(const TMainClass& e, int table) const {
        // Quick conferences are compared slot by slot. Entries and data matter only for present
        // slots, so two absent slots are equal whatever they hold.
        if (table == kTabQuickConf) {
            for (std::size_t i = 0; i < quickConf.size(); ++i) {
                const TConferenceSlot &a = quickConf[i], &b = e.QuickConf[i];
                if (a.Present != b.Present || (a.Present && (a.Entries != b.Entries || a.Data != b.Data)))
                    return static_cast<int>(i);
            }
            return -1;
        }
        // Valid only for a table whose image was captured here and is present again after the
        // read-back. RunWrite calls it only for selected tables that were written.
        const TRawImage& sent = *images[static_cast<std::size_t>(table)];
        const TRawImage& back = *e.ImageOf(table);
        for (int b = 0; b < sent.BlockCount(); ++b) {
            const auto x = sent.Payload(b), y = back.Payload(b);
            // The four-iterator std::equal also reports a difference when the two payloads differ
            // in length, not only in content.
            if (!std::equal(x.begin(), x.end(), y.begin(), y.end())) return b;
        }
        return -1;
    }

    std::array<std::optional<TRawImage>, kTableCount> images;
    std::array<TConferenceSlot, TQuickConfCommand::maxRecords> quickConf;
};

// The switches of the write subcommand, filled directly by CLI11 flags. Each defaults to off.
struct TWriteFlags {
    bool force = false;
    bool verify = false;
    bool dryRun = false;
    bool noBackup = false;
    bool quiet = false;
    bool changedOnly = false;
};

// The changes in diff's words; a table the exchange has nothing of goes whole. True when
// there is any.
bool PrintChanges(const TMainClass& e, const TDataStream& d, const TExchangeSnapshot& read,
                  const TSelection& selection) {
    bool any = false;
    // WriteChanges compares the engine's data with the tables read from the exchange, limited to
    // the selection. A table the read did not deliver (known false) is printed as a whole table
    // replacing nothing.
    for (const TTableChanges& c : WriteChanges(e, d, TablesOf(read), selection)) {
        if (!c.known) std::cout << kCliTables[c.table].name << ": (none) -> (table)\n";
        for (const std::string& line : c.lines) std::cout << line << '\n';
        // Something counts as a change when a table is new to the exchange or when its comparison
        // produced lines.
        any = any || !c.known || !c.lines.empty();
    }
    std::cout.flush();
    return any;
}

int RunWrite(const TCommon& common, const std::string& in, const TSelection& wanted, bool explicitTables,
             const TWriteFlags& flags) {
    // A dry run answers as diff does: 2 for any trouble.
    const int failed = flags.dryRun ? kDiffTrouble : kFailed;
    TConsoleUI ui;
    auto engine = ExchangeEngine(common, ui);
    if (!engine) return failed;
    auto data = std::make_shared<TDataStream>(common.WorkDir());

    TFileList files;
    TSelection selection{};
    std::string reason;
    // As in LoadFile, only held tables are selected, and a named table missing from the file stops
    // the write. Writing an absent table would send an empty one and clear the exchange's copy.
    if (files.ReadFile(in, reason)) {
        for (const TCliTable& t : kCliTables) {
            if (!wanted[t.index]) continue;
            if (HoldsTable(files, t.index)) {
                selection[t.index] = true;
            } else if (explicitTables) {
                // Writing it would clear the exchange's table.
                Say(in + " holds no table " + t.name + "; nothing written");
                return failed;
            }
        }
    } else {
        selection = wanted;  // the load below reports the file
    }
    ApplySelection(selection, *data);
    // Loading sets engine->Identity and engine->Reply to the file's identity. They are saved just
    // below because IdentifyExchange overwrites both with the exchange's.
    if (LoadConfiguration(*engine, *data, files, in, ui) != TLoadResult::Loaded) return failed;

    const TStatusAndOptions fileIdentity = engine->Identity;
    const TIdentReply fileReply = engine->Reply;
    if (!IdentifyExchange(*engine, ui, false)) return failed;
    // The file's model is compared with the connected exchange's model. Without --force a mismatch
    // stops the write before anything is sent; with it, the mismatch is only reported.
    if (engine->Identity.Model != files.Status.Model) {
        if (!flags.force) {
            Say(in + " is a configuration of " + files.Status.Model + ", the exchange is " +
                engine->Identity.Model + "; nothing written (--force writes it all the same)");
            return failed;
        }
        Say(in + " is a configuration of " + files.Status.Model + ", the exchange is " + engine->Identity.Model +
            "; written as --force asks");
    }
    // As after a load in the window: write-all starts from the file's identity and
    // identifies the exchange itself.
    engine->Identity = fileIdentity;
    engine->Reply = fileReply;

    TWriteOptions options;
    // A read is needed before sending for the backup, for --changed-only (to know which blocks the
    // exchange holds) and for --dry-run (to print the changes). Only --no-backup alone skips it.
    options.readFirst = !flags.noBackup || flags.changedOnly || flags.dryRun;
    options.changedOnly = flags.changedOnly;
    options.dryRun = flags.dryRun;
    bool changes = false;
    std::string backup;
    // WriteAll calls this with the tables it read before sending anything. Returning false stops
    // the write, so a backup that cannot be saved means nothing is sent. backup receives the saved
    // path, and changes records whether anything would change.
    options.keep = [&](const TExchangeSnapshot& read, std::string& why) {
        if (!flags.dryRun && !flags.noBackup && !SaveBackup(*engine, read, std::time(nullptr), backup, why))
            return false;
        if (flags.dryRun || !flags.quiet) changes = PrintChanges(*engine, *data, read, selection);
        return true;
    };
    // A dry run goes through the same WriteAll with options.dryRun set. Its exit code comes from
    // the changes found in keep: 1 when there are any, 0 when there are none.
    if (flags.dryRun) {
        const int r = engine->WriteAll(ui, data, options);
        if (r == kNoLink) ui.Message("Нет связи с АТС", "Ошибка");
        if (r != 1) return kDiffTrouble;
        return changes ? kFailed : kOk;
    }

    // Captured before WriteAll, from the images loaded from the file, so the verification compares
    // against what was sent and not against the read-back.
    const TSentImages sent(*engine);
    const int r = engine->WriteAll(ui, data, options);
    // Only a return of 1 is success. kNoLink additionally gets the exchange-link message, and any
    // other value just fails.
    int result = r == 1 ? kOk : kFailed;
    if (r == kNoLink) ui.Message("Нет связи с АТС", "Ошибка");
    // The backup path is shown relative to the working folder, e.g.
    // backups/<model>-<serial>/<time>.ats, as the write footer describes.
    if (!backup.empty() && !flags.quiet)
        Say("backup of the tables written: " + fs::relative(backup, common.WorkDir()).string());
    if (flags.changedOnly && !flags.quiet)
        Say(std::to_string(engine->BlocksSent) + " blocks sent, " + std::to_string(engine->BlocksKept) +
            " left out as the exchange holds them already");
    // WriteAll can return success while a single table ended as Failed. Each such table is named,
    // and the exit code becomes 1.
    for (const TCliTable& t : kCliTables) {
        if (engine->Outcomes[t.index] == TTableOutcome::Failed) {
            Say(std::string("table ") + t.name + " was not written completely");
            result = kFailed;
        }
    }
    // Verification runs only when asked for and only after a fully successful write. A failed
    // write keeps its own exit code.
    if (!flags.verify || result != kOk) return result;

    // Read back only what was written, and compare it block by block.
    if (!ReadExchange(*engine, data, ui)) return kFailed;
    for (const TCliTable& t : kCliTables) {
        // Tables outside the selection, or never run by the write, are skipped. After the
        // read-back, a Failed outcome means that table's read failed.
        if (!selection[t.index] || engine->Outcomes[t.index] == TTableOutcome::NotRun) continue;
        if (engine->Outcomes[t.index] == TTableOutcome::Failed) {
            Say(std::string("table ") + t.name + " could not be read back");
            result = kFailed;
        } else if (const int b = sent.FirstDifference(*engine, t.index); b >= 0) {
            Say(std::string("table ") + t.name + " differs from what was written (block " + std::to_string(b) + ")");
            result = kFailed;
        }
    }
    if (result == kOk && !flags.quiet) Say("verified: the exchange holds what was written");
    return result;
}

int RunBackups(const TCommon& common, const std::string& serial, bool json) {
    // ListBackups gives the backups of the working folder, filtered by serial when one is given.
    // Their order is the one ListBackups returns.
    const auto entries = ListBackups(common.WorkDir(), serial);
    TJson list = TJson::array();
    for (const TBackupEntry& b : entries) {
        std::string tables;
        TJson names = TJson::array();
        for (const TCliTable& t : kCliTables) {
            if (!b.tables[t.index]) continue;
            // The table names are joined with commas for the text listing and collected as a JSON
            // array for --json, e.g. "lines,trunks" or ["lines","trunks"].
            tables += (tables.empty() ? "" : ",") + std::string(t.name);
            names.push_back(t.name);
        }
        if (json) {
            TJson entry;
            entry["Path"] = b.relative;
            entry["Time"] = b.timeText;
            entry["Model"] = b.model;
            entry["Serial"] = b.serial;
            entry["ExchangeName"] = b.exchangeName;
            entry["Tables"] = names;
            entry["Size"] = b.size;
            list.push_back(entry);
        } else {
            // The exchange's name when it has one, otherwise model and serial joined by a hyphen.
            // Columns are separated by tabs for use with cut or awk.
            const std::string name = b.exchangeName.empty() ? b.model + "-" + b.serial : b.exchangeName;
            std::cout << b.relative << '\t' << b.timeText << '\t' << name << '\t' << tables << '\n';
        }
    }
    if (json) PrintJson(list);
    std::cout.flush();
    return kOk;
}

int RunDump(const TCommon& common, const std::string& file, const TSelection& wanted, bool explicitTables) {
    TConsoleUI ui;
    TLoadedFile loaded;
    // The file is loaded with the usual rules for missing tables, and only the selection it really
    // holds is printed, so an absent table is not shown as empty.
    if (!LoadFile(file, wanted, explicitTables, common, ui, loaded)) return kFailed;
    PrintJson(DumpConfiguration(*loaded.engine, *loaded.data, loaded.files.Status, loaded.selection));
    return kOk;
}

int RunDiff(const TCommon& common, const std::string& a, const std::string& b, const TSelection& wanted,
            bool explicitTables) {
    TConsoleUI ui;
    TLoadedFile first, second;
    // 1 means that they differ: a file that cannot be compared is trouble, as with diff.
    if (!LoadFile(a, wanted, explicitTables, common, ui, first)) return kDiffTrouble;
    if (!LoadFile(b, wanted, explicitTables, common, ui, second)) return kDiffTrouble;
    // Each file is dumped from its own engine, and the two JSON dumps are compared. Every line
    // printed is a difference, so an empty result means exit 0.
    const auto lines = DiffConfigurations(DumpConfiguration(*first.engine, *first.data, first.files.Status, first.selection),
                                          DumpConfiguration(*second.engine, *second.data, second.files.Status,
                                                            second.selection));
    for (const std::string& line : lines) std::cout << line << '\n';
    std::cout.flush();
    return lines.empty() ? kOk : kFailed;
}

// The folder dat/ and the names files of the working folder as they were before a command
// began, put back unless the command commits: a failed edit leaves nothing it changed or
// created. A names file is read as the names list reads it, never blocking.
class TNamesBackup {
public:
    // A dangling symbolic link at the folder's place still counts as existing (symlink_status does
    // not follow it), so it is never removed afterwards.
    explicit TNamesBackup(const std::string& workDir) : folder_(TNamesList::FolderOf(workDir)) {
        std::error_code ec;
        folderExisted_ = fs::exists(fs::symlink_status(folder_, ec));
        for (const std::string& path : TNamesList::FilesOf(workDir)) {
            struct stat st {};
            // A names file that does not exist yet is remembered as absent, so that the destructor
            // deletes it if the command creates it.
            if (::stat(path.c_str(), &st) != 0) {
                saved_[path] = std::nullopt;
                continue;
            }
            std::string bytes;
            if (!ReadRegularFile(path, bytes)) {
                // An unreadable or special names file makes the command stop before anything is
                // changed. committed_ is set so the destructor restores nothing.
                Problem = path + (S_ISREG(st.st_mode) ? " cannot be read" : " is not a regular file");
                committed_ = true;  // nothing was touched
                return;
            }
            saved_[path] = std::move(bytes);
        }
    }
    // On every path that did not commit, including exceptions unwinding through EditFile, files
    // that were absent are removed and changed ones rewritten with their old bytes. Files whose
    // contents are unchanged are left alone.
    ~TNamesBackup() {
        if (committed_) return;
        std::error_code ec;
        for (const auto& [path, bytes] : saved_) {
            std::string now;
            if (!bytes) fs::remove(path, ec);
            else if (!ReadRegularFile(path, now) || now != *bytes) ReplaceFile(path, *bytes);
        }
        // fs::remove fails on a folder that still holds anything. The error goes into ec, so a
        // folder with other files stays.
        if (!folderExisted_) fs::remove(folder_, ec);  // only when it is empty again
    }
    TNamesBackup(const TNamesBackup&) = delete;
    TNamesBackup& operator=(const TNamesBackup&) = delete;

    // Called only after the edited file has been saved. From then on the destructor leaves the
    // names files as the command left them.
    void Commit() { committed_ = true; }

    // Empty, or why the names files cannot be kept (and the command must stop).
    std::string Problem;

private:
    std::string folder_;
    bool folderExisted_ = false;
    std::map<std::string, std::optional<std::string>> saved_;
    bool committed_ = false;
};

// The whole of a file given as an argument; a folder, or a file that cannot be read, is a
// usage error.
std::string ArgumentFile(const std::string& option, const std::string& path) {
    std::error_code ec;
    // A folder is rejected up front, because opening and reading one on POSIX gives an error
    // message that does not say what went wrong.
    if (fs::is_directory(path, ec)) throw TUsageError{option + " " + path + " is a folder, not a file"};
    // O_CLOEXEC keeps the descriptor out of any child process started while it is open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw TUsageError{"cannot read " + path + ": " + std::strerror(errno)};
    std::string bytes;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        // A read interrupted by a signal before any data arrived is retried. Any other error ends
        // the read.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // errno is saved before close, which may overwrite it, so the message reports the
            // read's own error.
            const int error = errno;
            ::close(fd);
            throw TUsageError{"cannot read " + path + ": " + std::strerror(error)};
        }
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

// An edited copy of FILE may go to OUT: not over FILE itself without --force.
bool MayWrite(const std::string& file, const std::string& out, bool force) {
    std::error_code ec;
    // fs::equivalent fails when either path is missing, so it is asked only for an existing
    // output. Writing an edit over its own input needs --force; any other existing output falls to
    // RefuseExisting.
    if (fs::exists(out, ec) && fs::equivalent(out, file, ec) && !force) {
        Say(out + " is the file being edited; --force replaces it and keeps the old one as ats.bak");
        return false;
    }
    return !RefuseExisting(out, force);
}

// The edited configuration saved with the tables it held; the names files it changed stay
// only when it is.
int SaveEdited(const TCommon& common, TLoadedFile& loaded, const std::string& out, bool force, TConsoleUI& ui,
               TNamesBackup& backup) {
    // The selection is applied again right before saving, so the file written holds exactly the
    // tables the loaded file held.
    ApplySelection(loaded.selection, *loaded.data);
    // The backup of a replaced file goes where the save panel keeps it.
    loaded.engine->Identity.WorkDir = common.WorkDir();
    if (!SaveTables(*loaded.engine, *loaded.data, out, force, ui)) return kFailed;
    // Commit comes only after a successful save. A failed save leaves the backup to restore the
    // names files.
    backup.Commit();
    return kOk;
}

// The table files of an export: the file holds them, and the flash has none.
TSelection CsvSelection(const TSelection& wanted, bool explicitTables, const TSelection& held) {
    TSelection out{};
    for (const TCliTable& t : kCliTables) {
        if (!wanted[t.index]) continue;
        // With --tables, a table without a CSV form or missing from the file is a usage error.
        // Without it, such tables are dropped quietly. Example: a file holding lines and flash
        // exports only lines.csv.
        if (explicitTables && !CsvTable(t.index)) throw TUsageError{std::string(t.name) + " has no CSV file"};
        if (explicitTables && !held[t.index]) throw TUsageError{"the file holds no table " + std::string(t.name)};
        out[t.index] = CsvTable(t.index) && held[t.index];
    }
    return out;
}

int RunExport(const TCommon& common, const std::string& file, const TSelection& wanted, bool explicitTables,
              const std::string& out, bool force) {
    TConsoleUI ui;
    TLoadedFile loaded;
    if (!LoadFile(file, wanted, explicitTables, common, ui, loaded)) return kFailed;
    const TSelection tables = CsvSelection(wanted, explicitTables, loaded.selection);
    std::vector<const TCliTable*> chosen;
    for (const TCliTable& t : kCliTables)
        if (tables[t.index]) chosen.push_back(&t);
    // Standard output can carry only one table, so "-" needs exactly one chosen table. Several or
    // none is a usage error.
    if (out == "-") {
        if (chosen.size() != 1) throw TUsageError{"--out - writes one table: name it with --tables"};
        std::cout << ExportCsv(*loaded.engine, *loaded.data, chosen[0]->index);
        std::cout.flush();
        // The stream state catches a failed write to standard output, e.g. a closed pipe, and
        // turns it into exit 1.
        return std::cout ? kOk : kFailed;
    }
    std::error_code ec;
    // Creating the folder may fail because it already exists or for some other reason. Only the
    // is_directory check below decides.
    fs::create_directories(out, ec);
    if (!fs::is_directory(out, ec)) {
        Say("cannot create the folder " + out);
        return kFailed;
    }
    // Nothing is replaced unless everything may be.
    for (const TCliTable* t : chosen)
        if (RefuseExisting((fs::path(out) / (std::string(t->name) + ".csv")).string(), force)) return kFailed;
    for (const TCliTable* t : chosen) {
        const std::string path = (fs::path(out) / (std::string(t->name) + ".csv")).string();
        // Files are written one by one. A failure stops at that file, and those already written
        // stay in place.
        if (ReplaceFile(path, ExportCsv(*loaded.engine, *loaded.data, t->index)) != TReplaceResult::Written) {
            Say("cannot write " + path);
            return kFailed;
        }
    }
    // A spreadsheet left to guess takes these for numbers and drops their leading zeros.
    for (const std::string& columns : TextColumns(*loaded.engine, *loaded.data, tables))
        Say("open as text: " + columns);
    return kOk;
}

// What an edit makes of the loaded file: its assignments, or false (the reason said) to stop.
using TMakeAssignments = std::function<bool(TLoadedFile&, std::vector<TAssignment>&)>;

// FILE edited through set's rules and saved as OUT, all or nothing; with everyRefusal each
// refused row is named, not only the first.
int EditFile(const TCommon& common, const std::string& file, const std::string& out, bool force, bool everyRefusal,
             const TMakeAssignments& make) {
    // The output is checked before anything is loaded or any names file is touched.
    if (!MayWrite(file, out, force)) return kFailed;
    // Whatever happens below, the names files stay as they are unless the edit is saved.
    TNamesBackup backup(common.WorkDir());
    if (!backup.Problem.empty()) {
        Say(backup.Problem + "; nothing written");
        return kFailed;
    }
    TConsoleUI ui;
    // Held through a pointer because the every-refusal path may replace it with a fresh load of
    // the same file.
    auto loaded = std::make_unique<TLoadedFile>();
    if (!LoadFile(file, AllTables(), false, common, ui, *loaded)) return kFailed;
    std::vector<TAssignment> list;
    if (!make(*loaded, list)) return kFailed;
    TSetOutcome outcome;
    if (!everyRefusal) {
        outcome = ApplyAssignments(*loaded->engine, *loaded->data, loaded->files.Status, loaded->selection, list);
    } else {
        bool first = true;
        // ApplyNamingEveryRefusal asks this callback for a model each time it needs one. The first
        // call uses the file already loaded; every later call loads the file again. std::exchange
        // returns true only once, so every attempt after the first starts from an unedited copy.
        TEveryRefusal applied = ApplyNamingEveryRefusal(
            [&] {
                if (!std::exchange(first, false)) {
                    auto again = std::make_unique<TLoadedFile>();
                    if (!LoadFile(file, AllTables(), false, common, ui, *again))
                        throw std::runtime_error(file + " cannot be read again");
                    loaded = std::move(again);
                }
                return TModelRef{loaded->engine.get(), loaded->data.get(), &loaded->files.Status, loaded->selection};
            },
            list);
        for (const std::string& e : applied.errors) std::cerr << e << '\n';
        outcome.code = applied.code;
        outcome.names = std::move(applied.names);
        if (applied.code != TSetOutcome::Accepted) outcome.message = "refused";
    }
    if (outcome.code != TSetOutcome::Accepted) {
        Say(outcome.message + "; nothing written");
        // A field no window edits (NotEditable) is a usage error with exit 2. A refused value is
        // exit 1, as the set footer states.
        return outcome.code == TSetOutcome::NotEditable ? kUsage : kFailed;
    }

    // Names go where the windows keep them.
    if (!outcome.names.empty()) {
        TNamesList names(common.WorkDir());
        // A names list that already failed to write stops the edit before any name is stored.
        // Otherwise the first store that fails stops the rest.
        bool failed = names.WriteFailed();
        for (const TNameChange& n : outcome.names)
            if (!failed && names.StoreName(n.File, n.Index, n.Name) != 0) failed = true;
        if (failed) {
            Say("the names files in " + names.BaseFolder() + " cannot be written; nothing written");
            return kFailed;
        }
    }
    // The names are stored before the file is saved. If the save fails, the backup still restores
    // them.
    return SaveEdited(common, *loaded, out, force, ui, backup);
}

int RunSet(const TCommon& common, const std::string& file, const std::string& out, const std::string& patchPath,
           const std::vector<std::string>& csvPaths, const std::vector<std::string>& assignments, bool force) {
    std::vector<TAssignment> patch, typed;
    std::string error;
    // The patch, CSV files and typed assignments are all read and parsed before EditFile runs. A
    // usage error therefore exits before the output check, the load or any names file is touched.
    if (!patchPath.empty() && !PatchFromText(ArgumentFile("--json", patchPath), patch, error))
        throw TUsageError{patchPath + ": " + error};
    std::vector<TCsvInput> csv;
    for (const std::string& path : csvPaths) csv.push_back({path, ArgumentFile("--csv", path)});
    for (const std::string& text : assignments) {
        TAssignment a;
        if (!ParseAssignment(text, a, error)) throw TUsageError{error};
        typed.push_back(std::move(a));
    }
    // The CSV input switches on naming every refusal, so each bad row is reported and not only the
    // first.
    return EditFile(common, file, out, force, !csv.empty(), [&](TLoadedFile& loaded, std::vector<TAssignment>& list) {
        // The order is the patch, then the CSV cells, then the typed assignments, so a later entry
        // overrides an earlier one for the same field.
        list = patch;
        if (!csv.empty()) {
            // Every faulty cell is named, not only the first: the cells, then the rules.
            const TCsvCells cells = CsvAssignments(*loaded.engine, *loaded.data, loaded.selection, csv);
            for (const std::string& e : cells.errors) std::cerr << e << '\n';
            if (!cells.errors.empty()) {
                Say("the CSV files are refused; nothing written");
                return false;
            }
            list.insert(list.end(), cells.assignments.begin(), cells.assignments.end());
        }
        list.insert(list.end(), typed.begin(), typed.end());
        return true;
    });
}

int RunCopy(const TCommon& common, const std::string& file, const std::string& out, int from, const std::string& to,
            const std::string& what, bool trunks, bool force) {
    std::vector<int> targets;
    unsigned parts = kCopyAll;
    std::string error;
    // --to takes ranges and single numbers, e.g. "206-229,240" gives 206 to 229 and 240.
    if (!ParseNumberRanges(to, targets, error)) throw TUsageError{"--to: " + error};
    if (!what.empty() && trunks) throw TUsageError{"--what is for lines; --trunks copies every trunk setting"};
    // Without --what every part is copied (kCopyAll). --what is parsed only for lines, because
    // trunks always copy every setting.
    if (!what.empty() && !ParseCopyParts(what, parts, error)) throw TUsageError{error};
    // The copy's own all-or-nothing, the one the lines window uses; set then has nothing left.
    return EditFile(common, file, out, force, false, [&](TLoadedFile& loaded, std::vector<TAssignment>&) {
        // The copy writes into the loaded model itself and hands back no assignments, so
        // EditFile's assignment step receives an empty list and changes nothing.
        const TCopyOutcome copied =
            CopyIntoModel(*loaded.engine, *loaded.data, loaded.selection, trunks, from, targets, parts);
        // This usage error leaves EditFile by exception. TNamesBackup's destructor restores the
        // names files during unwinding, and main reports it with exit 2.
        if (!copied.error.empty()) throw TUsageError{copied.error + "; nothing written"};
        for (const std::string& e : copied.refusals) std::cerr << e << '\n';
        if (!copied.Stored()) Say("refused; nothing written");
        return copied.Stored();
    });
}

// Two lines or two trunks of a file exchanged as the cross-connection window does.
int RunSwap(const TCommon& common, const std::string& file, const std::string& out, const std::string& lines,
            const std::string& trunks, bool force) {
    // Exactly one of --lines and --trunks must be given; CLI11's excludes covers both given, and
    // this covers neither given.
    if (lines.empty() == trunks.empty()) throw TUsageError{"swap takes --lines or --trunks"};
    const bool lineMode = !lines.empty();
    const std::string& pair = lineMode ? lines : trunks;
    std::smatch m;
    // At most six digits each, so std::stoi cannot overflow. Spaces around numbers and comma are
    // allowed: " 203 , 207 " gives p = 203 and q = 207.
    if (!std::regex_match(pair, m, std::regex(R"(\s*(\d{1,6})\s*,\s*(\d{1,6})\s*)")))
        throw TUsageError{"--lines and --trunks take two numbers: 203,207"};
    const int p = std::stoi(m[1]), q = std::stoi(m[2]);
    if (!MayWrite(file, out, force)) return kFailed;

    // Whatever happens below, the names files stay as they are unless the edit is saved.
    TNamesBackup backup(common.WorkDir());
    if (!backup.Problem.empty()) {
        Say(backup.Problem + "; nothing written");
        return kFailed;
    }
    TConsoleUI ui;
    TLoadedFile loaded;
    if (!LoadFile(file, AllTables(), false, common, ui, loaded)) return kFailed;
    const TCrossMode mode = lineMode ? TCrossMode::Lines : TCrossMode::Trunks;
    // Both numbers are checked against the file before the names list is opened. TCheck evaluates
    // to true only when the check refused, and its Message says why.
    if (TCheck refused = CheckCrossConnect(*loaded.engine, *loaded.data, mode, p, q)) {
        Say(refused->Message + "; nothing written");
        return kFailed;
    }
    TNamesList names(common.WorkDir());
    if (names.WriteFailed()) {
        Say("the names files in " + names.BaseFolder() + " cannot be read or written; nothing written");
        return kFailed;
    }
    // The swap itself also moves the port names in the working folder. If the save then fails,
    // TNamesBackup's destructor puts them back.
    if (TCheck refused = CrossConnect(*loaded.engine, *loaded.data, names, mode, p, q)) {
        Say(refused->Message + "; nothing written");
        return kFailed;
    }
    return SaveEdited(common, loaded, out, force, ui, backup);
}

// The report's optional sheets by the tool's table names; tables without a sheet are refused.
report::TReportSelection ReportSelectionOf(const std::string& tables) {
    report::TReportSelection chosen{};
    const TSelection selection = SelectionOf(tables);
    for (const TCliTable& t : kCliTables) {
        if (!selection[t.index]) continue;
        // The report's sheets are indexed by their position in kSheetTables, so each chosen table
        // sets the flag at its own position.
        const auto it = std::find(report::kSheetTables.begin(), report::kSheetTables.end(), t.index);
        if (it != report::kSheetTables.end()) chosen[static_cast<std::size_t>(it - report::kSheetTables.begin())] = true;
        else if (!tables.empty()) throw TUsageError{std::string("the report has no sheet for table ") + t.name};
    }
    return chosen;
}

int RunReport(const TCommon& common, const std::string& file, const std::string& out,
              const report::TReportSelection& selection, bool force) {
    std::error_code ec;
    // Unlike a configuration file, an existing workbook is simply replaced with --force; no
    // ats.bak is kept.
    if (!force && fs::exists(out, ec)) {
        Say(out + " exists; --force replaces it");
        return kFailed;
    }
    TConsoleUI ui;
    TLoadedFile loaded;
    if (!LoadFile(file, AllTables(), false, common, ui, loaded)) return kFailed;
    // A table the file lacks is not the exchange's empty table: its sheets are left out.
    report::TTableGaps gaps;
    // The report distinguishes two kinds of gap: tables the engine marks as not read, and tables
    // the file does not hold. Both are left out of the sheets instead of showing empty tables.
    gaps.NotRead = loaded.engine->NotRead;
    for (int t = 0; t < kTableCount; ++t) gaps.NotInFile[static_cast<std::size_t>(t)] = !HoldsTable(loaded.files, t);
    const report::TReport content = report::BuildReport(*loaded.engine, *loaded.data, selection, gaps, PcNow());
    std::string error;
    if (!report::WriteWorkbook(content, out, error)) {
        Say(error);
        return kFailed;
    }
    // A note on stderr names the sheets that were left out. It follows a successful write only.
    if (const std::string note = report::LeftOutNote(gaps); !note.empty()) Say(note);
    return kOk;
}

// Empty pieces are kept, since an empty name stands for an empty slot: "LB71,,TT14" gives {"LB71",
// "", "TT14"}, a trailing comma adds one empty slot, and "" gives one empty entry.
std::vector<std::string> SplitBoards(const std::string& list) {
    std::vector<std::string> boards;
    std::string::size_type from = 0;
    for (;;) {
        const auto comma = list.find(',', from);
        boards.push_back(list.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return boards;
}

int RunNew(const TCommon& common, const TConstructorChoice& choice, const std::string& out, bool force) {
    const auto& offered = BoardsFor(choice.model);
    // Every name, including an empty one, must be among the boards offered for the model. The slot
    // count is checked after that.
    for (const std::string& board : choice.boards)
        if (std::find(offered.begin(), offered.end(), board) == offered.end())
            throw TUsageError{"no board \"" + board + "\" for " + choice.model};
    if (choice.secondUnit && choice.model != "KVT250") throw TUsageError{"--second-unit is for a KVT250 only"};
    // Fewer boards than slots are accepted; more are a usage error. Example: five names for a
    // model with four slots is refused.
    if (static_cast<int>(choice.boards.size()) > SlotCount(choice.model))
        throw TUsageError{choice.model + " has " + std::to_string(SlotCount(choice.model)) + " slots, --boards names " +
                          std::to_string(choice.boards.size())};
    // Refused only after the composition is valid, so a usage error is reported ahead of an
    // existing file.
    if (RefuseExisting(out, force)) return kFailed;

    TConsoleUI ui;
    TNoLine line;
    // Unlike dump, the constructor's engine runs in the working folder itself, with no line, so
    // the save keeps its ats.bak there.
    TMainClass engine(ui, TEngineOptions{common.WorkDir(), {}, &line});
    TDataStream data(common.WorkDir());
    if (!CreateConfiguration(engine, data, choice)) {
        Say("the constructor refused this composition");
        return kFailed;
    }
    // Every table is selected before the save, so the new file holds all of them and not only what
    // the constructor filled in.
    ApplySelection(AllTables(), data);
    return SaveTables(engine, data, out, force, ui) ? kOk : kFailed;
}

std::optional<TDateTime> ParseTime(const std::string& text) {
    static const std::regex kShape(R"((\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2}):(\d{2}))");
    std::smatch m;
    if (!std::regex_match(text, m, kShape)) return std::nullopt;
    // The six groups are exactly four, then two digits each, so none of the std::stoi calls can
    // fail or overflow.
    TDateTime t{std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5]), std::stoi(m[6])};
    // The exchange counts days from 1980 in 16 bits.
    if (t.year < 1980 || t.year > 2099 || t.month < 1 || t.month > 12 || t.hour > 23 || t.minute > 59 ||
        t.second > 59)
        return std::nullopt;
    // Between 1980 and 2099 every year divisible by four is a leap year, 2000 included, so year %
    // 4 suffices. Example: "2024-02-29 10:00:00" passes because 29 does not exceed February's days
    // plus one.
    const int leap = t.year % 4 == 0 && t.month == 2 ? 1 : 0;
    if (t.day < 1 || t.day > kMonthDays[static_cast<std::size_t>(t.month - 1)] + leap) return std::nullopt;
    return t;
}

int RunSetClock(const TCommon& common, const std::string& time) {
    TDateTime when = PcNow();
    if (!time.empty()) {
        // A given time is checked before the port is opened, so a malformed --time exits with 2
        // without touching the exchange.
        const auto t = ParseTime(time);
        if (!t) throw TUsageError{"--time takes \"YYYY-MM-DD HH:MM:SS\", not \"" + time + "\""};
        when = *t;
    }
    TConsoleUI ui;
    auto engine = ExchangeEngine(common, ui);
    if (!engine) return kFailed;
    // The time unit of this exchange decides how the time of day is sent.
    if (!IdentifyExchange(*engine, ui, false)) return kFailed;
    // The PC time is taken again after identification, so the clock is set with the time closest
    // to sending rather than the time the command started.
    if (time.empty()) when = PcNow();
    if (!SetClock(*engine, when)) {
        ui.Message(kNoLinkText, "Ошибка");
        return kFailed;
    }
    return kOk;
}

void AddCommon(CLI::App& sub, TCommon& common) {
    // The excludes on the next two lines run in both directions, so giving --device and --port
    // together is rejected whichever comes first.
    auto* device = sub.add_option("--device", common.device, "serial device path (a tty, a USB adapter, a pty)");
    auto* port = sub.add_option("--port", common.port, "port by its options-file name, COMn")->excludes(device);
    device->excludes(port);
    sub.add_option("--workdir", common.workdir, "working folder (dat, names files, options file)");
}

void AddWorkdir(CLI::App& sub, TCommon& common) {
    // Commands that work only on files get just the working folder, with no port options.
    sub.add_option("--workdir", common.workdir, "working folder (dat, names files, options file)");
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"stanset-cli: read, write, keep and compare the configuration of a Велетон exchange"};
    // Exactly one subcommand must be given. Because only one runs, variables such as file, fileB,
    // tables and force can be shared between several subcommands.
    app.require_subcommand(1, 1);
    app.footer(
        "Tables (--tables, comma-separated, default all): lines, trunks, groups, directions, allsys,\n"
        "intercoms, ggs, redirects, flash, commonbook, groupbooks, prognumbers, conferences, stakeys,\n"
        "timesettings, bwbooks.\n"
        "Without --device or --port the port of Stanset_M.cfg in the working folder is used;\n"
        "COMn is /dev/ttyUSB(n-1) when it exists, else /dev/ttyS(n-1).\n"
        "Exit codes: 0 success, 1 the operation failed, 2 usage error.");

    TCommon common;
    // The default version is shown in --version's help through capture_default_str, and must be
    // one of kConstructorVersions.
    std::string tables, file, fileB, time, model, version = "24.7", boards;
    bool force = false, secondUnit = false;
    TWriteFlags writeFlags;

    auto* info = app.add_subcommand("info", "link check, identification, billing buffer and status as JSON");
    AddCommon(*info, common);

    auto* read = app.add_subcommand("read", "read the exchange into a configuration file");
    AddCommon(*read, common);
    read->add_option("--out", file, "configuration file to write")->required();
    read->add_option("--tables", tables, "tables to read");
    read->add_flag("--force", force, "replace an existing file (the old one becomes ats.bak)");

    auto* write = app.add_subcommand("write", "write a configuration file into the exchange");
    AddCommon(*write, common);
    write->add_option("--in", file, "configuration file to write")->required();
    write->add_option("--tables", tables, "tables to write");
    write->add_flag("--force", writeFlags.force, "write even when the file is of another model");
    write->add_flag("--verify", writeFlags.verify, "read the written tables back and compare them");
    write->add_flag("--dry-run", writeFlags.dryRun,
                    "read the tables from the exchange, print what the write would change, send nothing");
    write->add_flag("--no-backup", writeFlags.noBackup,
                    "no backup in backups/ of the working folder, and no read for it");
    write->add_flag("--quiet", writeFlags.quiet, "do not print the changes as they are written");
    write->add_flag("--changed-only", writeFlags.changedOnly,
                    "send only the blocks that differ from what the exchange holds (read first)");
    write->footer(
        "Before it sends anything, a write reads the tables it is about to write and saves them as\n"
        "backups/<model>-<serial>/<YYYY-MM-DD_HH-MM-SS>.ats in the working folder; a backup that cannot be\n"
        "saved stops the write. Restoring one is write --in <backup>. With --dry-run the exit code is that\n"
        "of diff: 0 no change, 1 changes, 2 trouble.");

    std::string serial;
    bool json = false;
    auto* backupsCmd = app.add_subcommand("backups", "list the backups that writes made, newest first");
    AddWorkdir(*backupsCmd, common);
    backupsCmd->add_option("--serial", serial, "only the backups of the exchange with this serial number");
    backupsCmd->add_flag("--json", json, "as JSON");

    auto* dump = app.add_subcommand("dump", "print a configuration file as JSON");
    AddWorkdir(*dump, common);
    dump->add_option("FILE", file, "configuration file")->required();
    dump->add_option("--tables", tables, "tables to print");

    auto* diff = app.add_subcommand("diff", "the differences between two configuration files");
    AddWorkdir(*diff, common);
    diff->add_option("A", file, "first configuration file")->required();
    diff->add_option("B", fileB, "second configuration file")->required();
    diff->add_option("--tables", tables, "tables to compare");
    diff->footer("Exit code 0 when equal, 1 when they differ, 2 when a file cannot be read or compared\n"
                 "(or a usage error), as diff programs do.");

    std::string patch;
    std::vector<std::string> assignments;
    auto* set = app.add_subcommand("set", "change fields of a configuration file through the editors' rules");
    AddWorkdir(*set, common);
    set->add_option("FILE", file, "configuration file to edit")->required();
    set->add_option("--out", fileB, "configuration file to write")->required();
    set->add_option("--json", patch, "a JSON patch in the shape of dump's output");
    std::vector<std::string> csvFiles;
    // With allow_extra_args off, each --csv takes one path, and later words fall to the positional
    // ASSIGNMENT list. Several files need --csv repeated.
    set->add_option("--csv", csvFiles, "a table as export writes it (repeats); each cell that differs is set")
        ->allow_extra_args(false);
    set->add_flag("--force", force, "replace an existing file (the old one becomes ats.bak)");
    set->add_option("ASSIGNMENT", assignments, "TABLE.NUMBER.FIELD=VALUE or TABLE.FIELD=VALUE, applied after the patch");
    set->footer(
        "A record is named by the Number dump prints (a line's or trunk's directory number, a group 10-29),\n"
        "a field by dump's name (Trigger.DTMF_ON). Numbers and flags are numbers, lists JSON arrays\n"
        "(groups.12.CallString=[210,203,215]), texts literal unless given as a JSON string in double quotes.\n"
        "One text of a list of texts is named by its place from 1 (stakeys.10.KeyText.5=SL200). --csv takes a\n"
        "file as export writes it (columns and rows may be left out); every faulty cell is listed as\n"
        "FILE:ROW:COLUMN: message. Every change goes through the rule of the window that edits it. Exit 1:\n"
        "a value was refused, nothing written; exit 2: a field no window edits was changed, or a usage error.");

    int copyFrom = 0;
    std::string copyTo, copyWhat;
    bool copyTrunks = false;
    auto* copy = app.add_subcommand("copy", "give many lines (or trunks) one line's (or trunk's) settings");
    AddWorkdir(*copy, common);
    copy->add_option("FILE", file, "configuration file to edit")->required();
    copy->add_option("--out", fileB, "configuration file to write")->required();
    copy->add_option("--from", copyFrom, "the line (or trunk) whose settings are copied")->required();
    copy->add_option("--to", copyTo, "the targets: 206-229,240")->required();
    copy->add_option("--what", copyWhat, "triggers, closed-trunks, priority, ggs, intercoms (default all)");
    copy->add_flag("--trunks", copyTrunks, "copy a trunk's settings (all but its blocking partner) to trunks");
    copy->add_flag("--force", force, "replace an existing file (the old one becomes ats.bak)");
    copy->footer(
        "A line's number, name, direct call and program number are never copied. Each target goes through\n"
        "the rules of the line panel (or the trunk grid); a refused target is named and nothing is written\n"
        "(exit 1; a number that is no line or trunk of the file: exit 2).");

    auto* exportCmd = app.add_subcommand("export", "tables of a configuration file as CSV files for a spreadsheet");
    AddWorkdir(*exportCmd, common);
    exportCmd->add_option("FILE", file, "configuration file")->required();
    exportCmd->add_option("--tables", tables, "tables to export (default all but flash)");
    exportCmd->add_option("--out", fileB, "folder for TABLE.csv, or - for one table on standard output")->required();
    exportCmd->add_flag("--force", force, "replace CSV files that exist");
    exportCmd->footer(
        "UTF-8 with a byte-order mark, \";\" between cells, a decimal comma: a spreadsheet in a Russian locale\n"
        "opens it by double-click. Columns of numbers kept as text (phone numbers, entries) must be opened\n"
        "as text, or they lose their leading zeros. set --csv takes the files back.");

    std::string swapLines, swapTrunks;
    auto* swap = app.add_subcommand("swap", "exchange two lines or two trunks of a configuration file (cross-connection)");
    AddWorkdir(*swap, common);
    swap->add_option("FILE", file, "configuration file to edit")->required();
    swap->add_option("--out", fileB, "configuration file to write")->required();
    auto* swapL = swap->add_option("--lines", swapLines, "two lines: 203,207");
    auto* swapT = swap->add_option("--trunks", swapTrunks, "two trunks: 202,204")->excludes(swapL);
    swapL->excludes(swapT);
    swap->add_flag("--force", force, "replace an existing file (the old one becomes ats.bak)");
    swap->footer(
        "Names, settings and program numbers change places; call strings lose the moved lines, closed trunks\n"
        "and trunk blocking stay where they were. The port names of the working folder are exchanged too.\n"
        "Exit 1: a number is no line or trunk of the file, or a program number cannot move; nothing written.");

    auto* create = app.add_subcommand("new", "build a configuration file without an exchange (the constructor)");
    AddWorkdir(*create, common);
    create->add_option("--model", model, "KVT700, KVT250, RD32 or RD16")
        ->required()
        ->check(CLI::IsMember(kConstructorModels));
    create->add_option("--version", version, "firmware version")->capture_default_str()->check(CLI::IsMember(kConstructorVersions));
    create->add_option("--boards", boards, "board of every slot in order, empty for an empty slot: LB71,TT14,,LBQ619")
        ->required();
    create->add_flag("--second-unit", secondUnit, "the second unit of a KVT250");
    create->add_option("--out", file, "configuration file to write")->required();
    create->add_flag("--force", force, "replace an existing file (the old one becomes ats.bak)");

    auto* reportCmd = app.add_subcommand("report", "the configuration report as an .xlsx workbook");
    AddWorkdir(*reportCmd, common);
    reportCmd->add_option("FILE", file, "configuration file")->required();
    reportCmd->add_option("--out", fileB, "workbook to write")->required();
    reportCmd->add_option("--tables", tables,
                       "sheets to fill: lines, trunks, groups, directions, allsys, intercoms, ggs, redirects,\n"
                       "commonbook, groupbooks, conferences, timesettings, bwbooks (default all)");
    reportCmd->add_flag("--force", force, "replace an existing workbook");

    std::string whereKind;
    int whereNumber = 0;
    auto* where = app.add_subcommand("where", "every place a line, trunk or group is used, in diff's words");
    AddWorkdir(*where, common);
    where->add_option("FILE", file, "configuration file")->required();
    where->add_option("KIND", whereKind, "line, trunk or group (a system phone is a line)")
        ->required()
        ->check(CLI::IsMember({"line", "trunk", "group"}));
    where->add_option("N", whereNumber, "its number")->required()->check(CLI::Range(0, 99999));
    where->add_flag("--json", json, "as JSON");
    where->footer("Exit code 0 when it is used, 1 when not, 2 when the file cannot be read (or a usage error).");

    auto* setClock = app.add_subcommand("set-clock", "set the exchange clock to the PC clock or to a given time");
    AddCommon(*setClock, common);
    setClock->add_option("--time", time, "\"YYYY-MM-DD HH:MM:SS\" instead of the PC clock");

    // Called after every subcommand exists, as it must be, so each one with --workdir also gets
    // --user-workdir and the documentation options see the full tables.
    AddDocsAndUserWorkdir(app, common.workdir);
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        // --help, --version and the documentation options end the parse with CLI::Success.
        // app.exit prints their text and returns 0.
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        // Any other parse error is printed by app.exit, and the exit code is forced to 2 whatever
        // CLI11 would return.
        return kUsage;
    }

    try {
        // --tables was given at all. This is what decides whether a named table missing from a
        // file is an error or is dropped quietly.
        const bool explicitTables = !tables.empty();
        // A subcommand object converts to true only when it was used on the command line, and
        // exactly one was, so exactly one branch below runs.
        if (*info) return RunInfo(common);
        if (*read) return RunRead(common, file, SelectionOf(tables), force);
        if (*write) return RunWrite(common, file, SelectionOf(tables), explicitTables, writeFlags);
        if (*backupsCmd) return RunBackups(common, serial, json);
        if (*dump) return RunDump(common, file, SelectionOf(tables), explicitTables);
        if (*diff) return RunDiff(common, file, fileB, SelectionOf(tables), explicitTables);
        if (*set) return RunSet(common, file, fileB, patch, csvFiles, assignments, force);
        if (*copy) return RunCopy(common, file, fileB, copyFrom, copyTo, copyWhat, copyTrunks, force);
        if (*exportCmd) return RunExport(common, file, SelectionOf(tables), explicitTables, fileB, force);
        if (*swap) return RunSwap(common, file, fileB, swapLines, swapTrunks, force);
        if (*create) return RunNew(common, {model, version, SplitBoards(boards), secondUnit}, file, force);
        if (*setClock) return RunSetClock(common, time);
        if (*reportCmd) return RunReport(common, file, fileB, ReportSelectionOf(tables), force);
        if (*where) {
            TConsoleUI ui;
            TLoadedFile loaded;
            // A file where cannot read gets exit 2, as the where footer promises. Its 0/1 answer
            // comes from RunWhere.
            if (!LoadFile(file, AllTables(), false, common, ui, loaded)) return kDiffTrouble;
            return RunWhere(*loaded.engine, *loaded.data, loaded.selection, whereKind, whereNumber, json, std::cout, std::cerr);
        }
    } catch (const TUsageError& e) {
        Say(e.text);
        return kUsage;
    } catch (const std::exception& e) {
        // Whatever the core did not expect must still end with a message, not a crash.
        Say(std::string("unexpected failure: ") + e.what());
        // An unexpected exception gets the trouble code of the diff-like commands (diff, where,
        // write --dry-run), which is 2; every other command gets 1.
        return *diff || *where || (*write && writeFlags.dryRun) ? kDiffTrouble : kFailed;
    }
    // Only reached when no branch above matched a subcommand.
    return kUsage;
}
