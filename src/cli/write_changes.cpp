#include "cli/write_changes.h"

#include "files/config_file.h"

namespace stanset::cli {

std::vector<TTableChanges> WriteChanges(const TMainClass& e, const TDataStream& d,
                                        const std::array<const TTableImage*, kTableCount>& before,
                                        const TSelection& selection) {
    TSelection known{};
    bool any = false;
    for (int t = 0; t < kTableCount; ++t) {
        known[t] = selection[t] && before[t];
        any = any || known[t];
    }
    std::vector<std::string> lines;
    if (any) {
        // Both sides decoded alike from blocks, the engine's own where nothing else is
        // compared: the blocks are what a write sends, and a field one table shows from
        // another (a line's program number) then differs only where that other table is
        // compared and differs, whatever a partial read left of it in the model.
        std::array<TTableImage, kTableCount> own;
        std::array<const TTableImage*, kTableCount> sent{}, held{};
        for (int t = 0; t < kTableCount; ++t) {
            own[t] = TakeTable(e, t, 0);
            sent[t] = &own[t];
            held[t] = known[t] ? before[t] : &own[t];
        }
        TScratchEngine exchange(e), written(e);
        exchange.Decode(e, held, d);
        written.Decode(e, sent, d);
        const TRWFileStatus none;
        lines = DiffConfigurations(DumpConfiguration(exchange.Engine(), exchange.Data(), none, known),
                                   DumpConfiguration(written.Engine(), written.Data(), none, known));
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

std::array<const TTableImage*, kTableCount> TablesOf(const TBaseline& baseline, const TMainClass& e) {
    std::array<const TTableImage*, kTableCount> tables{};
    if (baseline.Exchange().Model != e.Identity.Model) return tables;
    for (int t = 0; t < kTableCount; ++t) tables[t] = baseline.Of(t);
    return tables;
}

}  // namespace stanset::cli
