/*
 * Turns table indexes into the captions of their selection boxes. From the engine's NotRead flags
 * it builds the refusal that keeps a window shut and the status-bar line. A window counts a table
 * if it either decodes or encodes it, so a table it only stores into still blocks it.
 */
#include "engine/table_gate.h"

namespace stanset {

namespace {

// The order of the engine's changed flags.
constexpr std::array<const char*, kTableCount> kCaptions = {
    "Установки АЛ",          "Установка СЛ",              "Установки групп",    "Таблицы наведения",
    "Общесистемные установки", "Таблицы домофонов",       "Таблицы ГГС",        "Таблица переадресаций",
    "Flash установки",       "Общая записная книжка",     "Групповые записные книжки", "Программные номера",
    "Быстрый сбор конференции", "Таблицы кнопок СТА",     "Временные установки", "Черно-белая книжка",
};

}  // namespace

const char* TableCaption(int table) {
    // Any index outside 0..kTableCount-1 gives an empty caption instead of reading past the array.
    return table >= 0 && table < kTableCount ? kCaptions[static_cast<std::size_t>(table)] : "";
}

std::string TableList(const std::array<bool, kTableCount>& tables) {
    std::string out;
    for (int t = 0; t < kTableCount; ++t) {
        if (!tables[static_cast<std::size_t>(t)]) continue;
        if (!out.empty()) out += ", ";
        out += TableCaption(t);
    }
    return out;
}

std::string NotReadRefusal(const TMainClass& e, const TWindowTables& window) {
    std::array<bool, kTableCount> missing{};
    int count = 0;
    for (int t = 0; t < kTableCount; ++t) {
        const bool used = Holds(window.decodes, t) || Holds(window.encodes, t);
        if (used && e.NotRead[static_cast<std::size_t>(t)]) {
            missing[static_cast<std::size_t>(t)] = true;
            ++count;
        }
    }
    if (count == 0) return {};
    // One missing table gets a singular sentence with its caption in quotes; two or more are
    // listed in parentheses, joined by TableList.
    if (count == 1) return "Таблица «" + TableList(missing) + "» не прочитана из АТС: прочитайте её снова.";
    return "Таблицы не прочитаны из АТС (" + TableList(missing) + "): прочитайте их снова.";
}

std::string NotReadStatus(const TMainClass& e) {
    const std::string list = TableList(e.NotRead);
    return list.empty() ? std::string() : "Не прочитаны: " + list;
}

}  // namespace stanset
