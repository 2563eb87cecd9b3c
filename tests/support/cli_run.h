// Runs the built stanset-cli in a folder, stdout and stderr kept apart.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace stanset::testing {

struct CliRun {
    int code = -1;
    std::string out, err;
};

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string ShellQuoted(const std::string& arg) {
    std::string q = "'";
    for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// With a time limit the tool is stopped when it runs longer (exit code 124, as timeout
// gives it), so that a hang fails a test instead of stalling it.
inline CliRun RunCli(const std::string& folder, const std::vector<std::string>& args, int seconds = 0) {
    namespace fs = std::filesystem;
    const std::string out = (fs::path(folder) / ".cli-stdout").string();
    const std::string err = (fs::path(folder) / ".cli-stderr").string();
    std::string command = "cd " + ShellQuoted(folder) + " && ";
    if (seconds > 0) command += "timeout -k 5 " + std::to_string(seconds) + " ";
    command += ShellQuoted(STANSET_CLI_PATH);
    for (const std::string& a : args) command += " " + ShellQuoted(a);
    command += " >" + ShellQuoted(out) + " 2>" + ShellQuoted(err);
    const int status = std::system(command.c_str());
    CliRun run;
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadText(out);
    run.err = ReadText(err);
    std::error_code ec;
    fs::remove(out, ec);
    fs::remove(err, ec);
    return run;
}

}  // namespace stanset::testing
