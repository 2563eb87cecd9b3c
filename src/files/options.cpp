/*
 * Keeps two small files in the working folder: Stanset_M.cfg, whose two bytes start with the COM
 * port number, and Stanset_M.ini, a text file holding the changed-blocks-only switch.
 * StorePortOption checks what the user typed, reports each refusal or failure through the
 * TUserInteraction and writes through ReplaceFile. ReadPortOption tells a missing file from one of
 * the wrong size and from one holding a port. WriteDefaultPortOption writes port 1, and the ini
 * file is rewritten through a temporary .part file.
 */
#include "files/options.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "engine/user_interaction.h"
#include "files/names_list.h"
#include "link/text_encoding.h"

namespace stanset {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "Stanset_M.cfg";
constexpr const char* kCaption = "Ошибка";
// Two messages told apart by the case of the last letter of "СОМ".
constexpr const char* kBadNumber = "Некорректный номер СОМ-порта.";
constexpr const char* kBadPrefix = "Некорректный номер СОм-порта.";

// An empty working folder means the current directory, as a relative path.
fs::path OptionsPath(const std::string& workDir) {
    return (workDir.empty() ? fs::path(".") : fs::path(workDir)) / kFileName;
}

// An optional sign and decimal digits, nothing else.
bool ToInteger(const std::string& text, int& value) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) i = 1;
    // A lone sign, or empty text, is no number.
    if (i == text.size()) return false;
    value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');  // at most two digits reach here
    }
    if (negative) value = -value;
    return true;
}

bool CanEnter(const std::string& workDir) {
    if (workDir.empty()) return true;
    std::error_code ec;
    // Entering a folder needs a directory with search (execute) permission; an empty workDir
    // stands for the current directory and is taken as enterable.
    return fs::is_directory(workDir, ec) && ::access(workDir.c_str(), X_OK) == 0;
}

}  // namespace

// std::to_string takes the byte as an integer, so 3 gives COM3 and not a character.
std::string PortNameOf(std::uint8_t number) { return "COM" + std::to_string(number); }

namespace {
constexpr const char* kProgramOptionsFile = "Stanset_M.ini";
constexpr const char* kChangedBlocksOnly = "changed-blocks-only";
}  // namespace

TProgramOptions ReadProgramOptions(const std::string& workDir) {
    TProgramOptions options;
    // A missing or unreadable file yields the defaults, since the loop never runs. Of the switch's
    // lines the last one wins, and any other line is ignored.
    std::ifstream in(fs::path(workDir.empty() ? "." : workDir) / kProgramOptionsFile);
    std::string line;
    while (std::getline(in, line)) {
        // Strips the CR of a CRLF line so that a file saved with CRLF still matches exactly.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == std::string(kChangedBlocksOnly) + "=1") options.ChangedBlocksOnly = true;
        else if (line == std::string(kChangedBlocksOnly) + "=0") options.ChangedBlocksOnly = false;
    }
    return options;
}

bool StoreProgramOptions(const std::string& workDir, const TProgramOptions& options) {
    const fs::path path = fs::path(workDir.empty() ? "." : workDir) / kProgramOptionsFile;
    // Written beside the target and renamed over it, so a failed write leaves the old file; the
    // new file holds only the switch line.
    const fs::path part = path.string() + ".part";
    {
        std::ofstream out(part, std::ios::trunc);
        out << kChangedBlocksOnly << '=' << (options.ChangedBlocksOnly ? 1 : 0) << '\n';
        out.close();
        // close flushes, so a failed write shows in the stream's state here.
        if (!out) {
            std::error_code ec;
            fs::remove(part, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(part, path, ec);
    return !ec;
}

TPortOptionResult StorePortOption(const std::string& workDir, const std::string& typed, std::string& portName,
                                  TUserInteraction& ui) {
    // Measured in the window's own characters, one byte each in Windows-1251.
    const std::string text = Utf8ToCp1251(typed);
    // "COM" plus one or two characters: COM12 is five bytes, and COM123 is refused with kBadNumber
    // before the prefix is looked at.
    if (text.size() != 4 && text.size() != 5) {
        ui.Message(kBadNumber, kCaption);
        return TPortOptionResult::Refused;
    }
    if (text.compare(0, 3, "COM") != 0) {
        ui.Message(kBadPrefix, kCaption);
        return TPortOptionResult::Refused;
    }
    int value = 0;
    // The low byte must not be 0, so COM0, COM00 and COM-0 are refused.
    if (!ToInteger(text.substr(3), value) || static_cast<std::uint8_t>(value) == 0) {
        ui.Message(kBadNumber, kCaption);
        return TPortOptionResult::Refused;
    }
    // Only the low byte is kept: the file has one byte for it ("COM-1" is port 255).
    const auto number = static_cast<std::uint8_t>(value);
    // portName is set before anything is written, so the caller gets the normalised name even on
    // NotWritten: COM+5 gives COM5 and COM-1 gives COM255.
    portName = PortNameOf(number);

    // Checked first so that an unreachable folder gets its own message rather than a create
    // failure.
    if (!CanEnter(workDir)) {
        ui.Message("Не могу перейти в базовую директорию.", kCaption);
        return TPortOptionResult::NotWritten;
    }
    // Written whole, so that a file of the wrong size is mended and a failure keeps the old one.
    const char bytes[2] = {static_cast<char>(number), 0};
    // Written returns Stored; each failure shows its own message and ends in NotWritten.
    switch (ReplaceFile(OptionsPath(workDir).string(), std::string_view(bytes, 2))) {
        case TReplaceResult::Written: return TPortOptionResult::Stored;
        case TReplaceResult::CannotCreate: ui.Message("Не могу создать файл конфигурации.(1)", kCaption); break;
        case TReplaceResult::CannotWrite: ui.Message("Не могу записать в файл конфигурации.", kCaption); break;
    }
    return TPortOptionResult::NotWritten;
}

TPortOptionFile ReadPortOption(const std::string& workDir) {
    const std::string path = OptionsPath(workDir).string();
    struct stat st {};
    // Only a file that does not exist is Missing. Any other stat failure goes on, and if open
    // fails too it reports BadSize.
    if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) return {TPortOptionState::Missing, 0};
    TPortOptionFile result{TPortOptionState::BadSize, 0};
    // O_NONBLOCK keeps open from waiting on a FIFO put in the file's place; anything that is not a
    // regular file stays BadSize.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return result;
    // One byte more than a good file holds tells a longer one.
    unsigned char buf[3];
    std::size_t got = 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        while (got < sizeof buf) {
            const ssize_t n = ::read(fd, buf + got, sizeof buf - got);
            if (n < 0 && errno == EINTR) continue;
            // A read error zeroes got, so the file reads as BadSize and not as a port.
            if (n < 0) got = 0;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        // Only exactly two bytes make a port. The first is the number and the second is not
        // checked, so files of 1 byte or of 3 or more are BadSize.
        if (got == 2) result = {TPortOptionState::Port, buf[0]};
    }
    ::close(fd);
    return result;
}

bool WriteDefaultPortOption(const std::string& workDir) {
    // Reads back through ReadPortOption as port 1, since only the first byte is used there.
    const char bytes[2] = {1, 1};
    return ReplaceFile(OptionsPath(workDir).string(), std::string_view(bytes, 2)) == TReplaceResult::Written;
}

}  // namespace stanset
