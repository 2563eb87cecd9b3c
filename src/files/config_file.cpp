/*
 * Reads and writes configuration files and moves their tables between a file and the engine. A
 * file starts with a header of identification, time defaults, composition and conference
 * parameters, each behind its length and zero-padded to kHeaderSize. Sections follow, each a
 * 16-bit length, a type byte and the payload. kSections ties each type to its selection flag,
 * table index, image in TFileList and copy and decode functions, and its order is the order of
 * writing, copying and decoding. Saves fill the images from the engine and write them; a load
 * reads and checks the whole file, copies into the engine with a snapshot to roll back to, then
 * decodes.
 */
#include "files/config_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "engine/main_class.h"
#include "engine/status.h"
#include "engine/tables.h"
#include "link/bytes.h"
#include "link/identification.h"

namespace stanset {

namespace fs = std::filesystem;

namespace {

constexpr const char* kMalformed = "Файл конфигурации повреждён или имеет неверный формат.";
// A configuration file holds at most 16 sections of 64 KiB; anything far larger is not one.
constexpr std::uintmax_t kMaxFileSize = 16u << 20;

// One table's place in a file. Because the flag and the image are reached through member pointers,
// a single loop over kSections treats every table alike. fromFile returns false for an unusable
// payload, and decode is null for flash.
struct TSectionDef {
    std::uint8_t type;
    bool TDataStream::*selected;
    TTableIndex table;
    TFileImage TFileList::*image;
    void (*toFile)(const TMainClass&, TFileImage&);
    bool (*fromFile)(TMainClass&, const TFileImage&);
    void (*decode)(TMainClass&, TDataStream&);
    const char* caption;  // of the table's selection box
};

// In the order of the types in a file, which is also the order of the copies and decoders.
// clang-format off
const TSectionDef kSections[] = {
    { 1, &TDataStream::SelSTAKeys,      kTabSTAKeys,      &TFileList::STAKeys,      keytables::CopyToFileImage,    keytables::CopyFromFileImage,    DecodeKeyTables, "Таблицы кнопок СТА"},
    { 2, &TDataStream::SelAllSys,       kTabAllSys,       &TFileList::AllSys,       allsys::CopyToFileImage,       allsys::CopyFromFileImage,       DecodeSystemSettings, "Общесистемные установки"},
    { 4, &TDataStream::SelTimeSettings, kTabTimeSettings, &TFileList::TimeSettings, timesettings::CopyToFileImage, timesettings::CopyFromFileImage, DecodeTimeSettings, "Временные установки"},
    { 6, &TDataStream::SelIntercoms,    kTabIntercoms,    &TFileList::Intercoms,    intercoms::CopyToFileImage,    intercoms::CopyFromFileImage,    DecodeIntercoms, "Таблицы домофонов"},
    { 7, &TDataStream::SelGGS,          kTabGGS,          &TFileList::GGS,          ggs::CopyToFileImage,          ggs::CopyFromFileImage,          DecodeLoudspeakers, "Таблицы ГГС"},
    { 8, &TDataStream::SelCommonBook,   kTabCommonBook,   &TFileList::CommonBook,   commonbook::CopyToFileImage,   commonbook::CopyFromFileImage,   DecodeCommonBook, "Общая записная книжка"},
    { 9, &TDataStream::SelFlash,        kTabFlash,        &TFileList::Flash,        flash::CopyToFileImage,        flash::CopyFromFileImage,        nullptr, "Flash установки"},
    {10, &TDataStream::SelProgNumbers,  kTabProgNumbers,  &TFileList::ProgNumbers,  prognumbers::CopyToFileImage,  prognumbers::CopyFromFileImage,  DecodeProgramNumbers, "Программные номера"},
    {12, &TDataStream::SelRedirects,    kTabRedirects,    &TFileList::Redirects,    redirects::CopyToFileImage,    redirects::CopyFromFileImage,    DecodeRedirects, "Таблица переадресаций"},
    {13, &TDataStream::SelQuickConf,    kTabQuickConf,    &TFileList::QuickConf,    conferences::CopyToFileImage,  conferences::CopyFromFileImage,  DecodeConferences, "Быстрый сбор конференции"},
    {14, &TDataStream::SelDirections,   kTabDirections,   &TFileList::Directions,   directions::CopyToFileImage,   directions::CopyFromFileImage,   DecodeDirectionTables, "Таблицы наведения"},
    {15, &TDataStream::SelGroups,       kTabGroups,       &TFileList::Groups,       groups::CopyToFileImage,       groups::CopyFromFileImage,       DecodeGroups, "Установки групп"},
    {16, &TDataStream::SelLines,        kTabLines,        &TFileList::Lines,        lines::CopyToFileImage,        lines::CopyFromFileImage,        DecodeSubscriberLines, "Установки АЛ"},
    {17, &TDataStream::SelTrunks,       kTabTrunks,       &TFileList::Trunks,       trunks::CopyToFileImage,       trunks::CopyFromFileImage,       DecodeTrunkLines, "Установка СЛ"},
    {18, &TDataStream::SelGroupBooks,   kTabGroupBooks,   &TFileList::GroupBooks,   groupbooks::CopyToFileImage,   groupbooks::CopyFromFileImage,   DecodeGroupBooks, "Групповые записные книжки"},
    {19, &TDataStream::SelBWBooks,      kTabBWBooks,      &TFileList::BWBooks,      bwbooks::CopyToFileImage,      bwbooks::CopyFromFileImage,      DecodeBWBook, "Черно-белая книжка"},
};
// clang-format on

bool AnySelected(const TDataStream& d) {
    // True when at least one table's selection flag is set; saves and loads stop early otherwise.
    return std::any_of(std::begin(kSections), std::end(kSections), [&](const TSectionDef& s) { return d.*s.selected; });
}

// Everything a load may change in the engine, to put back when a table of the file turns
// out unusable half way.
struct TEngineSnapshot {
    // Copies by value everything LoadConfiguration changes before a fromFile call can fail.
    explicit TEngineSnapshot(const TMainClass& e)
        : identity(e.Identity), reply(e.Reply), timeDefaults(e.TimeDefaults), composition(e.Composition),
          confParams(e.ConfParams), quickConf(e.QuickConf) {
        for (auto image : kImages) images.push_back(e.*image);
    }
    void Restore(TMainClass& e) const {
        e.Identity = identity;
        e.Reply = reply;
        e.TimeDefaults = timeDefaults;
        e.Composition = composition;
        e.ConfParams = confParams;
        e.QuickConf = quickConf;
        // images was filled in kImages order, so entry i goes back to kImages[i].
        for (std::size_t i = 0; i < std::size(kImages); ++i) e.*kImages[i] = images[i];
    }

