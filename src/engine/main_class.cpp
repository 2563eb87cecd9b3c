/*
 * Opens the serial port at start-up, then reads and writes an exchange's tables through one link.
 * The port comes from a two-byte options file or a device override. ReadAll checks the link and
 * identifies the exchange. It then reads the header blocks (conference parameters, time defaults,
 * composition) and each selected table, in the order of kReadSteps, decoding each into the
 * TDataStream model. WriteAll identifies the exchange again and can first read the tables it is
 * about to send into a snapshot, then sends them in the order of kWriteSteps. Both record
 * Outcomes, Changed, NotSaved and NotRead per table index and end with at most one summary
 * message. Saved copies of the header blocks, identity and each table's image are put back when a
 * read does not complete.
 */
#include "engine/main_class.h"

#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "engine/exchange_snapshot.h"
#include "engine/status.h"
#include "engine/table_gate.h"
#include "engine/tables.h"

namespace stanset {

namespace fs = std::filesystem;

namespace {

// Both texts report a failed open. The first is used when the options file existed or a device was
// given; the second when the file has just been created with defaults.
constexpr const char* kOpenFailedExisting =
    "Исключение! Непонятная ошибка при открытии СОМ-порта. Проверьте номер СОМ-порта.";
constexpr const char* kOpenFailedCreated =
    "Исключение! Непонятная ошибка при открытии СОМ-порта.  Проверьте номер СОМ-порта. (1)";

// Falls back to "." when the current directory cannot be found, so the working directory is never
// empty.
std::string CurrentDir() {
    std::error_code ec;
    const fs::path p = fs::current_path(ec);
    return ec ? std::string(".") : p.string();
}

}  // namespace

// Port is declared before Link, so it is built before Link is bound to it; a supplied test line
// replaces it. Ready is set only here for such a line, because StartUp opens nothing unless the
// link runs over Port.
TMainClass::TMainClass(TUserInteraction& ui, TEngineOptions options)
    : Link(options.line ? *options.line : static_cast<TByteLine&>(Port)), device_(std::move(options.device)) {
    ResetState();
    // StartUp needs WorkDir set first: the dat directory and the options file are both under it.
    Identity.WorkDir = options.workDir.empty() ? CurrentDir() : options.workDir;
    StartUp(ui);
    if (options.line) Ready = true;
}

// A destructor must not throw, so a failed close is swallowed here; Shutdown is the place where it
// is reported.
TMainClass::~TMainClass() {
    // Whoever could be told has been told by Shutdown; here the port just goes.
    try {
        Port.Close();
    } catch (const ECommError&) {
    }
}

void TMainClass::Shutdown(TUserInteraction& ui) {
    try {
        Port.Close();
    } catch (const ECommError&) {
        ui.Message("Исключение! Непонятная ошибка при закрытии СОМ-порта.", "");
    }
}

// Only the counts are cleared, not the bytes: an image with a zero count holds no records.
void TMainClass::ResetState() {
    Identified = false;
    Reply.Length = 0;
    TimeDefaults.Counts[0] = 0;
    TimeSettings.Counts[0] = 0;
    AllSys.Counts[0] = 0;
    Billing.Counts[0] = 0;
    Composition.BoardList.Counts[0] = 0;
    for (auto& board : Composition.Boards) board.Count = 0;
    std::fill(Intercoms.Counts.begin(), Intercoms.Counts.end(), 0);
    std::fill(STAKeys.Counts.begin(), STAKeys.Counts.begin() + 100, 0);
}

void TMainClass::StartUp(TUserInteraction& ui) {
    const fs::path work(Identity.WorkDir);
    std::error_code ec;
    // A failure to create the directory is reported, but start-up goes on.
    fs::create_directories(work / "dat", ec);
    if (ec || !fs::is_directory(work / "dat", ec)) ui.Message("Ошибка создания директории DAT.", "Ошибка");

    // The options file holds the port number in its first byte; it is exactly two bytes.
    const fs::path cfg = work / "Stanset_M.cfg";
    // Null means no open is tried; otherwise it picks which message a failed open shows.
    const char* openFailure = nullptr;
    if (!fs::exists(cfg, ec)) {
        Identity.PortName = "COM1";
        std::ofstream out(cfg, std::ios::binary);
        out.put(0x01).put(0x01);
        out.close();
        // The stream's state after close() covers a failed put as well as a failed flush.
        if (!out) ui.Message("Не могу записать данные в файл конфигурации(002).", "Ошибка");
        openFailure = kOpenFailedCreated;
    } else {
        std::ifstream in(cfg, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // Any other size leaves PortName as bare "COM" and openFailure null, so no open is tried
        // unless a device override follows.
        if (bytes.size() == 2) {
            // The cast keeps bytes above 127 positive. A first byte of 3 gives "COM3", and 200
            // gives "COM200" rather than a negative number.
            Identity.PortName = "COM" + std::to_string(static_cast<unsigned char>(bytes[0]));
            openFailure = kOpenFailedExisting;
        } else {
            Identity.PortName = "COM";
            ui.Message("Ошибочный формат файла(размер!=2).", "Ошибка");
        }
    }
    // A device given on the command line is opened whatever the options file says.
    if (!device_.empty()) {
        Identity.PortName = device_;
        // The override opens even when the options file had the wrong size and left openFailure
        // null.
        if (!openFailure) openFailure = kOpenFailedExisting;
    }
    // With a supplied line the link does not use Port, so the port is left closed.
    if (openFailure && &Link.Line() == &Port) OpenPort(ui, openFailure);
}

// Ready becomes true only when open and purge both succeed. Purging drops bytes already waiting on
// the line before the first exchange.
void TMainClass::OpenPort(TUserInteraction& ui, const char* failureMessage) {
    try {
        Port.SetPortName(Identity.PortName);
        Port.Open(Identity.PortName);
        Port.PurgeInput();
        Ready = true;
    } catch (const ECommError& e) {
        // The system error code carried by the exception goes into the message along with the port
        // name.
        ui.Message(PortOpenFailure(failureMessage, Identity.PortName, e.SystemError), "");
    }
}

// Nothing is caught here, so any ECommError from closing or opening reaches the caller.
void TMainClass::ReopenPort() {
    Port.Close();
    Port.SetPortName(Identity.PortName);
    Port.Open(Identity.PortName);
}

// Puts back a previously held identity after a failed read. The link key is copied into Link so
// later exchanges use the restored identity's key. The status is decoded with a quiet interaction,
// so nothing is shown to the person.
void TMainClass::Restore(const SavedIdentity& saved, TDataStream& data) {
    Reply = saved.reply;
    Identity = saved.identity;
    Link.LinkKey = saved.identity.LinkKey;
    TQuietInteraction quiet;
    DecodeStatus(*this, data, false, false, quiet);
}

namespace {

// The link's per-operation state, set up for one read or write and left clean after it.
class TLinkSession {
public:
    // Dead and Stopped are cleared so flags left by the previous operation cannot end this one at
    // once. The destructor drops the Interrupted callback even on an early return or an exception,
    // so a lambda that captured ui by reference does not outlive the call.
    explicit TLinkSession(TLink& link) : link_(link) {
        link_.Dead = false;
        link_.Stopped = false;
    }
    ~TLinkSession() { link_.Interrupted = nullptr; }
    TLinkSession(const TLinkSession&) = delete;
    TLinkSession& operator=(const TLinkSession&) = delete;

private:
    TLink& link_;
};

}  // namespace

// Quick conferences fall through to null; TImageBackup depends on that to back up QuickConf
// instead.
TRawImage* TMainClass::ImageOf(int table) {
    switch (table) {
        case kTabLines: return &Lines;
        case kTabTrunks: return &Trunks;
        case kTabGroups: return &Groups;
        case kTabDirections: return &Directions;
        case kTabAllSys: return &AllSys;
        case kTabIntercoms: return &Intercoms;
        case kTabGGS: return &GGS;
        case kTabRedirects: return &Redirects;
        case kTabFlash: return &Flash;
        case kTabCommonBook: return &CommonBook;
        case kTabGroupBooks: return &GroupBooks;
        case kTabProgNumbers: return &ProgNumbers;
        case kTabSTAKeys: return &STAKeys;
        case kTabTimeSettings: return &TimeSettings;
        case kTabBWBooks: return &BWBooks;
        default: return nullptr;
    }
}

// The stream is held by shared_ptr for the whole call but used by reference. Per-table port
// failures are caught in ReadTables; this catch covers those in the link check, identification and
// header steps.
int TMainClass::ReadAll(TUserInteraction& ui, std::shared_ptr<TDataStream> data) {
    const TLinkSession session(Link);
    // A write's read is older than whatever this read brings, table for table.
    LastWriteRead.reset();
    try {
        return ReadAllSteps(ui, *data);
    } catch (const ECommError&) {
        // The port failed under the transfer (a device pulled out): no link.
        return kNoLink;
    }
}

int TMainClass::ReadAllSteps(TUserInteraction& ui, TDataStream& data) {
    // Tables the read never reaches keep NotRun.
    Outcomes.fill(TTableOutcome::NotRun);
    TByteLine& line = Link.Line();
    line.Pause(200);
    bool up = false;
    // Up to three link checks with a pause before each retry; only a result of exactly 1 counts as
    // a link.
    for (int check = 0; check < 3 && !up; ++check) {
        if (check > 0) line.Pause(300);
        up = Link.CheckLink() == 1;
    }
    if (!up) return kNoLink;

    // The identity is restored on failure only when one was held before; a first failed read
    // leaves the exchange unidentified.
    const bool hadIdentity = Identified;
    const SavedIdentity saved{Reply, Identity};
    // The header blocks are read in place; a read that stops must not leave the
    // configuration held before with them cleared.
    const auto confParams = ConfParams;
    const TRawImage timeDefaults = TimeDefaults;
    const TCompositionImage composition = Composition;
    const auto versionFlags = VersionFlags;
    // Ends the read with the exchange read before still described.
    auto abandon = [&](int result) {
        ConfParams = confParams;
        TimeDefaults = timeDefaults;
        Composition = composition;
        VersionFlags = versionFlags;
        if (hadIdentity) Restore(saved, data);
        return result;
    };

    TIdentReply reply;
    // Identify fills the local reply; Reply itself changes only after the reply decodes.
    if (Link.Identify(reply.Buffer, reply.Length) != 1) return abandon(kNoLink);
    ReadBillingBuffer(*this, ui);
    // Decoding into a copy keeps Identity untouched when the reply cannot be decoded.
    TStatusAndOptions identity = Identity;
    if (!DecodeIdentification(reply, identity, true)) {
        ui.Message("Ошибка чтения кода устройства", "");
        return abandon(kNoLink);
    }
    Reply = reply;
    Identity = identity;
    DecodeStatus(*this, data, true, true, ui);

    // Rebuilt from the new identity before the header read, because ReadHeaderBlocks and the step
    // conditions test these flags.
    VersionFlags = std::make_shared<TTableVerRWFlags>(MakeTableVerRWFlags(Identity.Model, Identity.Version));
    // A -2 (no time defaults on this firmware) also goes through abandon, so ReadAll returns -2
    // with the earlier configuration back in place.
    if (const int header = ReadHeaderBlocks(ui); header != 1) return abandon(header);
    DecodeTimeDefaults(*this, data);
    DecodeComposition(Identity.Model, Composition, data);
    BuildPortList(Identity.Model, data);

    // Set before the tables are read, so a failed table yields 0 rather than -1: the exchange is
    // identified even if a table was missed.
    Identified = true;
    // From here the person may stop the read; a table it did not finish is not read.
    Link.Interrupted = [&ui] { return ui.Interrupted(); };
    return ReadTables(ui, data) ? 1 : 0;
}

int TMainClass::ReadHeaderBlocks(TUserInteraction& ui) {
    // Conference parameters are read only for a model whose name contains "KVT" on a firmware with
    // quick conferences.
    const bool kvt = Identity.Model.find("KVT") != std::string::npos;
    if (VersionFlags->HasQuickConf && kvt) {
        ConfParams.fill(0);
        // One block as wide as ConfParams, so the copy below takes exactly that many bytes.
        TRawImage params(1, static_cast<int>(ConfParams.size()));
        const int r = Link.ReadTable(rows::ConfParams, params, 1);
        if (r == kTimeOut) {
            ui.Message("Не могу прочитать таблицу параметров конференций. Выход по time-out.", "Ошибка");
            return kNoLink;
        }
        // Negative results other than a time-out end the header read without a message of their
        // own.
        if (r < 0) return kNoLink;
        std::copy_n(params.Bytes.begin(), ConfParams.size(), ConfParams.begin());
    }

    // Returned after the conference parameters may already have been read; the caller puts them
    // back.
    if (!VersionFlags->HasTimeDefaults) return -2;

    const int defaults = ReadTimeDefaults(*this, ui);
    // Dead is checked before the time-out, so a lost line never produces the time-out message.
    if (Link.Dead) return kNoLink;
    if (defaults == kTimeOut) {
        ui.Message("Не могу прочитать таблицу умолчаний врем. установок. Выход по time-out.", "Ошибка");
        return kNoLink;
    }

    const int boards = ReadComposition();
    if (Link.Dead) return kNoLink;
    if (boards == kTimeOut) {
        ui.Message("Не могу прочитать таблицу состава АТС. Выход по time-out.", "Ошибка");
        return kNoLink;
    }
    // Without the boards the ports cannot be built; going on would describe the exchange
    // with the composition of the one read before.
    if (boards < 0) return kNoLink;
    return 1;
}

int TMainClass::ReadComposition() {
    // The board list comes first because its count sets how many boards are read.
    const int r = Link.ReadTable(rows::BoardList, Composition.BoardList, 1);
    if (r < 0) return r;
    // Cleared so boards beyond the new count do not keep records from an earlier exchange.
    Composition.Boards.fill(TBoardRecord{});
    for (int j = 0; j < Composition.BoardList.Counts[0]; ++j)
        if (const int r = Link.ReadBoard(j, Composition.Boards[j]); r < 0) return r == kNoLink ? kNoLink : kTimeOut;
    return 1;
}

namespace {

// One table's row for reading: its index, the TDataStream flag that selects it, the firmware
// condition, its reader and decoder, and its time-out message.
struct TReadStep {
    TTableIndex table;
    bool TDataStream::*selected;
    bool (*condition)(const TMainClass&);
    int (*read)(TMainClass&);
    void (*decode)(TMainClass&, TDataStream&);
    const char* timeoutMessage;
};

bool Always(const TMainClass&) { return true; }
// The same test as ReadHeaderBlocks uses, with a null check because DecodeHeld can run before any
// read has built VersionFlags.
bool QuickConfPresent(const TMainClass& e) {
    return e.VersionFlags && e.VersionFlags->HasQuickConf && e.Identity.Model.find("KVT") != std::string::npos;
}
bool BWBooksPresent(const TMainClass& e) { return e.VersionFlags && e.VersionFlags->HasBWBooks; }
// Flash has no model to decode; its image is only read and written.
void NoDecoder(TMainClass&, TDataStream&) {}

// clang-format off
const TReadStep kReadSteps[] = {
    {kTabAllSys,       &TDataStream::SelAllSys,       Always,           ReadSystemSettings,  DecodeSystemSettings,  "Не могу прочитать таблицу общесистемных установок. Выход по time-out"},
    {kTabTimeSettings, &TDataStream::SelTimeSettings, Always,           ReadTimeSettings,    DecodeTimeSettings,    "Не могу прочитать таблицу временных установок. Выход по time-out"},
    {kTabSTAKeys,      &TDataStream::SelSTAKeys,      Always,           ReadKeyTables,       DecodeKeyTables,       "Не могу прочитать таблицу клавиш СТА. Выход по time-out"},
    {kTabIntercoms,    &TDataStream::SelIntercoms,    Always,           ReadIntercoms,       DecodeIntercoms,       "Не могу прочитать таблицу домофонов. Выход по time-out"},
    {kTabGGS,          &TDataStream::SelGGS,          Always,           ReadLoudspeakers,    DecodeLoudspeakers,    "Не могу прочитать таблицу ГГС-ов. Выход по time-out"},
    {kTabLines,        &TDataStream::SelLines,        Always,           ReadSubscriberLines, DecodeSubscriberLines, "Не могу прочитать таблицы АЛ. Выход по time-out"},
    {kTabCommonBook,   &TDataStream::SelCommonBook,   Always,           ReadCommonBook,      DecodeCommonBook,      "Не могу прочитать глобальную таблицу внешних номеров. Выход по time-out"},
    {kTabFlash,        &TDataStream::SelFlash,        Always,           ReadFlash,           NoDecoder,             "Не могу прочитать таблицу flash. Выход по time-out"},
    {kTabProgNumbers,  &TDataStream::SelProgNumbers,  Always,           ReadProgramNumbers,  DecodeProgramNumbers,  "Не могу прочитать таблицу программных номеров. Выход по time-out"},
    {kTabRedirects,    &TDataStream::SelRedirects,    Always,           ReadRedirects,       DecodeRedirects,       "Не могу прочитать таблицу переадресаций. Выход по time-out"},
    {kTabQuickConf,    &TDataStream::SelQuickConf,    QuickConfPresent, ReadConferences,     DecodeConferences,     "Не могу прочитать таблицы быстрых конференций. Выход по time-out"},
    {kTabDirections,   &TDataStream::SelDirections,   Always,           ReadDirectionTables, DecodeDirectionTables, "Не могу прочитать таблицы наведения. Выход по time-out"},
    {kTabGroups,       &TDataStream::SelGroups,       Always,           ReadGroups,          DecodeGroups,          "Не могу прочитать таблицы групп. Выход по time-out"},
    {kTabTrunks,       &TDataStream::SelTrunks,       Always,           ReadTrunkLines,      DecodeTrunkLines,      "Не могу прочитать таблицы СЛ. Выход по time-out"},
    {kTabGroupBooks,   &TDataStream::SelGroupBooks,   Always,           ReadGroupBooks,      DecodeGroupBooks,      "Не могу прочитать групповые таблицы внешних номеров . Выход по time-out"},
    {kTabBWBooks,      &TDataStream::SelBWBooks,      BWBooksPresent,   ReadBWBook,          DecodeBWBook,          "Не могу прочитать таблицы черно-белых книжек. Выход по time-out"},
};
// clang-format on

// A table's image as it was before a read, put back when the read does not complete: a
// table is decoded only from what the exchange delivered whole.
struct TImageBackup {
    // A table with an image is copied whole. Quick conferences, which have no image, copy the
    // QuickConf slots instead.
    TImageBackup(TMainClass& e, int table) : engine(e), image(e.ImageOf(table)) {
        if (image) saved = *image;
        else conferences = e.QuickConf;
    }
    void Restore() {
        if (image) *image = *saved;
        else engine.QuickConf = conferences;
    }
    TMainClass& engine;
    TRawImage* image;
    std::optional<TRawImage> saved;
    std::array<TConferenceSlot, TQuickConfCommand::maxRecords> conferences{};
};

// The cause, then one line per non-empty list. With a done list and an empty not-done list, the
// text is the cause plus a single line of done tables.
std::string OperationSummary(const char* cause, const char* doneLabel, const std::array<bool, kTableCount>& done,
                             const char* notDoneLabel, const std::array<bool, kTableCount>& notDone) {
    std::string text = cause;
    if (const std::string list = TableList(done); !list.empty()) text += std::string("\n") + doneLabel + list + ".";
    if (const std::string list = TableList(notDone); !list.empty())
        text += std::string("\n") + notDoneLabel + list + ".";
    return text;
}

constexpr const char* kLineDead = "Нет связи с АТС: станция перестала отвечать.";

}  // namespace

bool TMainClass::ReadTables(TUserInteraction& ui, TDataStream& data) {
    constexpr int steps = static_cast<int>(std::size(kReadSteps));
    // Progress counts every row of kReadSteps, including those skipped as unselected or absent on
    // this firmware.
    ui.Progress(0, steps);
    // An exchange of several units has its tables read unit by unit elsewhere.
    if (Identity.UnitCount != 1) return true;
    // done and notRead feed the summary; decoded tells RestorePortMarks which mark tables are
    // already decoded.
    std::array<bool, kTableCount> done{}, notRead{}, decoded{};
    bool stopped = false, complete = true, untold = false;
    int position = 0;
    for (const TReadStep& step : kReadSteps) {
        // Unselected tables, and those this firmware lacks, keep NotRun, and their NotRead,
        // Changed and NotSaved flags are left as they were.
        if (data.*step.selected && step.condition(*this)) {
            decoded[step.table] = true;
            // Whatever comes of it, the table no longer holds unwritten edits of its own.
            Changed[step.table] = false;
            NotSaved[step.table] = false;
            // Tables reached after a stop keep this value and are never sent to the exchange;
            // their outcome stays NotRun.
            int r = kInterrupted;
            const bool attempted = !stopped;
            if (attempted) {
                TImageBackup backup(*this, step.table);
                try {
                    r = step.read(*this);
                } catch (const ECommError&) {
                    r = kNoLink;
                    Link.Dead = true;  // the port itself went (a device pulled out)
                }
                // Sticky: once the line is dead or the person stopped, no later table is
                // attempted.
                stopped = Link.Dead || Link.Stopped;
                // kNoBlocks keeps what the read left, since the exchange has none of the table.
                // Any other failure puts the earlier image back.
                if (r < 0 && r != kNoBlocks) backup.Restore();
                // A time-out after a stop gets no message of its own; the summary covers it.
                if (r == kTimeOut && !stopped) ui.Message(step.timeoutMessage, "Ошибка");
                // A refused preamble has no message of its own; the summary names the table.
                untold = untold || (r < 0 && r != kNoBlocks && r != kTimeOut && !stopped);
            }
            // For example, r == kNoBlocks gives Absent, which neither marks the table done nor
            // marks it not read.
            Outcomes[step.table] = !attempted      ? TTableOutcome::NotRun
                                   : r == kNoBlocks ? TTableOutcome::Absent
                                   : r < 0          ? TTableOutcome::Failed
                                                    : TTableOutcome::Done;
            // A successful read clears NotRead, so the table can again be edited, written and
            // saved.
            if (r >= 0) {
                NotRead[step.table] = false;
                done[step.table] = true;
            } else if (r != kNoBlocks) {
                NotRead[step.table] = true;
                notRead[step.table] = true;
                complete = false;
            }
            // What is held again, when not read: the ports were built anew for this read, and
            // what the table marks on them (program numbers, intercom ports) must be there.
            step.decode(*this, data);
        }
        ui.Progress(++position, steps);
    }
    // Re-applies the port marks of the intercoms, loudspeakers and program numbers that were not
    // decoded above, since BuildPortList rebuilt the ports for this read.
    RestorePortMarks(*this, data, decoded);
    // Time-outs alone were each reported already, so they do not trigger a summary; the call still
    // returns false for them.
    if (stopped || untold) {
        const char* cause = Link.Dead ? kLineDead : Link.Stopped ? "Чтение прервано." : "Не все таблицы прочитаны из АТС.";
        ui.Message(OperationSummary(cause, "Прочитаны: ", done, "Не прочитаны: ", notRead), "Ошибка");
    }
    return complete;
}

// Default options send the tables without reading them first.
int TMainClass::WriteAll(TUserInteraction& ui, std::shared_ptr<TDataStream> data) {
    return WriteAll(ui, std::move(data), TWriteOptions{});
}

int TMainClass::WriteAll(TUserInteraction& ui, std::shared_ptr<TDataStream> data, const TWriteOptions& options) {
    const TLinkSession session(Link);
    LastWriteRead.reset();
    try {
        return WriteTables(ui, *data, options);
    } catch (const ECommError&) {
        return kNoLink;
    }
}

void RestorePortMarks(TMainClass& e, TDataStream& d, const std::array<bool, kTableCount>& decoded) {
    for (const TReadStep& step : kReadSteps) {
        // Only these three tables mark the ports; they are decoded in read order.
        const bool marks = step.table == kTabIntercoms || step.table == kTabGGS || step.table == kTabProgNumbers;
        if (marks && !decoded[step.table]) step.decode(e, d);
    }
}

// The header is decoded first because BuildPortList needs the composition, and tables that mark
// ports need the ports built.
void DecodeTables(TMainClass& e, TDataStream& d, const std::array<bool, kTableCount>& tables) {
    DecodeTimeDefaults(e, d);
    DecodeComposition(e.Identity.Model, e.Composition, d);
    BuildPortList(e.Identity.Model, d);
    for (const TReadStep& step : kReadSteps)
        if (tables[step.table]) step.decode(e, d);
}

// The condition alone decides what is held here, so tables are decoded whether or not they are
// selected.
void DecodeHeld(TMainClass& e, TDataStream& d) {
    std::array<bool, kTableCount> held{};
    for (const TReadStep& step : kReadSteps) held[step.table] = step.condition(e);
    DecodeTables(e, d, held);
    RestorePortMarks(e, d, held);
}

namespace {

// NotReported: the result never triggers the step's message. ZeroIsNoLink: a result of 0 is a
// failure with a message. Negative: any negative result is one.
enum class TFailure { NotReported, ZeroIsNoLink, Negative };

struct TWriteStep {
    TTableIndex table;
    bool TDataStream::*selected;
    bool (*condition)(const TMainClass&);
    int (*write)(TMainClass&, TUserInteraction&);
    TFailure failure;
    const char* message;
    // For the outcome, whatever the message says: the result that means the exchange has
    // none of the table, and whether 0 means the link check failed.
    int absent;
    bool zeroIsNoLink;
};

// Used as the absent value for tables with no such result; Absent is chosen only when a write
// returns exactly this value.
constexpr int kNeverAbsent = 1 << 30;

// Adapts a writer that takes no ui to the row's signature; WriteKeyTables is the only writer in
// the table that takes ui itself.
template <int (*Write)(TMainClass&)>
int Plain(TMainClass& e, TUserInteraction&) {
    return Write(e);
}
bool HasQuickConf(const TMainClass& e) { return e.VersionFlags && e.VersionFlags->HasQuickConf; }

// clang-format off
const TWriteStep kWriteSteps[] = {
    {kTabQuickConf,    &TDataStream::SelQuickConf,    HasQuickConf,   Plain<WriteConferences>,     TFailure::NotReported,  nullptr, kNoBlocks, false},
    {kTabAllSys,       &TDataStream::SelAllSys,       Always,         Plain<WriteSystemSettings>,  TFailure::NotReported,  nullptr, kNeverAbsent, true},
    {kTabSTAKeys,      &TDataStream::SelSTAKeys,      Always,         WriteKeyTables,              TFailure::NotReported,  nullptr, kNeverAbsent, false},
    {kTabIntercoms,    &TDataStream::SelIntercoms,    Always,         Plain<WriteIntercoms>,       TFailure::NotReported,  nullptr, kNoLink, false},
    {kTabGGS,          &TDataStream::SelGGS,          Always,         Plain<WriteLoudspeakers>,    TFailure::NotReported,  nullptr, kNoLink, false},
    {kTabTimeSettings, &TDataStream::SelTimeSettings, Always,         Plain<WriteTimeSettings>,    TFailure::ZeroIsNoLink, "Не могу записать временные установки, нет связи с АТС.", kNeverAbsent, true},
    {kTabCommonBook,   &TDataStream::SelCommonBook,   Always,         Plain<WriteCommonBook>,      TFailure::Negative,     "Не могу записать общую записную книжку, нет связи с АТС.", kNeverAbsent, false},
    {kTabFlash,        &TDataStream::SelFlash,        Always,         Plain<WriteFlash>,           TFailure::Negative,     "Не могу записать таблицу flash-установок, нет связи с АТС.", kNoBlocks, false},
    {kTabProgNumbers,  &TDataStream::SelProgNumbers,  Always,         Plain<WriteProgramNumbers>,  TFailure::Negative,     "Не могу записать таблицу программных номеров, нет связи с АТС.", kNoBlocks, false},
    {kTabRedirects,    &TDataStream::SelRedirects,    Always,         Plain<WriteRedirects>,       TFailure::Negative,     "Не могу записать таблицу переадресаций, нет связи с АТС.", kNoBlocks, false},
    {kTabDirections,   &TDataStream::SelDirections,   Always,         Plain<WriteDirectionTables>, TFailure::Negative,     "Не могу записать таблицы наведения, нет связи с АТС.", kNeverAbsent, false},
    {kTabGroups,       &TDataStream::SelGroups,       Always,         Plain<WriteGroups>,          TFailure::Negative,     "Не могу записать групповые установки, нет связи с АТС.", kNeverAbsent, false},
    {kTabLines,        &TDataStream::SelLines,        Always,         Plain<WriteSubscriberLines>, TFailure::Negative,     "Не могу записать таблицу АЛ, нет связи с АТС.", kNeverAbsent, false},
    {kTabTrunks,       &TDataStream::SelTrunks,       Always,         Plain<WriteTrunkLines>,      TFailure::Negative,     "Не могу записать таблицу СЛ, нет связи с АТС.", kNeverAbsent, false},
    {kTabGroupBooks,   &TDataStream::SelGroupBooks,   Always,         Plain<WriteGroupBooks>,      TFailure::Negative,     "Не могу записать групповые зап. книжки, нет связи с АТС.", kNeverAbsent, false},
    {kTabBWBooks,      &TDataStream::SelBWBooks,      BWBooksPresent, Plain<WriteBWBook>,          TFailure::Negative,     "Не могу записать черно-белые зап. книжки, нет связи с АТС.", kNeverAbsent, false},
};
// clang-format on

}  // namespace

// For example, Lines selected on this firmware but with NotRead set is left out, since its image
// holds nothing the exchange is known to have.
std::array<bool, kTableCount> TMainClass::TablesToWrite(const TDataStream& data) const {
    // A table not read holds nothing the exchange should get.
    std::array<bool, kTableCount> sending{};
    for (const TWriteStep& step : kWriteSteps)
        sending[step.table] = data.*step.selected && step.condition(*this) && !NotRead[step.table];
    return sending;
}

bool TMainClass::ReadBeforeWrite(const std::array<bool, kTableCount>& sending, TExchangeSnapshot& read,
                                 std::array<bool, kTableCount>& unread) {
    // Read in place, and what is to be written put back after each table.
    const auto confParams = ConfParams;
    const TRawImage timeDefaults = TimeDefaults;
    const TCompositionImage composition = Composition;
    TQuietInteraction quiet;
    // Read quietly, with no messages. A header read that does not give 1, including -2, marks
    // every table to be sent as unread.
    bool complete = ReadHeaderBlocks(quiet) == 1;
    read.Reply = Reply;
    read.Identity = Identity;
    read.TimeDefaults = TimeDefaults;
    read.Composition = Composition;
    read.ConfParams = ConfParams;
    // One timestamp is shared by all the tables taken in this read.
    const std::time_t now = std::time(nullptr);
    for (const TReadStep& step : kReadSteps) {
        // The read step's condition is tested as well as the write step's; a table failing it is
        // neither read nor marked unread.
        if (!sending[step.table] || !step.condition(*this)) continue;
        if (!complete) {
            unread[step.table] = true;
            continue;
        }
        // The read fills the same image that is about to be sent, so that image is put back after
        // each table, whatever the result.
        TImageBackup toWrite(*this, step.table);
        int r = kNoLink;
        try {
            r = step.read(*this);
        } catch (const ECommError&) {
            Link.Dead = true;
        }
        if (r >= 0) {
            // kNoBlocks is neither captured nor counted as unread.
            read.Tables[step.table] = TakeTable(*this, step.table, now);
        } else if (r != kNoBlocks) {
            unread[step.table] = true;
            complete = false;
        }
        toWrite.Restore();
    }
    // Header images are put back too; the snapshot keeps what the exchange reported.
    ConfParams = confParams;
    TimeDefaults = timeDefaults;
    Composition = composition;
    return complete;
}

int TMainClass::WriteTables(TUserInteraction& ui, TDataStream& data, const TWriteOptions& options) {
    Outcomes.fill(TTableOutcome::NotRun);
    // The link accumulates its counters while writing; they are copied to the engine's counters at
    // the end.
    BlocksSent = BlocksKept = Link.BlocksSent = Link.BlocksKept = 0;
    // Built from the identity held when the write starts, before the identification below.
    VersionFlags = std::make_shared<TTableVerRWFlags>(MakeTableVerRWFlags(Identity.Model, Identity.Version));
    constexpr int steps = static_cast<int>(std::size(kWriteSteps));
    ui.Progress(0, steps);
    // Only a negative check stops the write here, and there is no retry, unlike the read.
    if (Link.CheckLink() < 0) return kNoLink;

    // A fresh key; an unreadable reply keeps the identity the images were made for.
    TIdentReply reply;
    // A failed or undecodable identification does not stop the write; the held identity is kept.
    if (Link.Identify(reply.Buffer, reply.Length) == 1) {
        TStatusAndOptions identity = Identity;
        if (DecodeIdentification(reply, identity, true)) {
            Reply = reply;
            Identity = identity;
        }
    }
    // Computed after any new identity, so the selection reflects it.
    const std::array<bool, kTableCount> sending = TablesToWrite(data);

    // changedOnly and dryRun both imply the read first.
    if (options.readFirst || options.changedOnly || options.dryRun) {
        auto read = std::make_shared<TExchangeSnapshot>();
        std::array<bool, kTableCount> unread{};
        // The link may be interrupted only during this read; the write loop below polls
        // ui.Interrupted itself.
        Link.Interrupted = [&ui] { return ui.Interrupted(); };
        const bool complete = ReadBeforeWrite(sending, *read, unread);
        Link.Interrupted = nullptr;
        if (!complete) {
            std::string text = Link.Dead      ? kLineDead
                               : Link.Stopped ? "Запись прервана."
                                              : "Не удалось прочитать из АТС таблицы, которые должны быть записаны.";
            if (const std::string list = TableList(unread); !list.empty()) text += "\nНе прочитаны: " + list + ".";
            ui.Message(text + "\nВ АТС ничего не записано.", "Ошибка");
            // Nothing has been sent, and every Changed flag stays set.
            return 0;
        }
        // Set only after a complete read, so changedOnly never compares against a partial
        // snapshot.
        LastWriteRead = read;
        // The caller's check may veto the write with a reason, which is shown to the person.
        if (std::string reason; options.keep && !options.keep(*read, reason)) {
            ui.Message(reason + "\nВ АТС ничего не записано.", "Ошибка");
            return 0;
        }
        // A dry run reports success with nothing sent; every outcome stays NotRun.
        if (options.dryRun) return 1;
    }

    std::array<bool, kTableCount> written{}, notWritten{};
    bool stopped = false, untold = false;
    // Progress starts at 1 and is raised before each step but the first. With 16 steps it ends at
    // 16 of 16.
    int position = 1;
    ui.Progress(position, steps);
    for (int i = 0; i < steps; ++i) {
        const TWriteStep& step = kWriteSteps[i];
        // A table not read holds nothing the exchange should get.
        if (sending[step.table]) {
            // Between tables, never inside one: a table is sent whole or not at all.
            if (!stopped && ui.Interrupted()) {
                // Marks the link stopped so the summary names an interruption; every table left is
                // listed as not written.
                Link.Stopped = true;
                stopped = true;
            }
            if (stopped) {
                notWritten[step.table] = true;
            } else {
                int r = kNoLink;
                // The exchange's own image of this table from the preceding read, when only
                // changed blocks are to go.
                const TTableImage* held =
                    options.changedOnly && LastWriteRead ? LastWriteRead->Of(step.table) : nullptr;
                // A table whose counts differ from the exchange's goes whole.
                const TRawImage* sent = ImageOf(step.table);
                // Held only when the record counts match. If the counts differ, Held stays null
                // and the table is sent whole. It is cleared after each table so the next one is
                // not compared against this one's image.
                Link.Held = held && held->image && sent && held->image->Counts == sent->Counts ? &*held->image
                                                                                              : nullptr;
                try {
                    r = step.write(*this, ui);
                } catch (const ECommError&) {
                    Link.Dead = true;  // the port itself went (a device pulled out)
                }
                Link.Held = nullptr;
                // Only the step's own failure kind triggers its message.
                const bool failed = (step.failure == TFailure::ZeroIsNoLink && r == 0) ||
                                    (step.failure == TFailure::Negative && r < 0);
                // Only a dead line stops later tables here; the person's interruption was handled
                // above.
                stopped = Link.Dead;
                // On a dead line the summary below says it once for every table left.
                if (failed && !stopped) ui.Message(step.message, "Ошибка");
                // Catches failures the step does not report. For AllSys, a result of 0 is lost
                // with no message, so untold asks for the summary.
                const bool lost = stopped || failed || r < 0 || (step.zeroIsNoLink && r == 0);
                // Absent is tested before lost. Intercoms returning kNoLink on a live line is
                // Absent, not Failed.
                Outcomes[step.table] = r == step.absent && !stopped ? TTableOutcome::Absent
                                       : lost                       ? TTableOutcome::Failed
                                                                    : TTableOutcome::Done;
                // A failed table keeps Changed set, so the next write sends it again.
                if (Outcomes[step.table] == TTableOutcome::Failed) {
                    notWritten[step.table] = true;
                    untold = untold || !failed;
                } else {
                    // Written, or the exchange has none of it: nothing is left to send.
                    Changed[step.table] = false;
                    if (Outcomes[step.table] == TTableOutcome::Done) written[step.table] = true;
                }
            }
        }
        if (i + 1 < steps) ui.Progress(++position, steps);
    }
    BlocksSent = Link.BlocksSent;
    BlocksKept = Link.BlocksKept;
    if (stopped || untold) {
        const char* cause = Link.Dead ? kLineDead : Link.Stopped ? "Запись прервана." : "Не все таблицы записаны в АТС.";
        ui.Message(OperationSummary(cause, "Записаны: ", written, "Не записаны (остались отмеченными для записи): ",
                                    notWritten),
                   "Ошибка");
    }
    // 1 only when no selected table failed or was skipped after a stop.
    return TableList(notWritten).empty() ? 1 : 0;
}

}  // namespace stanset
