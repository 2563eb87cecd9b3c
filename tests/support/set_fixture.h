// What the tests of stanset-cli set share: every sample the simulator offers as a file.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ats_file.h"
#include "support/sample_config.h"
#include "support/temp_dir.h"

namespace stanset::testing {

// Every model and firmware stanset-sim offers.
inline std::vector<sim::SampleOptions> AllSamples() {
    std::vector<sim::SampleOptions> out;
    for (const char* model : {"KVT700-1", "KVT250", "RD16", "RD32"})
        for (const char* firmware : {"23,7", "23,8", "24,3", "24,4", "24,7"}) out.push_back({model, firmware});
    return out;
}

// The sample as a file: read from the simulator and saved, or, for a firmware the program
// refuses to read, as the simulator saves its own state.
inline std::string AnySampleFile(const sim::SampleOptions& sample) {
    const std::string read = SampleFile(sample);
    if (std::filesystem::exists(read)) return read;
    static TempDir store;
    static std::map<std::string, std::string> files;
    const std::string key = sample.model + "_" + sample.firmware;
    if (auto it = files.find(key); it != files.end()) return it->second;
    const std::string path = store.Path() + "/" + key + ".ats";
    sim::SaveAtsFile(sim::MakeSample(sample), path);
    return files[key] = path;
}

}  // namespace stanset::testing