    // Fifteen raw images; the quick-conference table is kept in QuickConf slots and copied as its
    // own field.
    static constexpr TRawImage TMainClass::*kImages[] = {
        &TMainClass::TimeSettings, &TMainClass::AllSys,     &TMainClass::Intercoms,   &TMainClass::GGS,
        &TMainClass::CommonBook,   &TMainClass::GroupBooks, &TMainClass::Redirects,   &TMainClass::Lines,
        &TMainClass::ProgNumbers,  &TMainClass::Flash,      &TMainClass::Directions,  &TMainClass::STAKeys,
        &TMainClass::Groups,       &TMainClass::Trunks,     &TMainClass::BWBooks,
    };
    TStatusAndOptions identity;
    TIdentReply reply;
    TRawImage timeDefaults;
    TCompositionImage composition;
    std::array<std::uint8_t, 5> confParams;
    std::array<TConferenceSlot, TQuickConfCommand::maxRecords> quickConf;
    std::vector<TRawImage> images;
};

}  // namespace

// AddSection keeps at most one section per type, so 64 is room beyond the sixteen known types.
TFileList::TFileList() { Sections.reserve(64); }

// An existing file is never opened here. The method asks and returns wsOverwrite or wsDeclined
// with no file open, and the caller must move the old file away and call again. O_EXCL makes a
// file that appears between the check and the open fail as wsCannotCreate, with errno set by open.
TWriteState TFileList::OpenForWriting(TUserInteraction& ui) {
    CloseFile();
    std::error_code ec;
    if (fs::exists(FileName, ec)) {
        WriteState = ui.Ask("Файл уже существует, перезаписать его?", "Предупреждение") ? wsOverwrite : wsDeclined;
        return WriteState;
    }
    fd_ = ::open(FileName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    WriteState = fd_ >= 0 ? wsReady : wsCannotCreate;
    return WriteState;
}

void TFileList::CloseFile() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// False when no file is open.
bool TFileList::SyncFile() { return fd_ >= 0 && ::fsync(fd_) == 0; }

// Repeats after short writes and after interruption by a signal. A write of zero bytes counts as
// failure, so the loop cannot spin without progress.
bool TFileList::WriteAll(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t r = ::write(fd_, p, size);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        size -= static_cast<std::size_t>(r);
    }
    return true;
}

// Removes any earlier section of the same type, so each type appears once and the latest payload
// sits at the end.
void TFileList::AddSection(std::uint8_t type, std::span<const std::uint8_t> payload) {
    std::erase_if(Sections, [type](const TFileSection& s) { return s.Type == type; });
    Sections.push_back({type, {payload.begin(), payload.end()}});
}

// Rebuilds Sections from the selected images in kSections order and then writes the header blocks,
// the padding and the sections. It returns false if any write failed, after showing a message for
// a failed header block.
bool TFileList::SaveFile(const TDataStream& selection, TUserInteraction& ui) {
    Sections.clear();
    for (const TSectionDef& s : kSections)
        if (selection.*s.selected) AddSection(s.type, (this->*s.image).Payload());

    bool ok = true;
    // Shows its message and clears ok on failure. It returns whether the block was written, so a
    // payload is skipped after its length fails.
    auto header = [&](const void* data, std::size_t size, const char* message) {
        if (WriteAll(data, size)) return true;
        ui.Message(message, "Ошибка");
        ok = false;
        return false;
    };
    // Splits a 16-bit value with SplitWord, the split that ReadFile reverses with MakeWord.
    auto word = [](std::uint16_t w) {
        std::array<std::uint8_t, 2> b{};
        SplitWord(w, b[0], b[1]);
        return b;
    };
    if (WriteState == wsReady) {
        // One length byte comes before the identification, and ReadFile rejects any other value
        // there.
        const std::uint8_t identLength = kIdentLength;
        if (header(&identLength, 1, "Ошибка записи в файл (длина статуса)."))
            header(IdentImage.data(), kIdentLength, "Ошибка записи в файл (статус).");
        const auto t = word(TimeDefaultsLength);
        header(t.data(), 2, "Ошибка записи в файл (табл. умолч. врем. длина).");
        header(TimeDefaultsImage.data(), TimeDefaultsLength, "Ошибка записи в файл (табл. умолч. врем. массив).");
        const auto c = word(CompositionLength);
        if (header(c.data(), 2, "Ошибка записи в файл (состав АТС)."))
            header(CompositionImage.data(), CompositionLength, "Ошибка записи в файл (состав АТС).");
        // The conference block's length is always ConfParams.size(), which ReadFile requires
        // exactly.
        const auto five = word(5);
        if (header(five.data(), 2, "Ошибка записи в файл (параметры конференции)."))
            header(ConfParams.data(), ConfParams.size(), "Ошибка записи в файл (параметры конференции).");
    }
    // The current offset shows how much header was written. Zeros fill it up to kHeaderSize, where
    // ReadFile starts looking for sections.
    const off_t used = ::lseek(fd_, 0, SEEK_CUR);
    if (used >= 0 && used < kHeaderSize) {
        const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(kHeaderSize - used), 0);
        ok = WriteAll(zeros.data(), zeros.size()) && ok;
    }
    for (const TFileSection& s : Sections) {
        // A 10-byte payload of type 8 takes 13 bytes: two length bytes, the type, then the
        // payload.
        const auto l = word(static_cast<std::uint16_t>(s.Payload.size()));
        const std::uint8_t head[3] = {l[0], l[1], s.Type};
        // The writes are evaluated before ok, so later sections are still written after one fails,
        // while the result keeps the failure.
        ok = WriteAll(head, 3) && WriteAll(s.Payload.data(), s.Payload.size()) && ok;
    }
    return ok;
}

