// What stanset-cli says about itself outside --help: its manual page and its bash
// completion, both walked from the finished option tables, and --user-workdir.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace stanset::cli {

// Call once every subcommand is defined. Gives every subcommand that takes --workdir a
// --user-workdir that sets workdir to the user's data folder (created when missing), and
// the app the hidden --generate-man and --generate-bash-completion, which print and end
// the parse with CLI::Success.
void AddDocsAndUserWorkdir(CLI::App& app, std::string& workdir);

std::string ManPage(const CLI::App& app);
std::string BashCompletion(const CLI::App& app);

}  // namespace stanset::cli
