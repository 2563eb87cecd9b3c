#include "cli/write_changes.h"

#include "files/config_file.h"

namespace stanset::cli {

std::vector<TTableChanges> WriteChanges(const TMainClass& e, const TDataStream& d,
                                        const std::array<const TTableImage*, kTableCount>& before,
                                        const TSelection& selection) {
    TSelection known{};
    std::array<const TTableImage*, kTableCount> given{};
    bool any = false;
    for (int t = 0; t < kTableCount; ++t) {
        known[t] = selection[t] && before[t];
        if (known[t]) given[t] = before[t];
        any = any || known[t];
    }
    std::vector<std::string> lines;
    if (any) {
        TScratchEngine held(e);
        held.Decode(e, given, d);
        // The identity is the exchange's on one side and the file's on the other: only the
        // tables are compared.
        const TRWFileStatus none;
        TJson a = DumpConfiguration(held.Engine(), held.Data(), none, known);
        TJson b = DumpConfiguration(e, d, none, known);
        a.erase("identity");
        b.erase("identity");
        lines = DiffConfigurations(a, b);
    }
    std::vector<TTableChanges> out;
    for (const TCliTable& t : kCliTables) {
        if (!selection[t.index]) continue;
        TTableChanges changes{t.index, known[t.index], known[t.index] ? before[t.index]->time : 0, {}};
        const std::string name = t.name;
        for (const std::string& line : lines)
            if (line.compare(0, name.size(), name) == 0 && line.size() > name.size() &&
                (line[name.size()] == ' ' || line[name.size()] == ':'))
                changes.lines.push_back(line);
        out.push_back(std::move(changes));
    }
    return out;
}

std::array<const TTableImage*, kTableCount> TablesOf(const TExchangeSnapshot& read) {
    std::array<const TTableImage*, kTableCount> tables{};
    for (int t = 0; t < kTableCount; ++t) tables[t] = read.Of(t);
    return tables;
}

std::array<const TTableImage*, kTableCount> TablesOf(const TBaseline& baseline) {
    std::array<const TTableImage*, kTableCount> tables{};
    for (int t = 0; t < kTableCount; ++t) tables[t] = baseline.Of(t);
    return tables;
}

}  // namespace stanset::cli
