// A simulator sample as the program sees it after reading the exchange once and loading
// the saved file, with no line behind the engine: the model and raw images an editor
// works on. The read happens once per sample and run; every fixture loads a fresh copy.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/data_stream.h"
#include "engine/main_class.h"
#include "files/config_file.h"
#include "simulator.h"
#include "support/fake_line.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

namespace stanset::testing {

// The sample read from the simulator over a pseudo-terminal and saved as a file.
inline std::string SampleFile(const sim::SampleOptions& sample) {
    static TempDir store;
    static std::map<std::string, std::string> files;
    const std::string key = sample.model + "_" + sample.firmware;
    if (auto it = files.find(key); it != files.end()) return it->second;

    const std::string path = store.Path() + "/" + key + ".ats";
    sim::Simulator exchange(sim::MakeSample(sample));
    exchange.Start();
    {
        RecordingUI ui;
        TMainClass engine(ui, TEngineOptions{.workDir = store.Path(), .device = exchange.SlavePath(), .line = nullptr});
        auto data = std::make_shared<TDataStream>();
        TFileList list;
        if (engine.ReadAll(ui, data) >= 0) SaveConfiguration(engine, *data, list, path, ui);
    }
    exchange.Stop();
    return files[key] = path;
}

struct SampleConfig {
    explicit SampleConfig(sim::SampleOptions sample = {}) {
        engine = std::make_unique<TMainClass>(ui, TEngineOptions{.workDir = dir.Path(), .device = {}, .line = &line});
        data = std::make_shared<TDataStream>(dir.Path());
        loaded = LoadConfiguration(*engine, *data, files, SampleFile(sample), ui) == TLoadResult::Loaded;
        engine->Changed.fill(false);
    }

    TempDir dir;
    RecordingUI ui;
    FakeLine line;
    TFileList files;
    std::unique_ptr<TMainClass> engine;
    std::shared_ptr<TDataStream> data;
    bool loaded = false;
};

}  // namespace stanset::testing
