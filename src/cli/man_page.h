// Manual pages in roff, built from the programs' own option tables so that a page never
// lags behind the options. Standard C++ only: the simulator and the window program use it too.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace stanset::docs {

// One option or item: "--model NAME" and what it does.
struct TManEntry {
    std::string term;
    std::string text;
};

struct TManSection {
    explicit TManSection(std::string t, bool sub = false) : title(std::move(t)), subsection(sub) {}
    std::string title;
    bool subsection = false;  // .SS below the section before it
    std::vector<std::string> paragraphs;
    std::vector<TManEntry> entries;
    std::vector<std::string> closing;  // paragraphs after the entries
    std::string roff;                  // written as it is, last
};

struct TManPage {
    TManPage(std::string n, std::string s) : name(std::move(n)), summary(std::move(s)) {}
    std::string name;     // stanset-cli
    std::string summary;  // one line for the NAME section
    std::vector<std::string> synopsis;
    std::vector<TManSection> sections;
};

std::string Roff(const TManPage& page, const std::string& version);

// The options of a usage text of the form "  --opt ARG    what it does" (continuation
// lines indented further); its other lines become paragraphs.
TManSection OptionsFromUsage(const std::string& usage);

// Texts shared by the pages: where the working folder is, what lies in it, the serial-port
// access a user needs.
TManSection WorkingFolderSection(bool userWorkdirOption);
TManSection SerialPortSection();
TManSection SeeAlsoSection(const std::string& self);

// The pages of the window program and of the simulator around their usage texts.
std::string WindowManPage(const std::string& usage, const std::string& version);
std::string SimulatorManPage(const std::string& usage, const std::string& version);

}  // namespace stanset::docs
