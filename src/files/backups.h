// The dated backups every write makes of what it is about to change:
// backups/<model>-<serial>/<YYYY-MM-DD_HH-MM-SS>.ats below the working folder.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "engine/main_class.h"

namespace stanset {

struct TExchangeSnapshot;

struct TBackupEntry {
    std::string path;      // as it can be opened
    std::string relative;  // to the working folder, "backups/KVT700-1-1234/2026-12-13_10-00-00.ats"
    std::string model;
    std::string serial;
    std::string exchangeName;  // as the exchange gave it at the backup; may be empty
    std::time_t time = 0;
    std::string timeText;  // "2026-12-13 10:00:00"
    std::array<bool, kTableCount> tables{};
    std::uintmax_t size = 0;
};

// "KVT700-1-1234": the folder of one exchange's backups, with anything a file name cannot
// hold replaced.
std::string BackupFolderName(const std::string& model, const std::string& serial);

// Saves what a write read as a new dated backup in the live engine's working folder; false
// with the reason in the person's words, and then nothing is left of it.
bool SaveBackup(const TMainClass& live, const TExchangeSnapshot& read, std::time_t when, std::string& path,
                std::string& reason);

// The backups below the working folder, newest first; of one serial number when it is given.
std::vector<TBackupEntry> ListBackups(const std::string& workDir, const std::string& serial = {});

}  // namespace stanset
