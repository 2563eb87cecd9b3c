// What the tests of stanset-cli set share: a folder with the default sample to edit, and
// every sample the simulator offers as a file.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "ats_file.h"
#include "cli/config_json.h"
#include "support/cli_run.h"
#include "support/sample_config.h"
#include "support/temp_dir.h"

namespace sim {
// How a test's listing shows its sample.
inline void PrintTo(const SampleOptions& sample, std::ostream* os) { *os << sample.model << " " << sample.firmware; }
}  // namespace sim

namespace stanset::testing {

// Every model and firmware stanset-sim offers.
inline std::vector<sim::SampleOptions> AllSamples() {
    std::vector<sim::SampleOptions> out;
    for (const char* model : {"KVT700-1", "KVT250", "RD16", "RD32"})
        for (const char* firmware : {"23,7", "23,8", "24,3", "24,4", "24,7"}) out.push_back({model, firmware});
    return out;
}

// A parameterised test's name for a sample: KVT700_1_24_7.
inline std::string SampleName(const ::testing::TestParamInfo<sim::SampleOptions>& info) {
    std::string name = info.param.model + "_" + info.param.firmware;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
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

// A folder of its own holding kvt.ats, the default sample, with stanset-cli run in it.
class SetFixture : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::copy_file(SampleFile({}), Path("kvt.ats")); }
    CliRun Cli(const std::vector<std::string>& args, int seconds = 0) { return RunCli(dir_.Path(), args, seconds); }
    std::string Path(const std::string& name) const { return (std::filesystem::path(dir_.Path()) / name).string(); }
    cli::TJson Dump(const std::string& file) {
        const CliRun run = Cli({"dump", file});
        EXPECT_EQ(run.code, 0) << run.err;
        return run.code == 0 ? cli::TJson::parse(run.out) : cli::TJson{};
    }
    static const cli::TJson& Record(const cli::TJson& dump, const char* table, int number) {
        for (const cli::TJson& r : dump[table])
            if (r["Number"] == number) return r;
        static const cli::TJson none;
        return none;
    }
    // The arguments of set from kvt.ats to new.ats.
    std::vector<std::string> Set(std::vector<std::string> assignments) {
        std::vector<std::string> args{"set", "kvt.ats", "--out", "new.ats"};
        args.insert(args.end(), assignments.begin(), assignments.end());
        return args;
    }

    // A value set refuses beside an accepted one: its exit code and what the refusal says.
    struct Refusal {
        const char* assignment;
        int code;
        const char* says;
    };
    // Set with the refused value after the accepted one: the refusal, and nothing written,
    // neither a file nor a names file.
    CliRun ExpectRefused(const char* accepted, const Refusal& k) {
        const CliRun run = Cli(Set({accepted, k.assignment}));
        EXPECT_EQ(run.code, k.code) << k.assignment << ": " << run.err;
        EXPECT_NE(run.err.find(k.says), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(Path("new.ats"))) << k.assignment;
        EXPECT_FALSE(std::filesystem::exists(Path("dat"))) << k.assignment;
        return run;
    }

    TempDir dir_;
};

}  // namespace stanset::testing