// reason gets a fixed English key. LoadConfiguration treats "cannot open" apart and every other
// key as a malformed file.
bool TFileList::ReadFile(const std::string& path, std::string& reason) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    // The size is checked before the whole file is read into memory.
    if (ec || size > kMaxFileSize) {
        reason = ec ? "cannot open" : "too large";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reason = "cannot open";
        return false;
    }
    const std::vector<std::uint8_t> f{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto word = [&f](std::size_t at) { return MakeWord(f[at], f[at + 1]); };

    // The header: four blocks in a row, each behind its length.
    if (f.size() < 1 + kIdentLength + 2 || f[0] != kIdentLength) {
        reason = "no identification";
        return false;
    }
    // Zeroed first so no byte of an earlier file stays behind the copied identification.
    std::fill(IdentImage.begin(), IdentImage.end(), 0);
    std::copy_n(f.begin() + 1, kIdentLength, IdentImage.begin());
    IdentLength = kIdentLength;
    std::size_t at = 1 + kIdentLength;
    const std::size_t t = word(at);
    at += 2;
    // The block must fit its image and leave room for the next block's length word.
    if (t > TimeDefaultsImage.size() || at + t + 2 > f.size()) {
        reason = "time-settings defaults";
        return false;
    }
    std::copy_n(f.begin() + static_cast<long>(at), t, TimeDefaultsImage.begin());
    TimeDefaultsLength = static_cast<std::uint16_t>(t);
    at += t;
    const std::size_t c = word(at);
    at += 2;
    // The same rule for the composition: it must fit its image and be followed by a length word.
    if (c > CompositionImage.size() || at + c + 2 > f.size()) {
        reason = "composition";
        return false;
    }
    std::copy_n(f.begin() + static_cast<long>(at), c, CompositionImage.begin());
    CompositionLength = static_cast<std::uint16_t>(c);
    at += c;
    // The conference block must carry exactly ConfParams.size() bytes and end inside the file and
    // inside the header.
    if (word(at) != ConfParams.size() || at + 2 + ConfParams.size() > f.size() ||
        at + 2 + ConfParams.size() > kHeaderSize) {
        reason = "conference parameters";
        return false;
    }
    std::copy_n(f.begin() + static_cast<long>(at) + 2, ConfParams.size(), ConfParams.begin());

    // The sections; the last of a type wins, types no table uses are stepped over.
    Sections.clear();
    // Sections start at kHeaderSize however early the header blocks ended; the gap is padding.
    for (at = kHeaderSize; at < f.size();) {
        // Each section needs three bytes for its length and type, so one or two stray bytes at the
        // end fail the read.
        if (at + 3 > f.size()) {
            reason = "section header cut short";
            return false;
        }
        const std::size_t l = word(at);
        const std::uint8_t type = f[at + 2];
        if (at + 3 + l > f.size()) {
            reason = "section cut short";
            return false;
        }
        const bool known = std::any_of(std::begin(kSections), std::end(kSections),
                                       [type](const TSectionDef& s) { return s.type == type; });
        // An unknown type is passed over, but at still advances past its payload. For a known
        // type, a later section replaces an earlier one through AddSection.
        if (known) AddSection(type, std::span<const std::uint8_t>(f.data() + at + 3, l));
        at += 3 + l;
    }
    return true;
}

