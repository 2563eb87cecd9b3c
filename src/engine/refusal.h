// The shape of an editor rule's answer: accepted, or refused with the message the person
// sees.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace stanset {

// A value the editor does not take: the message the person sees, with its caption. A
// refusal that only a script can meet (the window offers no way to enter the value) has
// no caption.
struct TRefusal {
    std::string Message;
    std::string Caption;
};
// Empty: accepted.
using TCheck = std::optional<TRefusal>;

inline TCheck Refuse(std::string message, std::string caption = {}) {
    return TRefusal{std::move(message), std::move(caption)};
}

}  // namespace stanset
