// The working folder of a start from the desktop's menu, for the programs without Qt.
#pragma once

#include <string>

namespace stanset {

// $XDG_DATA_HOME/stanset, else ~/.local/share/stanset: what Qt's generic data location
// gives the window program. Not created here.
std::string UserWorkDir();

}  // namespace stanset