// Fills Status from fixed byte positions of the identification; it fails only when the device code
// maps to no model. UnitCount adds bits 1 and 2 of byte 4 to one, so both set gives 3. The version
// with byte 7 as 1 and byte 6 as 0x23 reads "12,3". A zero in the time-unit or direction-count
// byte falls back to a fixed value.
bool TFileList::DecodeFileStatus() {
    const auto& b = IdentImage;
    const std::string model = ModelForDeviceCode(b[5]);
    if (model.empty()) return false;
    TRWFileStatus s;
    s.Model = model;
    s.UnitCount = 1 + TestBit(b[4], 1) + TestBit(b[4], 2);
    s.Version = std::to_string(b[7]) + std::to_string(b[6] >> 4) + "," + std::to_string(b[6] & 0x0F);
    s.TrunkCount = b[8];
    s.LineCount = b[9];
    s.TimeUnit = b[13] ? b[13] : 6;
    // The serial is two bytes joined with MakeWord and shown as decimal text.
    s.Serial = std::to_string(MakeWord(b[14], b[15]));
    s.IntercomBlocks = b[16];
    s.DirectionCount = b[17] ? b[17] : 48;
    s.GGSBlocks = b[18];
    s.STACount = b[19];
    for (int bit = 0; bit < 3; ++bit) s.UnitFlags[bit] = TestBit(b[4], bit);
    Status = s;
    return true;
}

