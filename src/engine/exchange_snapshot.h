// Tables as an exchange held them: what a write reads before it sends (the backup, the
// blocks that changed) and what the window remembers as last read or written (the baseline
// of the changes shown before a write).
#pragma once

#include <array>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/data_stream.h"
#include "engine/main_class.h"

namespace stanset {

// One table's raw blocks; the quick conferences are slots, not an image.
struct TTableImage {
    std::optional<TRawImage> image;
    std::array<TConferenceSlot, TQuickConfCommand::maxRecords> conferences{};
    std::time_t time = 0;  // when the exchange was known to hold it
};

TTableImage TakeTable(const TMainClass& e, int table, std::time_t when);
void PutTable(TMainClass& e, int table, const TTableImage& held);
bool SameBlocks(const TTableImage& a, const TTableImage& b);

// The header blocks an exchange was read with and the tables read.
struct TExchangeSnapshot {
    TIdentReply Reply;
    TStatusAndOptions Identity;
    TRawImage TimeDefaults{1, 100};
    TCompositionImage Composition;
    std::array<std::uint8_t, 5> ConfParams{};
    std::array<std::optional<TTableImage>, kTableCount> Tables;

    bool Holds(int table) const { return Tables[static_cast<std::size_t>(table)].has_value(); }
    const TTableImage* Of(int table) const { return Holds(table) ? &*Tables[static_cast<std::size_t>(table)] : nullptr; }
    std::array<bool, kTableCount> Held() const;
};

// Whether two identities are the same exchange: model, firmware and serial number.
bool SameExchange(const TStatusAndOptions& a, const TStatusAndOptions& b);

// What the connected exchange is known to hold, table by table, for the program's run.
class TBaseline {
public:
    // After a read-all or write-all, from the engine's outcomes: a table done is taken (as
    // read, or as sent), a failed one dropped; another exchange drops them all. A write's
    // own read (its backup) counts for the tables it read but did not send.
    void Update(const TMainClass& e, std::time_t when);
    const TTableImage* Of(int table) const {
        const auto& t = tables_[static_cast<std::size_t>(table)];
        return t ? &*t : nullptr;
    }
    const TStatusAndOptions& Exchange() const { return exchange_; }
    void Clear() { tables_.fill(std::nullopt); }

private:
    TStatusAndOptions exchange_;
    bool known_ = false;
    std::array<std::optional<TTableImage>, kTableCount> tables_;
};

// An engine on no line, for decoding or saving tables the live engine does not hold: the
// baseline, the read a write made before it sent. It starts in the live engine's working
// folder, which exists already.
class TScratchEngine {
public:
    explicit TScratchEngine(const TMainClass& live);
    ~TScratchEngine();
    TScratchEngine(const TScratchEngine&) = delete;
    TScratchEngine& operator=(const TScratchEngine&) = delete;

    // The live engine's header with these tables, decoded into a model that shares the
    // live model's names; the tables not given stay empty.
    void Decode(const TMainClass& live, const std::array<const TTableImage*, kTableCount>& tables,
                const TDataStream& liveData);
    // The snapshot's own header and tables, for a file.
    void Load(const TExchangeSnapshot& snapshot);

    TMainClass& Engine() { return *engine_; }
    TDataStream& Data() { return *data_; }
    // The model, for keeping beyond the scratch engine; Data() is empty afterwards.
    std::unique_ptr<TDataStream> TakeData() { return std::exchange(data_, std::make_unique<TDataStream>()); }

private:
    struct TParts;
    std::unique_ptr<TParts> parts_;
    TMainClass* engine_ = nullptr;
    std::unique_ptr<TDataStream> data_;
};

}  // namespace stanset
