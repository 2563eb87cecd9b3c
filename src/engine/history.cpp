/*
 * Keeps undo and redo over stores into a configuration. Take captures every table's blocks, a copy
 * of the names and the engine's change flags. Start makes that capture the origin, and Record
 * compares each new capture with the last one, keeping only the tables and names that differ as a
 * step. Undo and Redo hand one side of a step to Apply, which puts the blocks back, reconciles the
 * flags and decodes the model again. The first Record performs the start if none was made.
 */
#include "engine/history.h"

#include <algorithm>
#include <utility>

#include "engine/table_gate.h"
#include "link/codecs.h"

namespace stanset {

namespace {

// The tables' captions; a store on the lines names its line, or how many it changed.
std::string DescribeStep(const std::array<bool, kTableCount>& tables, const std::optional<TTableImage>& before,
                         const std::optional<TTableImage>& after, const std::string& model) {
    std::string name = TableList(tables);
    // No table touched means only the names changed, and the step is captioned for them.
    if (name.empty()) return "Имена";
    // Only the lines table's blocks are examined for a line count. Any other store keeps the table
    // caption alone.
    if (!before || !after || !before->image || !after->image) return name;
    const TRawImage &x = *before->image, &y = *after->image;
    int changed = 0, last = -1;
    // Blocks are compared up to the shorter image. A block counts as changed when either its count
    // or its payload differs.
    for (int i = 0; i < x.BlockCount() && i < y.BlockCount(); ++i) {
        if (x.Counts[i] == y.Counts[i] && std::ranges::equal(x.Payload(i), y.Payload(i))) continue;
        ++changed;
        last = i;
    }
    // Three changed blocks, for example, give the caption followed by a line count of 3.
    if (changed > 1) return name + ", линий: " + std::to_string(changed);
    // With exactly one changed block, its index is turned into a line number. A result of 0 or
    // below leaves the caption as it is.
    if (const int number = changed == 1 ? LineIndexToNumber(model, last) : -1; number > 0)
        name += ", линия " + std::to_string(number);
    return name;
}

}  // namespace

THistory::TState THistory::Take(const TMainClass& e, const TDataStream& d) {
    TState state;
    // Time 0: these images are not known to be held by any exchange.
    for (int t = 0; t < kTableCount; ++t) state.tables[t] = TakeTable(e, t, 0);
    if (d.NamesList) state.names = *d.NamesList;
    state.flags = {e.Changed, e.NotSaved, e.NotRead};
    return state;
}

void THistory::Start(const TMainClass& e, const TDataStream& d) {
    current_ = Take(e, d);
    // The start is kept apart from current_, so StartModel can rebuild it after many steps.
    start_ = current_.tables;
    startNames_ = current_.names;
    steps_.clear();
    done_ = 0;
    started_ = true;
}

std::shared_ptr<const TDataStream> THistory::StartModel(const TMainClass& e, const TDataStream& d) const {
    std::array<const TTableImage*, kTableCount> tables{};
    // Every start table is given, so the scratch decode fills the whole model.
    for (int t = 0; t < kTableCount; ++t) tables[t] = &start_[t];
    TScratchEngine scratch(e);
    scratch.Decode(e, tables, d);
    std::shared_ptr<TDataStream> model = scratch.TakeData();
    // The names as they were then, not the live ones that stores change.
    if (startNames_) model->NamesList = std::make_shared<TNamesList>(startNames_->InMemory());
    return model;
}

bool THistory::Record(const TMainClass& e, const TDataStream& d, std::string what) {
    if (!started_) {
        Start(e, d);
        // The first call only sets the start and records no step.
        return false;
    }
    TState now = Take(e, d);
    TStep step;
    std::array<bool, kTableCount> touched{};
    bool any = false;
    for (int t = 0; t < kTableCount; ++t) {
        if (SameBlocks(now.tables[t], current_.tables[t])) continue;
        // Moving out of current_ is harmless, because current_ is replaced by the new capture
        // below.
        step.before.tables[t] = std::move(current_.tables[t]);
        step.after.tables[t] = now.tables[t];
        touched[t] = any = true;
    }
    if (now.names && current_.names && !now.names->SameNames(*current_.names)) {
        step.before.names = std::move(current_.names);
        step.after.names = now.names;
        any = true;
    }
    // Flags and current_ move forward even when nothing differs, so the next step compares against
    // this capture.
    step.before.flags = current_.flags;
    step.after.flags = now.flags;
    current_ = std::move(now);
    if (!any) return false;

    step.name = what.empty() ? DescribeStep(touched, step.before.tables[kTabLines], step.after.tables[kTabLines],
                                            e.Identity.Model)
                              : std::move(what);
    // A new step drops every undone step, which ends the redo chain.
    steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(done_), steps_.end());
    steps_.push_back(std::move(step));
    // Past 100 steps, the oldest is dropped. done_ then points at the end of the trimmed list.
    if (steps_.size() > kSteps) steps_.pop_front();
    done_ = steps_.size();
    return true;
}

const std::string& THistory::UndoName() const {
    // A static empty string keeps the returned reference valid when there is no step.
    static const std::string none;
    return CanUndo() ? steps_[done_ - 1].name : none;
}

const std::string& THistory::RedoName() const {
    static const std::string none;
    return CanRedo() ? steps_[done_].name : none;
}

bool THistory::Undo(TMainClass& e, TDataStream& d) {
    if (!CanUndo()) return false;
    // done_ is lowered first, so it indexes the step being taken back.
    --done_;
    Apply(e, d, steps_[done_].before, steps_[done_].after);
    return true;
}

bool THistory::Redo(TMainClass& e, TDataStream& d) {
    if (!CanRedo()) return false;
    // Redo applies the step at done_ before advancing past it.
    Apply(e, d, steps_[done_].after, steps_[done_].before);
    ++done_;
    return true;
}

void THistory::Apply(TMainClass& e, TDataStream& d, const TSide& to, const TSide& from) {
    for (int t = 0; t < kTableCount; ++t) {
        // Only the tables this side carries are put back. The others stay as they are.
        if (!to.tables[t]) continue;
        PutTable(e, t, *to.tables[t]);
        current_.tables[t] = *to.tables[t];
        e.NotRead[t] = to.flags.notRead[t];
        // A write or a save since the step left the exchange or the file holding what is
        // being replaced: the table differs from it again.
        e.Changed[t] = e.Changed[t] == from.flags.changed[t] ? to.flags.changed[t] : true;
        e.NotSaved[t] = e.NotSaved[t] == from.flags.notSaved[t] ? to.flags.notSaved[t] : true;
    }
    // Names are restored only when the step touched them and the model has a list.
    if (to.names && d.NamesList) {
        d.NamesList->TakeNames(*to.names);
        current_.names = *d.NamesList;
    }
    // The model is decoded again from the restored blocks.
    DecodeHeld(e, d);
    // The flags are captured after the restore, so the next Record compares against them.
    current_.flags = {e.Changed, e.NotSaved, e.NotRead};
}

}  // namespace stanset