// Searches from the end, so the last section of the type wins, and returns what Assign returns. A
// missing section empties the image and still succeeds; HoldsTable decides later whether the table
// is used.
bool TFileList::TakeSection(std::uint8_t type, TFileImage& image) const {
    for (auto it = Sections.rbegin(); it != Sections.rend(); ++it)
        if (it->Type == type) return image.Assign(it->Payload);
    std::fill(image.Bytes.begin(), image.Bytes.end(), 0);
    image.Length = 0;
    return true;
}

// Stops at the first selected section whose payload Assign refuses.
bool TFileList::LoadSections(const TDataStream& selection) {
    for (const TSectionDef& s : kSections)
        if (selection.*s.selected && !TakeSection(s.type, this->*s.image)) return false;
    return true;
}

// Looks up the table's section type and reports whether a section of that type was read; a table
// missing from kSections gives false.
bool HoldsTable(const TFileList& files, int table) {
    for (const TSectionDef& s : kSections)
        if (s.table == table)
            return std::any_of(files.Sections.begin(), files.Sections.end(),
                               [&](const TFileSection& f) { return f.Type == s.type; });
    return false;
}

// Checks every length before copying anything, so a failure leaves files unchanged. The time
// defaults and board list must each fit their image, and both plus 32 bytes must fit in
// kHeaderSize.
bool CopyHeaderFromEngine(const TMainClass& e, TFileList& files) {
    const std::size_t t = e.TimeDefaults.Counts[0];
    const std::size_t c = e.Composition.BoardList.Counts[0];
    if (t > files.TimeDefaultsImage.size() || c > files.CompositionImage.size() ||
        32 + t + c > TFileList::kHeaderSize)
        return false;
    std::fill(files.IdentImage.begin(), files.IdentImage.end(), 0);
    // The identification is the first kIdentLength bytes of the engine's last identification
    // reply.
    std::copy_n(e.Reply.Buffer.begin(), TFileList::kIdentLength, files.IdentImage.begin());
    files.IdentLength = TFileList::kIdentLength;
    std::copy_n(e.TimeDefaults.Bytes.begin(), t, files.TimeDefaultsImage.begin());
    files.TimeDefaultsLength = static_cast<std::uint16_t>(t);
    std::copy_n(e.Composition.BoardList.Bytes.begin(), c, files.CompositionImage.begin());
    files.CompositionLength = static_cast<std::uint16_t>(c);
    files.ConfParams = e.ConfParams;
    return true;
}

