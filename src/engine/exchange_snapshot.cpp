/*
 * Moves single tables between an engine and held images, and keeps what the connected exchange is
 * known to hold. TakeTable and PutTable copy one table's raw blocks in and out of a TTableImage; a
 * table with no raw image uses the quick-conference slots instead. SameBlocks compares two such
 * images. TBaseline::Update folds the per-table outcomes of a read or write into the baseline.
 * TScratchEngine builds an engine on no line and fills its header from the live engine or a
 * snapshot before it decodes or takes tables.
 */
#include "engine/exchange_snapshot.h"

#include <algorithm>

namespace stanset {

namespace {

bool SameSlots(const TConferenceSlot& a, const TConferenceSlot& b) {
    // Two absent slots are equal whatever their stale entries and data hold.
    return a.Present == b.Present && (!a.Present || (a.Entries == b.Entries && a.Data == b.Data));
}

}  // namespace

TTableImage TakeTable(const TMainClass& e, int table, std::time_t when) {
    TTableImage held;
    held.time = when;
    // A table the engine keeps no raw image of is held as the conference slots.
    if (const TRawImage* image = e.ImageOf(table)) held.image = *image;
    else held.conferences = e.QuickConf;
    return held;
}

void PutTable(TMainClass& e, int table, const TTableImage& held) {
    if (TRawImage* image = e.ImageOf(table)) {
        // A held image with no blocks leaves the engine's image as it was.
        if (held.image) *image = *held.image;
    } else {
        e.QuickConf = held.conferences;
    }
}

bool SameBlocks(const TTableImage& a, const TTableImage& b) {
    if (a.image.has_value() != b.image.has_value()) return false;
    // Both arrays have the same fixed size, so the start of b is enough.
    if (!a.image) return std::equal(a.conferences.begin(), a.conferences.end(), b.conferences.begin(), SameSlots);
    const TRawImage &x = *a.image, &y = *b.image;
    // Checking the block counts first keeps the payload loop inside both images.
    if (x.BlockCount() != y.BlockCount() || x.Counts != y.Counts) return false;
    for (int i = 0; i < x.BlockCount(); ++i)
        if (!std::ranges::equal(x.Payload(i), y.Payload(i))) return false;
    return true;
}

std::array<bool, kTableCount> TExchangeSnapshot::Held() const {
    std::array<bool, kTableCount> held{};
    for (int t = 0; t < kTableCount; ++t) held[t] = Holds(t);
    return held;
}

bool SameExchange(const TStatusAndOptions& a, const TStatusAndOptions& b) {
    return a.Model == b.Model && a.Version == b.Version && a.Serial == b.Serial;
}

void TBaseline::Update(const TMainClass& e, std::time_t when) {
    // Unless the engine has identified an exchange or holds a write's own read, there is nothing
    // to record.
    if (!e.Identified && !e.LastWriteRead) return;
    // A different model, firmware or serial number means another exchange, so every held table is
    // dropped.
    if (!known_ || !SameExchange(exchange_, e.Identity)) {
        Clear();
        exchange_ = e.Identity;
        known_ = true;
    }
    for (int t = 0; t < kTableCount; ++t) {
        auto& held = tables_[static_cast<std::size_t>(t)];
        switch (e.Outcomes[t]) {
            case TTableOutcome::Done:
            // An absent table is taken as well, recording what the engine holds for it.
            case TTableOutcome::Absent: held = TakeTable(e, t, when); break;
            case TTableOutcome::Failed: held.reset(); break;
            case TTableOutcome::NotRun:
                // A table not run keeps its earlier entry, unless the write's backup read it.
                if (e.LastWriteRead && e.LastWriteRead->Holds(t)) held = *e.LastWriteRead->Of(t);
                break;
        }
    }
}

struct TScratchEngine::TParts {
    TNoLine line;
    TQuietInteraction ui;
    std::unique_ptr<TMainClass> engine;
};

TScratchEngine::TScratchEngine(const TMainClass& live) : parts_(std::make_unique<TParts>()) {
    // The engine gets its own quiet interaction and a no-line link. Members are destroyed in
    // reverse order, so the engine goes before the line and ui it refers to.
    parts_->engine =
        std::make_unique<TMainClass>(parts_->ui, TEngineOptions{live.Identity.WorkDir, {}, &parts_->line});
    engine_ = parts_->engine.get();
    data_ = std::make_unique<TDataStream>();
}

TScratchEngine::~TScratchEngine() = default;

void TScratchEngine::Decode(const TMainClass& live, const std::array<const TTableImage*, kTableCount>& tables,
                            const TDataStream& liveData) {
    TMainClass& e = *engine_;
    e.Identity = live.Identity;
    e.Reply = live.Reply;
    e.VersionFlags = live.VersionFlags;
    e.TimeDefaults = live.TimeDefaults;
    e.Composition = live.Composition;
    e.ConfParams = live.ConfParams;
    e.Identified = live.Identified;
    // A fresh model on every call keeps tables from an earlier decode out. Only the names list and
    // status are shared with the live model.
    data_ = std::make_unique<TDataStream>();
    data_->NamesList = liveData.NamesList;
    data_->Status = liveData.Status;
    std::array<bool, kTableCount> given{};
    for (int t = 0; t < kTableCount; ++t) {
        if (!tables[t]) continue;
        PutTable(e, t, *tables[t]);
        given[t] = true;
    }
    // Only the tables marked in given are decoded; the rest keep the empty model's defaults.
    DecodeTables(e, *data_, given);
}

void TScratchEngine::Load(const TExchangeSnapshot& snapshot) {
    TMainClass& e = *engine_;
    // The scratch engine keeps its own working folder rather than the one saved in the snapshot.
    const std::string workDir = e.Identity.WorkDir;
    e.Identity = snapshot.Identity;
    e.Identity.WorkDir = workDir;
    e.Reply = snapshot.Reply;
    // The version flags are rebuilt from the snapshot's model and firmware instead of being copied
    // from the live engine.
    e.VersionFlags = std::make_shared<TTableVerRWFlags>(MakeTableVerRWFlags(e.Identity.Model, e.Identity.Version));
    e.TimeDefaults = snapshot.TimeDefaults;
    e.Composition = snapshot.Composition;
    e.ConfParams = snapshot.ConfParams;
    e.Identified = true;
    for (int t = 0; t < kTableCount; ++t)
        if (const TTableImage* held = snapshot.Of(t)) PutTable(e, t, *held);
}

}  // namespace stanset
