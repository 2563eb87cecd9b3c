// The stores into a configuration as steps that can be taken back and made again: what
// each step changed in the tables' blocks and in the names, and the flags as they were.
#pragma once

#include <array>
#include <deque>
#include <optional>
#include <string>

#include "engine/exchange_snapshot.h"
#include "files/names_list.h"

namespace stanset {

class THistory {
public:
    static constexpr std::size_t kSteps = 100;

    // A read or a load: what is held now is where the history starts; earlier steps go.
    void Start(const TMainClass& e, const TDataStream& d);
    // The tables and names as the start left them, decoded anew.
    std::shared_ptr<const TDataStream> StartModel(const TMainClass& e, const TDataStream& d) const;
    // After a store: the tables and names that differ from the end of the last step become
    // one step, named what (empty: after the tables it touched); the steps undone go. False
    // when nothing differs; before a start, what is held becomes the start.
    bool Record(const TMainClass& e, const TDataStream& d, std::string what = {});

    bool CanUndo() const { return done_ > 0; }
    bool CanRedo() const { return done_ < steps_.size(); }
    const std::string& UndoName() const;
    const std::string& RedoName() const;
    // Puts back the tables and names as they were before the last step (or after the next),
    // the model decoded again from them; false when there is no such step. A names file
    // that could not be written is told by the names list's WriteFailed.
    bool Undo(TMainClass& e, TDataStream& d);
    bool Redo(TMainClass& e, TDataStream& d);

private:
    struct TFlags {
        std::array<bool, kTableCount> changed{}, notSaved{}, notRead{};
    };
    // The whole configuration as the last step left it.
    struct TState {
        std::array<TTableImage, kTableCount> tables;
        std::optional<TNamesList> names;
        TFlags flags;
    };
    // One side of a step: only the tables (and the names) it touched.
    struct TSide {
        std::array<std::optional<TTableImage>, kTableCount> tables;
        std::optional<TNamesList> names;
        TFlags flags;
    };
    struct TStep {
        std::string name;
        TSide before, after;
    };

    static TState Take(const TMainClass& e, const TDataStream& d);
    void Apply(TMainClass& e, TDataStream& d, const TSide& to, const TSide& from);

    TState current_;
    std::array<TTableImage, kTableCount> start_;
    std::optional<TNamesList> startNames_;
    std::deque<TStep> steps_;
    std::size_t done_ = 0;  // the steps that can be undone are the first done_
    bool started_ = false;
};

}  // namespace stanset