namespace {

// Leaves the tables not read out of a save: a file must not claim what the exchange never
// delivered. The caller's selection is put back afterwards.
class TReadTablesOnly {
public:
    // Saves every selection flag and unticks the tables never read. The destructor puts all flags
    // back, so the caller's selection survives every return path.
    TReadTablesOnly(const TMainClass& e, TDataStream& d) : d_(d) {
        for (const TSectionDef& s : kSections) {
            saved_[s.table] = d.*s.selected;
            if (e.NotRead[s.table]) d.*s.selected = false;
        }
    }
    ~TReadTablesOnly() {
        for (const TSectionDef& s : kSections) d_.*s.selected = saved_[s.table];
    }
    TReadTablesOnly(const TReadTablesOnly&) = delete;
    TReadTablesOnly& operator=(const TReadTablesOnly&) = delete;

private:
    TDataStream& d_;
    std::array<bool, kTableCount> saved_{};
};

}  // namespace

// Filters the selection, copies the header, fills each selected image and stops on a refused one
// before any file is touched. It then opens the file, moving an existing one to ats.bak if the
// person agrees, writes the file and clears NotSaved for the tables written.
TSaveResult SaveConfiguration(TMainClass& e, TDataStream& d, TFileList& files, const std::string& path,
                              TUserInteraction& ui) {
    // Lives to the end of the function, so everything below sees only tables that were read.
    const TReadTablesOnly readOnly(e, d);
    if (!AnySelected(d)) {
        ui.Message("Не выбрано ни одной таблицы.", "Уведомление");
        return TSaveResult::NothingSelected;
    }
    if (!CopyHeaderFromEngine(e, files)) {
        ui.Message("Ошибка записи в файл (состав АТС).", "Ошибка");
        return TSaveResult::WriteFailed;
    }
    // A table too large for its section would be saved empty and the save called a success.
    for (const TSectionDef& s : kSections) {
        if (!(d.*s.selected)) continue;
        s.toFile(e, files.*s.image);
        if ((files.*s.image).Refused) {
            ui.Message(std::string("Ошибка записи в файл (") + s.caption + ").", "Ошибка");
            return TSaveResult::WriteFailed;
        }
    }
    files.FileName = path;
    TWriteState state = files.OpenForWriting(ui);
    if (state == wsDeclined) return TSaveResult::Declined;
    // Any earlier ats.bak is removed and the file renamed to it. If renaming fails, the file is
    // copied and then removed instead. With the path free, the second OpenForWriting creates the
    // file anew.
    if (state == wsOverwrite) {
        // The old file is kept as the one backup of the working folder.
        const fs::path backup = fs::path(e.Identity.WorkDir) / "ats.bak";
        std::error_code ec;
        fs::remove(backup, ec);
        fs::rename(path, backup, ec);
        if (ec) {
            ec.clear();
            fs::copy_file(path, backup, fs::copy_options::overwrite_existing, ec);
            if (!ec) fs::remove(path, ec);
        }
        state = ec ? wsCannotCreate : files.OpenForWriting(ui);
    }
    if (state != wsReady) {
        ui.Message("Невозможно создать файл", "Ошибка");
        return TSaveResult::CannotCreate;
    }
    const bool ok = files.SaveFile(d, ui);
    files.CloseFile();
    if (!ok) return TSaveResult::WriteFailed;
    // The selection is still the filtered one here, so only tables actually in the file lose their
    // not-saved mark.
    for (const TSectionDef& s : kSections)
        if (d.*s.selected) e.NotSaved[s.table] = false;
    return TSaveResult::Saved;
}

namespace {

// Keeps the first message a step would have shown, as the reason of a failure.
struct TFirstMessage : TUserInteraction {
    // Only the first message is kept; later ones are dropped.
    void Message(const std::string& text, const std::string&) override {
        if (first.empty()) first = text;
    }
    // Every question is answered no, so an existing file is declined rather than overwritten.
    bool Ask(const std::string&, const std::string&) override { return false; }
    void Progress(int, int) override {}
    void OpenClockWindow(TMainClass&) override {}
    std::string first;
};

}  // namespace

