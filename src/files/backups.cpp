/*
 * Saves an exchange's read tables as a timestamped .ats file under backups/<model>-<serial> in the
 * work directory, and lists such files back, newest first. SaveBackup loads the snapshot into a
 * scratch engine, writes the tables it holds, and keeps the exchange's name in name.txt beside
 * them. ListBackups recovers model, serial and name from the folder and the time from each file's
 * stem.
 */
#include "files/backups.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "engine/exchange_snapshot.h"
#include "files/config_file.h"

namespace stanset {

namespace fs = std::filesystem;

namespace {

constexpr const char* kNameFile = "name.txt";  // the exchange's name, beside its backups

std::string Stamp(std::time_t when, const char* format) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

}  // namespace

std::string BackupFolderName(const std::string& model, const std::string& serial) {
    // An empty model or serial becomes ATS or 0, and every character other than letters, digits,
    // '-', '_' and '.' turns into '_': model "A/1" with no serial gives "A_1-0". The name is never
    // empty, so front() is valid.
    std::string name = (model.empty() ? "ATS" : model) + "-" + (serial.empty() ? "0" : serial);
    for (char& c : name) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
                           c == '_' || c == '.';
        if (!plain) c = '_';
    }
    if (name.front() == '.') name.front() = '_';
    return name;
}

bool SaveBackup(const TMainClass& live, const TExchangeSnapshot& read, std::time_t when, std::string& path,
                std::string& reason) {
    const fs::path folder =
        fs::path(live.Identity.WorkDir) / "backups" / BackupFolderName(read.Identity.Model, read.Identity.Serial);
    std::error_code ec;
    fs::create_directories(folder, ec);
    // If the folder cannot be created, the save ends with the system's reason and nothing is
    // written.
    if (ec) {
        reason = "Резервная копия не сохранена: не могу создать папку " + folder.string() + " (" +
                 SystemReason(ec.value()) + ").";
        return false;
    }
    const std::string stem = Stamp(when, "%Y-%m-%d_%H-%M-%S");
    fs::path file = folder / (stem + ".ats");
    // A second backup within the same second gets -2, -3 and so on, up to -999; ListBackups orders
    // these by that suffix.
    for (int n = 2; fs::exists(file, ec) && n < 1000; ++n) file = folder / (stem + "-" + std::to_string(n) + ".ats");

    TScratchEngine scratch(live);
    scratch.Load(read);
    std::string why;
    // Only the tables the snapshot holds are written, from the scratch engine that has loaded
    // them.
    if (!SaveTablesToNewFile(scratch.Engine(), read.Held(), file.string(), why)) {
        reason = "Резервная копия не сохранена в " + file.string() + ": " + why;
        // The reason always ends in a full stop, whatever why ended with.
        if (!reason.empty() && reason.back() != '.') reason += '.';
        return false;
    }
    if (!read.Identity.ExchangeName.empty()) {
        std::ofstream name(folder / kNameFile, std::ios::binary | std::ios::trunc);
        name << read.Identity.ExchangeName << '\n';  // only shown in the list: a failure costs nothing
    }
    path = file.string();
    return true;
}

std::vector<TBackupEntry> ListBackups(const std::string& workDir, const std::string& serial) {
    static const std::regex kStem(R"((\d{4})-(\d{2})-(\d{2})_(\d{2})-(\d{2})-(\d{2})(?:-(\d{1,4}))?)");
    std::vector<std::pair<int, TBackupEntry>> found;  // with the same-second suffix, for the order
    const fs::path root = fs::path(workDir.empty() ? "." : workDir) / "backups";
    std::error_code ec;
    // Errors end either directory walk quietly, so an unreadable backups folder gives an empty
    // list.
    for (fs::directory_iterator folders(root, ec), end; !ec && folders != end; folders.increment(ec)) {
        if (!folders->is_directory(ec)) continue;
        const std::string folder = folders->path().filename().string();
        const auto dash = folder.rfind('-');
        // The folder name is split at its last dash, so a model containing dashes stays whole:
        // "A-B-123" is model A-B, serial 123. Names with no dash, or only a leading one, are
        // skipped.
        if (dash == std::string::npos || dash == 0) continue;
        const std::string model = folder.substr(0, dash), number = folder.substr(dash + 1);
        if (!serial.empty() && number != serial) continue;
        std::string name;
        if (std::ifstream in(folders->path() / kNameFile, std::ios::binary); in) std::getline(in, name);

        std::error_code ec2;
        for (fs::directory_iterator files(folders->path(), ec2), end2; !ec2 && files != end2; files.increment(ec2)) {
            const fs::path& p = files->path();
            std::smatch m;
            const std::string stem = p.stem().string();
            if (p.extension() != ".ats" || !files->is_regular_file(ec2) || !std::regex_match(stem, m, kStem)) continue;
            TBackupEntry entry;
            entry.path = p.string();
            entry.relative = (fs::path("backups") / folder / p.filename()).string();
            entry.model = model;
            entry.serial = number;
            entry.exchangeName = name;
            std::tm local{};
            local.tm_year = std::stoi(m[1]) - 1900;
            local.tm_mon = std::stoi(m[2]) - 1;
            local.tm_mday = std::stoi(m[3]);
            local.tm_hour = std::stoi(m[4]);
            local.tm_min = std::stoi(m[5]);
            local.tm_sec = std::stoi(m[6]);
            local.tm_isdst = -1;
            entry.time = std::mktime(&local);
            entry.timeText = m[1].str() + "-" + m[2].str() + "-" + m[3].str() + " " + m[4].str() + ":" + m[5].str() +
                             ":" + m[6].str();
            entry.size = files->file_size(ec2);
            TFileList list;
            std::string reason;
            if (list.ReadFile(entry.path, reason))
                for (int t = 0; t < kTableCount; ++t) entry.tables[t] = HoldsTable(list, t);
            // A file without a suffix counts as 1, the first of its second, so a stem ending in
            // "-2" sorts before the unsuffixed file of that same second.
            const int suffix = m[7].matched ? std::stoi(m[7]) : 1;
            found.emplace_back(suffix, std::move(entry));
        }
    }
    // Newest time first, then the higher suffix first; the relative path, ascending, settles equal
    // times across folders.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        if (a.second.time != b.second.time) return a.second.time > b.second.time;
        if (a.first != b.first) return a.first > b.first;
        return a.second.relative < b.second.relative;
    });
    std::vector<TBackupEntry> entries;
    entries.reserve(found.size());
    for (auto& f : found) entries.push_back(std::move(f.second));
    return entries;
}

}  // namespace stanset
