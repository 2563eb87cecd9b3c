// The program speaks Russian whatever the desktop's language: its own texts are Russian,
// and so must be Qt's (standard buttons, file dialogs), dates and the calendar.
#pragma once

namespace stanset {

// Sets the default locale and installs Qt's Russian translations into the running
// application. False when those translations are not installed: Qt's texts stay English.
bool UseRussian();

}  // namespace stanset