// The tables parameter below has sixteen entries, one per table index.
static_assert(kTableCount == 16);

// Turns common errno values into a short reason in Russian; any other value gets the system's own
// text.
std::string SystemReason(int error) {
    switch (error) {
        case ENOSPC: return "нет места на диске";
        case EDQUOT: return "превышена дисковая квота";
        case EACCES:
        case EPERM: return "нет прав на запись";
        case EROFS: return "диск доступен только для чтения";
        case EEXIST: return "файл уже существует";
        case ENOENT: return "папка не найдена";
        default: return std::strerror(error);
    }
}

// Writes the given tables to a new file without asking anything and never replaces an existing
// file. After a failed write the partial file is removed, and reason comes from errno, else the
// first message shown, else a general text.
bool SaveTablesToNewFile(const TMainClass& e, const std::array<bool, 16>& tables, const std::string& path,
                         std::string& reason) {
    TFileList files;
    if (!CopyHeaderFromEngine(e, files)) {
        reason = "Ошибка записи в файл (состав АТС).";
        return false;
    }
    auto selection = std::make_unique<TDataStream>();
    for (const TSectionDef& s : kSections) {
        selection.get()->*s.selected = tables[s.table];
        if (!tables[s.table]) continue;
        s.toFile(e, files.*s.image);
        if ((files.*s.image).Refused) {
            reason = std::string("Ошибка записи в файл (") + s.caption + ").";
            return false;
        }
    }
    files.FileName = path;
    TFirstMessage ui;
    // Cleared so a value left by an earlier call is not reported as this open's cause.
    errno = 0;
    if (files.OpenForWriting(ui) != wsReady) {
        // A declined open means the file exists and is reported as EEXIST. A failed create uses
        // open's errno when it set one.
        reason = SystemReason(files.WriteState == wsCannotCreate && errno ? errno : EEXIST);
        return false;
    }
    errno = 0;
    // The sync makes a full disk show up as a failure before success is reported.
    const bool ok = files.SaveFile(*selection, ui) && files.SyncFile();
    // Captured before CloseFile can change errno.
    const int error = errno;
    files.CloseFile();
    if (ok) return true;
    std::error_code ec;
    fs::remove(path, ec);
    reason = error ? SystemReason(error) : ui.first.empty() ? "Ошибка записи в файл." : ui.first;
    return false;
}

