// stanset-sim: a simulated exchange on a pseudo-terminal, for trying the configurator
// without hardware.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <optional>
#include <string>

#include "ats_file.h"
#include "cli/man_page.h"
#include "simulator.h"

namespace {

// Parses the command line into sample choices, a configuration path, serving options and a fault
// set, then builds the exchange state from a built-in sample or from an .ats file. It blocks
// SIGINT and SIGTERM, creates the simulator, prints its device path as the first line of stdout
// and starts it. It then waits in sigwait for one of those signals. After stopping, it reports the
// line byte counts on stderr and can save the state. Usage errors exit 2, load or serving failures
// exit 1; kUsage is the --help text, the tail of every usage error and the input of the manual
// page.
const char kUsage[] =
    "usage: stanset-sim [options]\n"
    "  --model NAME          KVT700-1 (default), KVT250, RD16 or RD32\n"
    "  --firmware V          firmware version, e.g. 24,7 (default) 24,4 24,3 23,8 23,7\n"
    "  --config FILE.ats     start from a configuration file instead of a built-in sample\n"
    "  --save FILE.ats       write the exchange's state as a configuration file on exit\n"
    "  --link PATH           also make PATH a symbolic link to the device\n"
    "  --baud N              emulate the wire at N baud, 11 bits a byte (default: unthrottled)\n"
    "  --transcript FILE|-   write one line per request to FILE, or to stderr for -\n"
    "  --clock-offset S      exchange clock ahead of the PC's by S seconds (may be negative)\n"
    "  --bad-sum K           next K read answers carry a wrong checksum (-1: always)\n"
    "  --plain-sum           checksums over plain instead of wire bytes\n"
    "  --silent              answer nothing\n"
    "  --wrong-echo          answer link probes with 0x01\n"
    "  --refuse-writes K     refuse the next K written blocks (-1: always)\n"
    "  --refuse-preamble     refuse the key-table preamble\n"
    "  --dead-after N        go silent after N requests other than link probes\n"
    "  --aim CMD[,SUB]       aim the faults above at one command, in hex (4c; 40,13 for a\n"
    "                        sub-command); a write counts as its read command\n"
    "  --spare N             let the first N aimed requests through unharmed\n"
    "  --help                show this text\n"
    "The first line of output is the device path; the simulator serves until SIGINT or SIGTERM.\n";

// Returns 2 so each caller can return the result straight away as the exit status.
int Usage(const std::string& problem) {
    std::cerr << "stanset-sim: " << problem << "\n" << kUsage;
    return 2;
}

// "4c" or "40,13": a command and an optional sub-command, in hex.
bool Aim(const std::string& text, sim::Faults& faults) {
    // Takes only one or two characters; for example "4c" gives 76, "1ff" fails on length, and "-1"
    // parses but fails the range check, giving -1.
    auto hexByte = [](const std::string& t) -> int {
        if (t.empty() || t.size() > 2) return -1;
        char* end = nullptr;
        long v = std::strtol(t.c_str(), &end, 16);
        return *end == '\0' && v >= 0 && v <= 0xFF ? static_cast<int>(v) : -1;
    };
    // Without a comma, find returns npos and substr takes the whole text, so "4c" gives cmd 0x4C
    // with sub -1, "40,13" gives 0x40 and 0x13, and "40," fails because the empty sub-command is
    // rejected.
    const auto comma = text.find(',');
    const int cmd = hexByte(text.substr(0, comma));
    const int sub = comma == std::string::npos ? -1 : hexByte(text.substr(comma + 1));
    if (cmd < 0 || (comma != std::string::npos && sub < 0)) return false;
    // The top bit is cleared, so "cc" and "4c" aim at the same command; sub stays -1 when no
    // sub-command was given, so a later --aim without a comma clears an earlier sub-command.
    faults.command = cmd & 0x7F;
    faults.sub = sub;
    return true;
}

// Accepts only a whole decimal string: empty text, trailing characters as in "12x", or overflow
// (strtoll sets errno) give nullopt; errno is cleared first because strtoll leaves it alone on
// success.
std::optional<long long> Integer(const std::string& text) {
    if (text.empty()) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return std::nullopt;
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    sim::SampleOptions sample;
    std::string configPath, savePath;
    sim::Options options;
    sim::Faults faults;
    long long clockOffset = 0;

    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::optional<std::string> inlineValue;
        // Splits "--name=value" into the name and an inline value; only arguments starting with
        // "--" are split, so "-h=x" stays whole and is reported as unknown.
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = arg.substr(eq + 1);
            arg.resize(eq);
        }
        // Prefers the inline value, else consumes the next argument by advancing i, so "--model
        // --silent" takes "--silent" as the model; gives nullopt when argv is exhausted.
        auto value = [&]() -> std::optional<std::string> {
            if (inlineValue) return inlineValue;
            if (i + 1 < argc) return std::string(argv[++i]);
            return std::nullopt;
        };
        // Example: "--baud 9600" gives 9600, while "--baud -5" falls outside 0..10,000,000 and
        // gives nullopt, which the caller turns into a usage error.
        auto number = [&](long long lo, long long hi) -> std::optional<long long> {
            auto v = value();
            if (!v) return std::nullopt;
            auto n = Integer(*v);
            if (!n || *n < lo || *n > hi) return std::nullopt;
            return n;
        };
        // A flag never consumes the next argument; "--silent=yes" returns false so the caller
        // reports that it takes no value.
        auto flag = [&](bool& f) {
            if (inlineValue) return false;
            f = true;
            return true;
        };

        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--generate-man") {
            std::cout << stanset::docs::SimulatorManPage(kUsage, STANSET_VERSION);
            return 0;
        } else if (arg == "--model") {
            auto v = value();
            if (!v) return Usage("--model needs a model name");
            sample.model = *v;
        } else if (arg == "--firmware") {
            auto v = value();
            if (!v) return Usage("--firmware needs a version");
            sample.firmware = *v;
        } else if (arg == "--config" || arg == "--save") {
            auto v = value();
            // Empty file names are refused here, unlike --model and --firmware, which pass an
            // empty value through.
            if (!v || v->empty()) return Usage(arg + " needs a file");
            (arg == "--config" ? configPath : savePath) = *v;
        } else if (arg == "--link") {
            auto v = value();
            if (!v || v->empty()) return Usage("--link needs a path");
            options.link = *v;
        } else if (arg == "--baud") {
            auto n = number(0, 10'000'000);
            if (!n) return Usage("--baud needs a number of baud (0 for unthrottled)");
            options.baud = static_cast<double>(*n);
        } else if (arg == "--transcript") {
            auto v = value();
            if (!v || v->empty()) return Usage("--transcript needs a file or -");
            if (*v == "-") options.transcriptToStderr = true;
            else options.transcriptPath = *v;
        } else if (arg == "--clock-offset") {
            // Bounded to plus or minus 2^40 seconds, in either direction.
            auto n = number(-(1LL << 40), 1LL << 40);
            if (!n) return Usage("--clock-offset needs a number of seconds");
            clockOffset = *n;
        } else if (arg == "--bad-sum") {
            // -1 is accepted as "always"; the upper bound of 10^9 keeps the value within int for
            // the cast.
            auto n = number(-1, 1'000'000'000);
            if (!n) return Usage("--bad-sum needs a count (-1: always)");
            faults.badSum = static_cast<int>(*n);
        } else if (arg == "--refuse-writes") {
            auto n = number(-1, 1'000'000'000);
            if (!n) return Usage("--refuse-writes needs a count (-1: always)");
            faults.refuseWrites = static_cast<int>(*n);
        } else if (arg == "--dead-after") {
            auto n = number(0, 1'000'000'000);
            if (!n) return Usage("--dead-after needs a count of requests");
            faults.deadAfter = static_cast<int>(*n);
        } else if (arg == "--aim") {
            auto v = value();
            if (!v || !Aim(*v, faults)) return Usage("--aim needs a command in hex, e.g. 4c or 40,13");
        } else if (arg == "--spare") {
            auto n = number(0, 1'000'000'000);
            if (!n) return Usage("--spare needs a count of requests");
            faults.spare = static_cast<int>(*n);
        } else if (arg == "--plain-sum") {
            if (!flag(faults.plainSum)) return Usage("--plain-sum takes no value");
        } else if (arg == "--silent") {
            if (!flag(faults.silent)) return Usage("--silent takes no value");
        } else if (arg == "--wrong-echo") {
            if (!flag(faults.wrongEcho)) return Usage("--wrong-echo takes no value");
        } else if (arg == "--refuse-preamble") {
            if (!flag(faults.refusePreamble)) return Usage("--refuse-preamble takes no value");
        } else {
            return Usage("unknown argument " + arg);
        }
    }

    sim::ExchangeState state;
    try {
        // An std::invalid_argument from either loader is treated as a usage error (status 2) and a
        // std::runtime_error as a failure (status 1); other exception types are not caught here.
        state = configPath.empty() ? sim::MakeSample(sample) : sim::LoadAtsFile(configPath);
    } catch (const std::invalid_argument& e) {
        return Usage(e.what());
    } catch (const std::runtime_error& e) {
        std::cerr << "stanset-sim: " << e.what() << "\n";
        return 1;
    }
    // Set after loading, so the command-line offset, 0 when not given, replaces whatever the
    // sample or file held.
    state.clockOffsetSeconds = clockOffset;

    // Taken by sigwait below; blocked before the serving thread exists so it inherits it.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        sim::Simulator simulator(std::move(state), options);
        simulator.SetFaults(faults);
        // endl flushes, so a script reading the first line gets the path before serving starts.
        std::cout << simulator.SlavePath() << std::endl;
        simulator.Start();
        int sig = 0;
        // sigwait takes the blocked signal synchronously, so Stop, the byte report and the save
        // run on the main thread rather than in a signal handler.
        sigwait(&stopSignals, &sig);
        simulator.Stop();
        const auto bytes = simulator.LineBytes();
        std::cerr << "stanset-sim: " << bytes.received << " bytes received, " << bytes.sent << " bytes sent\n";
        // The state is saved only after Stop, so it is the state at the end of serving; an
        // exception from the constructor, Start, Stop or the save ends with status 1.
        if (!savePath.empty()) sim::SaveAtsFile(simulator.State(), savePath);
    } catch (const std::exception& e) {
        std::cerr << "stanset-sim: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
