// How long the configuration report of a full sample takes: the core's sheets and writer
// alone, and a whole `stanset-cli report` run (process start, file load, workbook).
//   stanset-bench-report [--model KVT700-1] [--runs N]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/main_class.h"
#include "files/config_file.h"
#include "report/config_report.h"
#include "simulator.h"

using namespace stanset;
namespace fs = std::filesystem;

namespace {

// Prints each message on stderr, answers every question yes and ignores progress and the clock
// window, so the read and the save below run without anyone at the keyboard.
class Silent : public TUserInteraction {
public:
    void Message(const std::string& text, const std::string&) override { std::fprintf(stderr, "message: %s\n", text.c_str()); }
    bool Ask(const std::string&, const std::string&) override { return true; }
    void Progress(int, int) override {}
    void OpenClockWindow(TMainClass&) override {}
};

// Converts a steady_clock span to milliseconds as a double, so sub-millisecond parts are kept.
double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes the list by value and sorts that copy; the median is the element at size/2, so for ten
// runs it is the sixth smallest. The list must not be empty, which runs being at least 1 ensures.
void Print(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("%-34s min %7.1f ms   median %7.1f ms   max %7.1f ms\n", what, ms.front(), ms[ms.size() / 2], ms.back());
}

}  // namespace

int main(int argc, char** argv) {
    std::string model = "KVT700-1";
    int runs = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--model")) model = argv[i + 1];
        else if (!std::strcmp(argv[i], "--runs")) runs = std::max(1, std::atoi(argv[i + 1]));
    }
    char pattern[] = "/tmp/stanset-bench-report-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    const std::string dir = pattern;
    const std::string ats = dir + "/sample.ats", out = dir + "/report.xlsx";

    Silent ui;
    auto data = std::make_shared<TDataStream>(dir);
    {
        // The simulated exchange lives only inside this block: it is needed to read the sample,
        // while the timed report runs need only the engine and the model.
        sim::Simulator exchange(sim::MakeSample({model, "24,7"}));
        exchange.Start();
        TMainClass engine(ui, TEngineOptions{dir, exchange.SlavePath()});
        TFileList files;
        // The sample is read from the exchange and saved as a .ats file, which the command-line
        // runs below load on each run.
        if (engine.ReadAll(ui, data) != 1 || SaveConfiguration(engine, *data, files, ats, ui) != TSaveResult::Saved) {
            std::fprintf(stderr, "the sample could not be read and saved\n");
            return 1;
        }
        exchange.Stop();

        report::TReportSelection all;
        // Every table of the report is selected.
        all.fill(true);
        std::vector<double> build, write;
        for (int r = 0; r < runs; ++r) {
            const auto t0 = std::chrono::steady_clock::now();
            // Building the sheets and writing the workbook are timed apart; each run overwrites
            // the same output file.
            const report::TReport content = report::BuildReport(engine, *data, all, PcNow());
            const auto t1 = std::chrono::steady_clock::now();
            std::string error;
            if (!report::WriteWorkbook(content, out, error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
            const auto t2 = std::chrono::steady_clock::now();
            build.push_back(Ms(t1 - t0));
            write.push_back(Ms(t2 - t1));
        }
        std::printf("%s, all thirteen tables, %d runs, workbook %ju bytes\n", model.c_str(), runs,
                    static_cast<std::uintmax_t>(fs::file_size(out)));
        Print("core: the fifteen sheets", build);
        Print("core: the .xlsx writer", write);
    }

    // stanset-cli is looked for in the folder of this executable, found through /proc/self/exe.
    const std::string cli = (fs::read_symlink("/proc/self/exe").parent_path() / "stanset-cli").string();
    std::vector<double> tool;
    for (int r = 0; r < runs; ++r) {
        // Each path is put in single quotes for the shell; --force lets every run overwrite the
        // workbook the runs before left.
        const std::string command = "'" + cli + "' report '" + ats + "' --out '" + out + "' --force --workdir '" + dir + "'";
        const auto t0 = std::chrono::steady_clock::now();
        const int status = std::system(command.c_str());
        tool.push_back(Ms(std::chrono::steady_clock::now() - t0));
        // std::system returns a wait status, so a run counts as good only when the process exited
        // normally with code 0.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "stanset-cli report failed\n");
            return 1;
        }
    }
    Print("stanset-cli report (whole run)", tool);
    std::error_code ec;
    // The temporary folder is removed; a failure to remove it lands in ec and is ignored.
    fs::remove_all(dir, ec);
    return 0;
}