// Reads and checks the whole file and takes its sections before the engine is touched, so a
// rejected file changes nothing. After that, only a failing fromFile can undo the load, through
// the snapshot.
TLoadResult LoadConfiguration(TMainClass& e, TDataStream& d, TFileList& files, const std::string& path,
                              TUserInteraction& ui) {
    if (!AnySelected(d)) {
        ui.Message("Не отмечено ни одной таблицы.", "");
        return TLoadResult::NothingSelected;
    }
    std::string reason;
    if (!files.ReadFile(path, reason)) {
        if (reason == "cannot open") {
            ui.Message("Не смогли открыть файл.", "Ошибка");
            return TLoadResult::CannotOpen;
        }
        ui.Message(kMalformed, "Ошибка");
        return TLoadResult::Malformed;
    }
    if (!files.DecodeFileStatus()) {
        ui.Message("Ошибка чтения кода устройства", "");
        return TLoadResult::Malformed;
    }
    // Asks only when the engine has been identified and the file is of another model; a no ends
    // the load unchanged.
    if (files.Status.Model != e.Identity.Model && e.Identified &&
        !ui.Ask("Тип АТС и тип файла не совпадают(файл будет прочитан полностью, отсутствующие в файле таблицы "
                "будут очищены). Будем читать файл?",
                "Предупреждение"))
        return TLoadResult::Declined;
    // The time defaults must fit the engine's table before they are copied into it.
    if (files.TimeDefaultsLength > e.TimeDefaults.Capacity || !files.LoadSections(d)) {
        ui.Message(kMalformed, "Ошибка");
        return TLoadResult::Malformed;
    }

    // The file's identity first: the tables are read back with its counts.
    const TEngineSnapshot before(e);
    std::fill(e.Reply.Buffer.begin(), e.Reply.Buffer.end(), 0);
    std::copy_n(files.IdentImage.begin(), TFileList::kIdentLength, e.Reply.Buffer.begin());
    e.Reply.Length = TFileList::kIdentLength;
    e.Reply.FixedLength = TFileList::kIdentLength;
    DecodeIdentification(e.Reply, e.Identity, false);
    e.Identity.ExchangeName.clear();  // a file holds no name; the previous exchange's would mislead
    e.TimeDefaults.Clear();
    std::copy_n(files.TimeDefaultsImage.begin(), files.TimeDefaultsLength, e.TimeDefaults.Bytes.begin());
    e.TimeDefaults.Counts[0] = files.TimeDefaultsLength;
    e.Composition = TCompositionImage{};  // board details belong to an exchange, not to a file
    std::copy_n(files.CompositionImage.begin(), files.CompositionLength, e.Composition.BoardList.Bytes.begin());
    e.Composition.BoardList.Counts[0] = files.CompositionLength;
    e.ConfParams = files.ConfParams;
    // A table the file has no section for stays as it was, unless the file is of another
    // model: then what is held belongs to another exchange and is cleared, as the question
    // said, and is not read. Either way it is not ticked for writing, which would clear the
    // exchange's table.
    std::array<bool, kTableCount> held{};
    for (const TSectionDef& s : kSections) held[s.table] = HoldsTable(files, s.table);
    // Compared with the model from before the load, since Identity now holds the file's model.
    const bool otherModel = before.identity.Model != e.Identity.Model;
    for (const TSectionDef& s : kSections) {
        // Skips unselected tables, and selected ones without a section when the model is the same.
        // For another model, a missing section reaches fromFile with the empty image from
        // TakeSection.
        if (!(d.*s.selected) || (!held[s.table] && !otherModel)) continue;
        if (!s.fromFile(e, files.*s.image)) {
            // The data model has not been decoded into yet, so restoring the engine is enough.
            before.Restore(e);
            ui.Message(kMalformed, "Ошибка");
            return TLoadResult::Malformed;
        }
    }

    // Only a file that was taken marks its tables for writing.
    for (const TSectionDef& s : kSections) {
        // Selected and held gives changed, saved and read. Selected without a section of another
        // model gives unchanged and not read. An unselected table of another model becomes
        // unchanged, and of the same model keeps its marks.
        const bool taken = d.*s.selected && held[s.table];
        if (d.*s.selected || otherModel) e.Changed[s.table] = taken;
        if (taken) {
            e.NotSaved[s.table] = false;
            e.NotRead[s.table] = false;
        } else if (d.*s.selected && otherModel) {
            e.NotRead[s.table] = true;
        }
    }
    // Rebuilt for the file's model and version before anything is decoded with them.
    e.VersionFlags = std::make_shared<TTableVerRWFlags>(MakeTableVerRWFlags(e.Identity.Model, e.Identity.Version));
    DecodeStatus(e, d, false, false, ui);
    DecodeTimeDefaults(e, d);
    DecodeComposition(e.Identity.Model, e.Composition, d);
    BuildPortList(e.Identity.Model, d);
    std::array<bool, kTableCount> decoded{};
    for (const TSectionDef& s : kSections) {
        // Decodes what was taken or emptied for another model; flash has no decoder.
        if (!(d.*s.selected && s.decode && (held[s.table] || otherModel))) continue;
        s.decode(e, d);
        decoded[s.table] = true;
    }
    // Told which tables were decoded anew.
    RestorePortMarks(e, d, decoded);
    e.Ready = true;
    return TLoadResult::Loaded;
}

}  // namespace stanset
