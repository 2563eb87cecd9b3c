/*
 * Builds the path of the per-user data folder from the environment, falling back to the password
 * database and then to the root folder.
 */
#include "cli/user_workdir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace stanset {

std::string UserWorkDir() {
    // XDG base directories ignore a relative XDG_DATA_HOME.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
        return std::string(data) + "/stanset";
    std::string home;
    if (const char* h = std::getenv("HOME"); h && h[0] != '\0') home = h;
    else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    if (home.empty()) home = "/";
    // Drops one trailing slash, so a home of "/" gives "/.local/share/stanset" with no doubled
    // slash.
    if (home.back() == '/') home.pop_back();
    return home + "/.local/share/stanset";
}

}  // namespace stanset
