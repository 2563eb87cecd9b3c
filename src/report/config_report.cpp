/*
 * Turns the engine's decoded configuration into fifteen in-memory sheets, one writer function per
 * sheet, each made of cells, column widths, row heights and framed ranges. BuildReport first
 * decides from the table gaps which sheets are left out. It then fills the composition sheet, adds
 * a note there naming the tables that were left out, and fills the line list and each selected
 * optional sheet through FillSheet, which clears the sheet and dispatches by index. Every writer
 * reads the model through a TSource, which bundles the engine, the data stream and the model name.
 * TSource turns directory numbers into line or trunk record indexes and yields -1 or an empty
 * record instead of letting a conversion error escape. The helpers at the end format dates,
 * seconds and the report's file path.
 */
#include "report/config_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tables/features/time_settings.h"

namespace stanset::report {

// clang-format off
const std::array<const char*, kSheets> kSheetNames{
    "Состав АТС", "АЛ", "Установки АЛ", "СЛ", "Группы", "Наведение", "Общесистемные", "Домофоны", "ГГС",
    "Переадресация", "Общая_зап._книжка", "Гр._зап._книжки", "Конференции", "Временные_установки",
    "Черно-белые_списки",
};

// Runs parallel to kSheetNames from its third entry, so kSheetTables[k] is the table of sheet 2+k
// (0-based): kTabLines pairs with "Установки АЛ".
const std::array<TTableIndex, kOptionalSheets> kSheetTables{
    kTabLines, kTabTrunks, kTabGroups, kTabDirections, kTabAllSys, kTabIntercoms, kTabGGS, kTabRedirects,
    kTabCommonBook, kTabGroupBooks, kTabQuickConf, kTabTimeSettings, kTabBWBooks,
};
// clang-format on

void TSheet::Frame(int c1, int r1, int c2, int r2) {
    // A reversed range or one starting at a negative address is dropped without notice; Frame(3,
    // 5, 2, 6) stores nothing.
    if (c1 > c2 || r1 > r2 || c1 < 0 || r1 < 0) return;
    Frames.push_back({c1, r1, c2, r2});
}

// Cells is keyed by (row, column), so the lookup swaps the caller's argument order.
const TCell* TSheet::At(int col, int row) const {
    const auto it = Cells.find({row, col});
    return it == Cells.end() ? nullptr : &it->second;
}

namespace {

using std::to_string;

// The legend items 1-25 of the line and group sheets name these triggers.
constexpr std::array<int, 25> kItemTrigger{0,  1,  2,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                           17, 18, 19, 20, 21, 22, 23, 24, 3,  4,  5,  6};

// Shared by the line and group sheets: items 1-25 are the trigger columns B-Z, and items 26-28 are
// the priority, loudspeaker number and direct call written to AA-AC.
constexpr std::array<const char*, 28> kLineLegend{
    "1 - Запрет инициирования второго соединения",
    "2 - Разрешение DTMF набора",
    "3 - Запрет сигналов \"Требование соединения\"",
    "4 - Запрет переадресации",
    "5 - Разрешение включения режима \"Не беспокоить\"",
    "6 - Запрет включения ГГС",
    "7 - Запрет использования заказа соединения",
    "8 - Запрет перехвата неопределенного вызова",
    "9 - Разрешение вызова всех ГГС",
    "10 - Ограничение выхода на все СЛ",
    "11 - Ограничение выхода на междугороднюю связь",
    "12 - Ограничение выхода на международную связь",
    "13 - Запрет использования автодозвона",
    "14 - Режим \"Факс\"",
    "15 - Русификация СТА",
    "16 - Доступ к 1-й секции белой книжки",
    "17 - Доступ ко 2-й секции белой книжки",
    "18 - Доступ к 3-й секции белой книжки",
    "19 - Доступ к 4-й секции белой книжки",
    "20 - Доступ к 5-й секции белой книжки",
    "21 - Доступ к черной книжке",
    "22 - Домофон 1",
    "23 - Домофон 2",
    "24 - Домофон 3",
    "25 - Домофон 4",
    "26 - Приоритет",
    "27 - Номер ГГС",
    "28 - Прямой вызов",
};

// Items 1-18 match kTrunkFlags in order; items 19-25 are the single values TrunkSettings writes to
// columns T-Z.
constexpr std::array<const char*, 25> kTrunkLegend{
    "1 - Запрет исходящей связи по СЛ",
    "2 - Разрешение автоотключения СЛ",
    "3 - Режим \"Факс\"",
    "4 - Разрешение тарификации вх. соединений",
    "5 - Разрешение тонального набора",
    "6 - Разрешение замещения сигнала",
    "7 - Разрешение отбоя вх. вызова",
    "8 - Режим DISA",
    "9 - Запрет тариф. немеждугородних исх. соединений",
    "10 - Запрет откл. DISA при обнаружении сигнала \"Отбой\"",
    "11 - Разрешение подачи сигнала в СЛ при вкл. DISA",
    "12 - Запрет паузы после цифры межгорода при автонаборе",
    "13 - Направление 01",
    "14 - Направление 02",
    "15 - Направление 03",
    "16 - Направление 04",
    "17 - Направление 05",
    "18 - Направление 9",
    "19 - Дневная таблица наведения",
    "20 - Ночная таблица наведения",
    "21 - Тип СЛ",
    "22 - Цифра межгорода",
    "23 - Автонабор",
    "24 - Номер сблокированной СЛ",
    "25 - Имя СЛ",
};

// Pointers to members let TrunkSettings test the flags in a loop; flag f lands in column 1+f, so
// Dir9 (f = 17) fills column S. The order must follow kTrunkLegend.
constexpr std::array<std::uint8_t TSL::*, 18> kTrunkFlags{
    &TSL::OutgoingCall,    &TSL::AutoOFFSL,         &TSL::FAX,          &TSL::TarINCall,
    &TSL::ToneDial,        &TSL::ReplacementSignal, &TSL::RetreatInCall, &TSL::DISA,
    &TSL::NotInterCityTar, &TSL::OFFDISAForRetreatSignal, &TSL::SignalToSLForDISA, &TSL::ActivePauseAfter8,
    &TSL::Dir01,           &TSL::Dir02,             &TSL::Dir03,        &TSL::Dir04,
    &TSL::Dir05,           &TSL::Dir9,
};

// A label and the flag whose truth puts an "X" beside it.
struct TAllSysRow {
    const char* label;
    std::uint8_t TAllSys::*flag;
};
// These fill rows 2-8 in order; AllSys writes the two mode times at the fixed rows 9 and 10, so an
// eighth entry would overwrite the first of them.
constexpr std::array<TAllSysRow, 7> kAllSysRows{{
    {"Равномерная загрузка СЛ", &TAllSys::UniformTrunkLoad},
    {"Глобальное разрешение тарификации входящих соединений", &TAllSys::IncomingBilling},
    {"Глобальное разрешение тонального набора", &TAllSys::ToneDialling},
    {"Глобальный запрет тарификации немеждугородних исходящих соединений", &TAllSys::NoLocalOutgoingBilling},
    {"Запрет программирования с ТА основным способом", &TAllSys::NoPhoneProgramming},
    {"Разрешение автоматического стирания старых записей тарификации", &TAllSys::AutoEraseBilling},
    {"Глобальное разрешение подачи сигнала в СЛ при включении DISA", &TAllSys::DisaTrunkSignal},
}};

// Six sections of ten numbers each; section sec reads BWBook.Numbers[10*sec .. 10*sec+9].
constexpr std::array<const char*, 6> kBWSections{
    "1-я секция белого списка", "2-я секция белого списка", "3-я секция белого списка",
    "4-я секция белого списка", "5-я секция белого списка", "Черный список",
};

// What every sheet writer needs to hand.
struct TSource {
    // References only: a TSource is built on the stack in FillSheet and lives no longer than that
    // call.
    const TMainClass& e;
    const TDataStream& d;
    const std::string& model;

    // A negative index, as LineIndex gives for an unknown number, or a missing name list yields an
    // empty string instead of a lookup.
    std::string Name(TNameFile file, int index) const {
        return index >= 0 && d.NamesList ? d.NamesList->NameOf(file, index) : std::string();
    }
    // 0-based line record of a directory number, -1 when the numbering has none.
    int LineIndex(int number) const {
        try {
            // The conversion returns a 1-based record, hence the minus one; a result outside Lines
            // and a conversion error both become -1.
            const int i = NumberToLineIndex(to_string(number), model) - 1;
            return i >= 0 && i < static_cast<int>(d.Lines.size()) ? i : -1;
        } catch (const EConvertError&) {
            return -1;
        }
    }
    int TrunkIndex(int number) const {
        try {
            // The trunk conversion's result is used as it stands, without the shift the line index
            // gets, and it is checked against Trunks.
            const int i = NumberToTrunkIndex(to_string(number), model);
            return i >= 0 && i < static_cast<int>(d.Trunks.size()) ? i : -1;
        } catch (const EConvertError&) {
            return -1;
        }
    }
    const TAL& Line(int number) const {
        // A static default record lets callers hold a reference even for a number with no record.
        static const TAL kNone;
        const int i = LineIndex(number);
        return i < 0 ? kNone : d.Lines[static_cast<std::size_t>(i)];
    }
    // The program number lives in the line record of the port; a line with an intercom or a
    // loudspeaker channel attached keeps it.
    const TPort* ProgramPort(int number) const {
        const TPort* attached = nullptr;
        // The first line, STA or trunk port with the number wins at once; the first intercom or
        // loudspeaker port is kept only as a fallback in case no such port follows.
        for (const TPortPtr& p : d.Ports) {
            if (!p || p->Number != number) continue;
            if (p->Kind == kPortLine || p->Kind == kPortSTA || p->Kind == kPortTrunk) return p.get();
            if (!attached && (p->Kind == kPortIntercom || p->Kind == kPortGGS)) attached = p.get();
        }
        return attached;
    }
    std::string WithProgramNumber(int number) const {
        const TPort* p = ProgramPort(number);
        // Number 101 whose port holds program number "25" gives "101(25)"; with no port it gives
        // "101()".
        return to_string(number) + "(" + (p ? p->Line.ProgramNumber : std::string()) + ")";
    }
    // Closed trunks as their numbers, only those the exchange has.
    std::string ClosedTrunks(const std::array<std::uint8_t, lines::kTrunkSlots>& off) const {
        std::string out;
        // Only slots below both the exchange's trunk count and the array size are looked at, and a
        // slot with no trunk number is skipped; with off[0] and off[2] set, the result is their
        // two numbers joined by ", ".
        const int n = std::min<int>(e.Identity.TrunkCount, lines::kTrunkSlots);
        for (int i = 0; i < n; ++i) {
            if (!off[static_cast<std::size_t>(i)] || TrunkIndexToNumber(model, i) < 0) continue;
            if (!out.empty()) out += ", ";
            out += to_string(TrunkIndexToNumber(model, i));
        }
        return out;
    }
    // Null pointers and every other port kind are excluded, so the line sheets list only line and
    // STA ports.
    bool IsLinePort(const TPortPtr& p) const { return p && (p->Kind == kPortLine || p->Kind == kPortSTA); }
};

// Column A, one item per row starting at firstRow.
void Legend(TSheet& s, int firstRow, const char* const* items, int count) {
    for (int i = 0; i < count; ++i) s.Text(0, firstRow + i, items[i]);
}

// Column headers 1..count in columns B onward, matching the legend numbers above them.
void Numbers(TSheet& s, int row, int count) {
    for (int k = 1; k <= count; ++k) s.Text(k, row, to_string(k));
}

// The title in row 0 carries the model, the serial number and the report time; row 5 holds the
// board table's headings, and row kNoteRow is left for BuildReport's note.
void Composition(TSheet& s, const TSource& src, const TDateTime& now) {
    s.Text(0, 0, "  Программные установки АТС " + src.model + ". Заводской номер АТС: " + src.e.Identity.Serial +
                     ". Дата отчета: " + ReportDateTimeText(now));
    s.Text(0, 3, "СОСТАВ АТС");
    s.Text(0, 5, "Тип платы");
    s.Text(1, 5, "Зав. номер");
    s.Text(2, 5, "Версия ПО");
    s.Text(3, 5, "Дата прошивки");
    s.Width(0, 12);
    s.Width(1, 12);
    s.Width(2, 12);
    s.Width(3, 15);
}

// Below the composition headings, one row left blank.
constexpr int kNoteRow = 7;

// One row per line or STA port, in Ports order, starting at row 4 under the headings of row 3.
void LineList(TSheet& s, const TSource& src) {
    s.Text(0, 2, "СПИСОК АЛ");
    s.Text(0, 3, "Апп.номер");
    s.Text(1, 3, "Прг. номер");
    s.Text(2, 3, "Группа");
    s.Text(3, 3, "Имя АЛ");
    s.Height(3, 25);
    s.Width(0, 10);
    s.Width(1, 10);
    s.Width(2, 10);
    s.Width(3, 40);
    int row = 4;
    for (const TPortPtr& p : src.d.Ports) {
        if (!src.IsLinePort(p)) continue;
        const TAL& line = src.Line(p->Number);
        s.Text(0, row, to_string(p->Number));
        s.Text(1, row, p->Line.ProgramNumber);
        // Groups are shown by number, so index 0 reads 10; -1, no group, leaves the text empty.
        s.Text(2, row, line.GroupIndex == -1 ? std::string() : to_string(line.GroupIndex + 10));
        s.Text(3, row, src.Name(TNameKind::Ports, src.LineIndex(p->Number)));
        ++row;
    }
    s.Frame(0, 3, Col("D"), row);
}

void LineSettings(TSheet& s, const TSource& src) {
    // Built at compile time: the 28 shared items plus a 29th for the closed-trunk column AD.
    static constexpr std::array<const char*, 29> kLegend = [] {
        std::array<const char*, 29> a{};
        for (std::size_t i = 0; i < kLineLegend.size(); ++i) a[i] = kLineLegend[i];
        a[28] = "29 - Запрещенные СЛ";
        return a;
    }();
    s.Text(0, 0, "     УСТАНОВКИ АЛ");
    Legend(s, 2, kLegend.data(), 29);
    s.Text(0, 32, "Номер АЛ");
    Numbers(s, 32, 29);
    s.Width(0, 10);
    // Every column from B to AD gets width 3 first; AC, AD and AE are set afterwards, and the
    // later width replaces the earlier one.
    for (int c = Col("B"); c <= Col("AD"); ++c) s.Width(c, 3);
    s.Width(Col("AC"), 6);
    s.Width(Col("AD"), 12);
    s.Width(Col("AE"), 35);
    int row = 33;
    for (const TPortPtr& p : src.d.Ports) {
        if (!src.IsLinePort(p)) continue;
        const TAL& line = src.Line(p->Number);
        s.Text(0, row, to_string(p->Number) + "(" + p->Line.ProgramNumber + ")");
        // Legend item numbers differ from trigger indexes; kItemTrigger maps them, so item 22
        // (index 21) reads trigger 3.
        for (int item = 0; item < 25; ++item) {
            const auto t = static_cast<std::size_t>(kItemTrigger[static_cast<std::size_t>(item)]);
            // "->" marks a trigger whose TriggerOwn is 0 and "X" one that is set; both together
            // give "->X", and with neither the cell stays unwritten.
            std::string text = line.TriggerOwn[t] == 0 ? "->" : "";
            if (line.Trigger[t] == 1) text += "X";
            if (!text.empty()) s.Text(1 + item, row, text);
        }
        s.Text(Col("AA"), row, to_string(line.Priority));
        s.Text(Col("AB"), row, to_string(line.GGSNumber));
        s.Text(Col("AC"), row, line.DirectCall);
        // The column is written only when at least one trunk is closed.
        if (std::string closed = src.ClosedTrunks(line.SLOff); !closed.empty()) s.Text(Col("AD"), row, closed);
        s.Text(Col("AE"), row, src.Name(TNameKind::Ports, src.LineIndex(p->Number)));
        ++row;
    }
    s.Frame(0, 32, Col("AE"), row);
}

// One row per trunk port from row 29; a trunk number without a record shows the default record's
// values.
void TrunkSettings(TSheet& s, const TSource& src) {
    s.Text(0, 0, "  УСТАНОВКИ СЛ");
    Legend(s, 2, kTrunkLegend.data(), 25);
    s.Text(0, 28, "Номер СЛ");
    Numbers(s, 28, 25);
    // The narrow width is set for B-Z, then X, Y and Z are widened by the later calls.
    for (int c = Col("B"); c <= Col("Z"); ++c) s.Width(c, 3);
    s.Width(Col("X"), 10);
    s.Width(Col("Y"), 6);
    s.Width(Col("Z"), 35);
    static const TSL kNone;
    int row = 29;
    for (const TPortPtr& p : src.d.Ports) {
        if (!p || p->Kind != kPortTrunk) continue;
        const int i = src.TrunkIndex(p->Number);
        const TSL& t = i < 0 ? kNone : src.d.Trunks[static_cast<std::size_t>(i)];
        s.Text(0, row, to_string(p->Number));
        for (std::size_t f = 0; f < kTrunkFlags.size(); ++f)
            if (t.*kTrunkFlags[f]) s.Text(1 + static_cast<int>(f), row, "X");
        // -1 means no table; the cell is then left unwritten, and BlockedWith is handled the same
        // way.
        if (t.DayTable != -1) s.Text(Col("T"), row, to_string(t.DayTable));
        if (t.NightTable != -1) s.Text(Col("U"), row, to_string(t.NightTable));
        s.Text(Col("V"), row, to_string(t.SLType));
        s.Text(Col("W"), row, to_string(t.MGDigit));
        s.Text(Col("X"), row, t.AutoDial);
        if (t.BlockedWith != -1) s.Text(Col("Y"), row, to_string(t.BlockedWith));
        // The name is looked up by the line index of the trunk's number, which is -1, and the name
        // empty, when the line numbering does not cover it.
        s.Text(Col("Z"), row, src.Name(TNameKind::Ports, src.LineIndex(p->Number)));
        ++row;
    }
    s.Frame(0, 28, Col("Z"), row);
}

// Joins at most count items, capped at the array size, with bare commas; with positiveOnly, zero
// and negative values are skipped. {3,0,5} with count 3 gives "3,5", or "3,0,5" without the
// filter.
template <typename T, std::size_t N>
std::string Joined(const std::array<T, N>& items, int count, bool positiveOnly) {
    std::string out;
    for (int i = 0; i < std::min<int>(count, static_cast<int>(N)); ++i) {
        const auto v = items[static_cast<std::size_t>(i)];
        if (positiveOnly && v <= 0) continue;
        if (!out.empty()) out += ",";
        out += to_string(v);
    }
    return out;
}

// One row per group slot from row 36; the legend is the 28 line items plus four group items, and
// triggers show only "X" because no own-flag column exists here.
void GroupSettings(TSheet& s, const TSource& src) {
    s.Text(0, 0, "  УСТАНОВКИ ГРУПП");
    Legend(s, 2, kLineLegend.data(), 28);
    s.Text(0, 30, "29 - Группы для дополнительного перехвата");
    s.Text(0, 31, "30 - Строка группового вызов");
    s.Text(0, 32, "31 - Таблицы наведения группового вызова");
    s.Text(0, 33, "32 - Запрещенные СЛ группы");
    s.Text(0, 35, "Номер Группы");
    Numbers(s, 35, 33);
    for (int c = Col("B"); c <= Col("AH"); ++c) s.Width(c, 2);
    s.Width(Col("A"), 10);
    s.Width(Col("AC"), 6);
    s.Width(Col("AD"), 15);
    s.Width(Col("AE"), 20);
    s.Width(Col("AF"), 8);
    s.Width(Col("AG"), 12);
    s.Width(Col("AH"), 35);
    // Table 0 is shown as "--": day 0 and night 3 give "--, 3".
    const auto table = [](int t) { return t == 0 ? std::string("--") : to_string(t); };
    for (int g = 0; g < groups::kSlots; ++g) {
        const TGroup& group = src.d.Groups[static_cast<std::size_t>(g)];
        const int row = 36 + g;
        // Rows are labelled by group number, slot g plus groups::kFirstNumber.
        s.Text(0, row, to_string(g + groups::kFirstNumber));
        for (int item = 0; item < 25; ++item)
            if (group.Trigger[static_cast<std::size_t>(kItemTrigger[static_cast<std::size_t>(item)])] == 1)
                s.Text(1 + item, row, "X");
        s.Text(Col("AA"), row, to_string(group.Priority));
        s.Text(Col("AB"), row, to_string(group.GGSNumber));
        s.Text(Col("AC"), row, group.DirectCall);
        s.Text(Col("AD"), row, Joined(group.Intercept, group.InterceptCount, false));
        s.Text(Col("AE"), row, Joined(group.CallString, group.CallStringCount, true));
        s.Text(Col("AF"), row, table(group.DayTable) + ", " + table(group.NightTable));
        if (std::string closed = src.ClosedTrunks(group.SLOff); !closed.empty()) s.Text(Col("AG"), row, closed);
        s.Text(Col("AH"), row, src.Name(TNameKind::Groups, g));
    }
    s.Frame(0, 35, Col("AH"), 56);
}

void Directions(TSheet& s, const TSource& src) {
    s.Text(0, 0, "  ТАБЛИЦЫ НАВЕДЕНИЯ");
    for (int c = 0; c <= Col("Q"); ++c) s.Width(c, 8);
    // Limited to both the count the exchange reports and the tables the data holds.
    const int n = std::min<int>(src.e.Identity.DirectionCount, DirectionTables::kTables);
    for (int t = 0; t < n; ++t) {
        // Three tables per band of six rows: t = 4 lands at column 6, row 8.
        const int col = 6 * (t % 3), row = 2 + 6 * (t / 3);
        s.Text(col, row, "Таблица " + to_string(t + 1) + " : " + src.Name(TNameKind::Naveden, t));
        const auto& table = src.d.Directions.Tables[static_cast<std::size_t>(t)];
        for (int i = 0; i < DirectionTables::kRows; ++i) {
            for (int j = 0; j < DirectionTables::kPlaces; ++j) {
                const int number = table[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
                // Entries below 1 are empty places; the others show the number with its program
                // number.
                s.Text(col + j, row + 1 + i, number < 1 ? std::string() : src.WithProgramNumber(number));
            }
        }
        s.Frame(col, row + 1, col + DirectionTables::kPlaces - 1, row + DirectionTables::kRows);
    }
}

// Pads only 0-9: 7 gives "07", 12 gives "12", and -3 stays "-3".
std::string TwoDigits(int v) { return v >= 0 && v < 10 ? "0" + to_string(v) : to_string(v); }

std::string TimeOfDayText(const TTimeOfDay& t) {
    return TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second);
}

void AllSys(TSheet& s, const TSource& src) {
    s.Text(0, 0, "  ОБЩЕСИСТЕМНЫЕ УСТАНОВКИ");
    s.Width(0, 70);
    s.Width(1, 7);
    int row = 2;
    for (const TAllSysRow& r : kAllSysRows) {
        s.Text(0, row, r.label);
        if (src.d.AllSys.*r.flag) s.Text(1, row, "X");
        ++row;
    }
    s.Text(0, 9, "Время перехода на дневной режим");
    s.Text(1, 9, TimeOfDayText(src.d.AllSys.DayModeStart));
    s.Text(0, 10, "Время перехода на ночной режим");
    s.Text(1, 10, TimeOfDayText(src.d.AllSys.NightModeStart));
    s.Frame(0, 2, 1, 10);
}

void TextIfAny(TSheet& s, int col, int row, const std::string& text) {
    if (!text.empty()) s.Text(col, row, text);
}

void Intercoms(TSheet& s, const TSource& src) {
    s.Text(0, 0, "  УСТАНОВКИ ДОМОФОНОВ");
    s.Width(0, 70);
    s.Width(1, 8);
    // The engine holds at most its slots' worth of intercoms, whatever the exchange claims.
    const int n = std::min<int>({src.e.Identity.IntercomBlocks, src.e.Intercoms.BlockCount(),
                                 static_cast<int>(src.d.Intercoms.size())});
    for (int i = 0; i < n; ++i) {
        const TDf& df = src.d.Intercoms[static_cast<std::size_t>(i)];
        // Each intercom takes nine rows: a title, seven settings and a blank row; intercom i = 1
        // has its title at row 11 and its settings at rows 12-18.
        const int row = 2 + 9 * i;
        s.Text(0, row, "Домофон " + to_string(i + 1) + " : " + src.Name(TNameKind::Df, i));
        const std::array<std::pair<const char*, std::string>, 7> rows{{
            {"Разрешение включения замка всем АЛ", df.AllALOpening ? "X" : ""},
            {"Разрешение отбоя входящего вызова при невозможности его приема", df.ResetInCall ? "X" : ""},
            {"Использование тонального набора для открывания", df.DTMFOpening ? "X" : ""},
            {"Порт приписки домофона", df.LinkPort},
            {"Код открывания", df.OpenCode},
            {"Дневная таблица наведения", df.DayTable},
            {"Ночная таблица наведения", df.NightTable},
        }};
        for (std::size_t k = 0; k < rows.size(); ++k) {
            s.Text(0, row + 1 + static_cast<int>(k), rows[k].first);
            TextIfAny(s, 1, row + 1 + static_cast<int>(k), rows[k].second);
        }
        s.Frame(0, row + 1, 1, row + 7);
    }
}

void Loudspeakers(TSheet& s, const TSource& src) {
    s.Text(0, 0, "  УСТАНОВКИ ГГС");
    s.Width(0, 50);
    s.Width(1, 8);
    // Capped in the same way as the intercoms; each channel takes four rows: a title, two settings
    // and a blank row.
    const int n =
        std::min<int>({src.e.Identity.GGSBlocks, src.e.GGS.BlockCount(), static_cast<int>(src.d.GGS.size())});
    for (int c = 0; c < n; ++c) {
        const TGGS& g = src.d.GGS[static_cast<std::size_t>(c)];
        const int row = 2 + 4 * c;
        s.Text(0, row, "ГГС " + to_string(c + 1) + " : " + src.Name(TNameKind::GGS, c));
        s.Text(0, row + 1, "Запрет автоматического отключения ГГС");
        if (g.AutoOff) s.Text(1, row + 1, "X");
        s.Text(0, row + 2, "Порт приписки канала ГГС");
        TextIfAny(s, 1, row + 2, g.LinkPort);
        s.Frame(0, row + 1, 1, row + 2);
    }
}

void Redirects(TSheet& s, const TSource& src) {
    s.Text(0, 0, "  ТАБЛИЦА ПЕРЕАДРЕСАЦИЙ");
    // Only the two families have a layout; another model's table is left out.
    const int perRow = src.model.find("KVT") != std::string::npos  ? 10
                       : src.model.find("RD") != std::string::npos ? 8
                                                                   : 0;
    if (perRow == 0) return;
    // The exchange's entry count, capped at the records decoded.
    const int n = std::min<int>(src.d.RedirectCount, static_cast<int>(src.d.Redirects.size()));
    for (int i = 0; i < n; ++i) {
        const RedirectEntry& r = src.d.Redirects[static_cast<std::size_t>(i)];
        // The label of entry i is the directory number of line index i.
        std::string text = to_string(LineIndexToNumber(src.model, i)) + "->";
        // Only an entry that can be redirected has a target; another keeps its raw byte.
        if (r.State == 0 && r.Target != 0) text += to_string(r.Target);
        // Entries fill rows of perRow cells: with perRow 10, entry 13 lands at column 3, row 3.
        s.Text(i % perRow, 2 + i / perRow, text);
    }
    // The frame spans the widest row: 13 entries at 10 per row frame columns 0-9 over rows 2-3.
    if (n > 0) s.Frame(0, 2, std::min(n, perRow) - 1, 2 + (n - 1) / perRow);
}

// Entry 0 reads "070" and entry 29 "099".
std::string EntryCode(int entry) { return "0" + to_string(entry + 70); }

void CommonBook(TSheet& s, const TSource& src) {
    s.Text(0, 0, "   ОБЩАЯ ЗАПИСНАЯ КНИЖКА");
    s.Text(0, 2, "Ячейка");
    s.Text(1, 2, "Номер");
    s.Text(2, 2, "Имя");
    s.Width(1, 20);
    s.Width(2, 40);
    for (int entry = 0; entry < 30; ++entry) {
        const int row = 3 + entry;
        s.Text(0, row, EntryCode(entry));
        // Without a common book, only the entry codes and the names are written.
        if (src.d.CommonBook) TextIfAny(s, 1, row, src.d.CommonBook->Numbers[static_cast<std::size_t>(entry)]);
        // Written as a plain value, not in the text format the other name cells use.
        if (std::string name = src.Name(TNameKind::CommonBook, entry); !name.empty()) s.Value(2, row, name);
    }
    s.Frame(0, 2, 2, 32);
}

void GroupBooks(TSheet& s, const TSource& src) {
    s.Text(0, 0, "  ГРУППОВЫЕ ЗАПИСНЫЕ КНИЖКИ");
    // Twenty groups side by side, four columns each (entry code, number, name, then a blank
    // spacer), headed by the group numbers 10-29.
    for (int g = 0; g < 20; ++g) {
        const int c = 4 * g;
        s.Text(c, 2, "ГРУППА " + to_string(g + 10));
        s.Text(c, 3, "Ячейка");
        s.Text(c + 1, 3, "Номер");
        s.Text(c + 2, 3, "Имя");
        s.Width(c + 1, 18);
        s.Width(c + 2, 30);
        for (int entry = 0; entry < 20; ++entry) {
            const int row = 4 + entry;
            s.Text(c, row, EntryCode(entry));
            TextIfAny(s, c + 1, row, src.d.GroupBooks[static_cast<std::size_t>(g)].Numbers[static_cast<std::size_t>(entry)]);
            TextIfAny(s, c + 2, row, src.Name(TNameFile(TNameKind::GroupBook, g), entry));
        }
        s.Frame(c, 3, c + 2, 24);
    }
}

void Conferences(TSheet& s, const TSource& src) {
    // On RD the records may be left over from an earlier exchange.
    if (!src.e.VersionFlags || !src.e.VersionFlags->HasQuickConf) return;
    s.Text(0, 0, "  УСТАНОВКИ КОНФЕРЕНЦИЙ");
    // ConfParams[0] gives the number of records and ConfParams[1] the places per record, each
    // capped at what the data holds.
    const int records = std::min<int>(src.e.ConfParams[0], static_cast<int>(src.d.Conferences.size()));
    const int places = std::min<int>(src.e.ConfParams[1], static_cast<int>(ConferenceRecord{}.Member.size()));
    for (int n = 0; n < records; ++n) {
        const int col = 2 * n;
        s.Text(col, 2, "Конференция " + to_string(n));
        const ConferenceRecord& r = src.d.Conferences[static_cast<std::size_t>(n)];
        for (int i = 0; i < places; ++i) {
            const int m = r.Member[static_cast<std::size_t>(i)];
            // A member outside 1..349 leaves its cell empty.
            if (m >= 1 && m <= 349) s.Text(col, 3 + i, src.WithProgramNumber(m));
        }
        // With no places there is no frame.
        if (places > 0) s.Frame(col, 3, col, 2 + places);
    }
}

void TimeSettings(TSheet& s, const TSource& src) {
    s.Text(0, 0, "  ВРЕМЕННЫЕ УСТАНОВКИ");
    s.Width(0, 91);
    // One row per time parameter: its description from kTimeParameterTable and its value through
    // SecondsText.
    for (int k = 0; k < kTimeParameters; ++k) {
        s.Text(0, 2 + k, kTimeParameterTable[static_cast<std::size_t>(k)].Description);
        s.Text(1, 2 + k, SecondsText(src.d.TimeSettings.Value[static_cast<std::size_t>(k)]));
    }
    s.Frame(0, 2, 1, 2 + kTimeParameters - 1);
}

void BWBooks(TSheet& s, const TSource& src) {
    s.Text(0, 0, "  ЧЕРНО-БЕЛЫЕ СПИСКИ");
    // Each section takes one column, three columns apart, with its ten numbers in rows 3-12.
    for (int sec = 0; sec < 6; ++sec) {
        const int c = 3 * sec;
        s.Text(c, 2, kBWSections[static_cast<std::size_t>(sec)]);
        for (int j = 0; j < 10; ++j) s.Text(c, 3 + j, src.d.BWBook.Numbers[static_cast<std::size_t>(10 * sec + j)]);
        s.Frame(c, 3, c, 13);
    }
}

}  // namespace

void FillSheet(TReport& report, int sheet, const TMainClass& engine, const TDataStream& data, const TDateTime& now) {
    // Indexes are 0-based; one out of range is ignored.
    if (sheet < 0 || sheet >= kSheets) return;
    TSheet& s = report.Sheets[static_cast<std::size_t>(sheet)];
    // The sheet is cleared first, so filling it again keeps nothing from an earlier fill.
    s = TSheet{};
    const TSource src{engine, data, engine.Identity.Model};
    switch (sheet) {
        case 0: Composition(s, src, now); break;
        case 1: LineList(s, src); break;
        case 2: LineSettings(s, src); break;
        case 3: TrunkSettings(s, src); break;
        case 4: GroupSettings(s, src); break;
        case 5: Directions(s, src); break;
        case 6: AllSys(s, src); break;
        case 7: Intercoms(s, src); break;
        case 8: Loudspeakers(s, src); break;
        case 9: Redirects(s, src); break;
        case 10: CommonBook(s, src); break;
        case 11: GroupBooks(s, src); break;
        case 12: Conferences(s, src); break;
        case 13: TimeSettings(s, src); break;
        case 14: BWBooks(s, src); break;
    }
}

bool SheetLeftOut(int sheet, const TTableGaps& gaps) {
    if (sheet < 0 || sheet >= kSheets) return false;
    // A sheet is left out as soon as any table it needs was not read or is missing from the file;
    // the composition sheet needs none, so it is never left out.
    for (int t = 0; t < kTableCount; ++t) {
        const auto i = static_cast<std::size_t>(t);
        if (Holds(kSheetNeeds[static_cast<std::size_t>(sheet)], t) && (gaps.NotRead[i] || gaps.NotInFile[i]))
            return true;
    }
    return false;
}

std::string LeftOutNote(const TTableGaps& gaps) {
    TTableSet shown = 0;
    // The union of every sheet's needs: a table that no sheet shows is never named in the note.
    for (TTableSet needs : kSheetNeeds) shown |= needs;
    // A table both not read and missing from a file is named once, for the read.
    std::array<bool, kTableCount> notRead{}, notInFile{};
    for (int t = 0; t < kTableCount; ++t) {
        const auto i = static_cast<std::size_t>(t);
        if (!Holds(shown, t)) continue;
        notRead[i] = gaps.NotRead[i];
        // A table that was not read counts only under that reason, even when the file lacks it
        // too.
        notInFile[i] = !gaps.NotRead[i] && gaps.NotInFile[i];
    }
    std::string note;
    for (const auto& [why, tables] : {std::pair{"таблицы не прочитаны из АТС", &notRead},
                                      std::pair{"таблиц нет в файле", &notInFile}}) {
        const std::string list = TableList(*tables);
        if (list.empty()) continue;
        // Gives "Не вошли в отчет (reason): list", with "; (reason): list" added for the second
        // reason when it has tables.
        note += note.empty() ? "Не вошли в отчет (" : "; (";
        note += std::string(why) + "): " + list;
    }
    return note;
}

TReport BuildReport(const TMainClass& engine, const TDataStream& data, const TReportSelection& selection,
                    const TTableGaps& gaps, const TDateTime& now, const std::function<void()>& sheetDone) {
    TReport report;
    // The left-out flags are set first, so that the note and the skipped sheets agree.
    for (int k = 0; k < kSheets; ++k) report.LeftOut[static_cast<std::size_t>(k)] = SheetLeftOut(k, gaps);
    FillSheet(report, 0, engine, data, now);
    // The note goes into column A of row kNoteRow on the composition sheet, which is always
    // filled.
    if (const std::string note = LeftOutNote(gaps); !note.empty()) report.Sheets[0].Text(0, kNoteRow, note);
    if (!report.LeftOut[1]) FillSheet(report, 1, engine, data, now);
    // The callback runs once for the first two sheets together and once for each optional sheet,
    // filled or not, giving 1 + kOptionalSheets calls in every case.
    if (sheetDone) sheetDone();
    for (int k = 0; k < kOptionalSheets; ++k) {
        // Selection entry k stands for sheet 2+k; a selected sheet whose tables have gaps stays
        // empty and is flagged in LeftOut.
        if (selection[static_cast<std::size_t>(k)] && !report.LeftOut[static_cast<std::size_t>(2 + k)])
            FillSheet(report, 2 + k, engine, data, now);
        if (sheetDone) sheetDone();
    }
    return report;
}

TReport BuildReport(const TMainClass& engine, const TDataStream& data, const TReportSelection& selection,
                    const TDateTime& now) {
    // Empty gaps leave no sheet out and add no note.
    return BuildReport(engine, data, selection, TTableGaps{}, now);
}

std::string ReportDateTimeText(const TDateTime& t) {
    char text[64];
    // Day, month and year are zero-padded and the hour is not; 9 h 5 min 7 s reads "9:05:07".
    std::snprintf(text, sizeof text, "%02d.%02d.%04d  %d:%02d:%02d", t.day, t.month, t.year, t.hour, t.minute,
                  t.second);
    return text;
}

std::string SecondsText(double seconds) {
    // The exchange counts in eighths of a second; the halves of a hundredth this leaves
    // (x.125, x.375, x.625, x.875) round away from zero, computed in integers so that no
    // binary fraction decides. Every digit before the comma is kept.
    if (!std::isfinite(seconds)) return "0,00";
    const double eighths = seconds * 8;
    long long hundredths = 0;
    // Exact eighths are recognised with a 1e-6 tolerance; the magnitude bound keeps llround and
    // the multiplication by 100 within long long.
    if (std::abs(eighths - std::round(eighths)) < 1e-6 && std::abs(eighths) < 1e15) {
        const long long n = std::llabs(std::llround(eighths));
        // Adding 4 before dividing by 8 rounds half up: 0.125 s is 1 eighth, (100 + 4) / 8 = 13,
        // giving "0,13"; 0.375 s gives 304 / 8 = 38.
        hundredths = (n * 100 + 4) / 8;
    } else {
        // Any value that is not a whole number of eighths is rounded straight to hundredths.
        hundredths = std::llabs(std::llround(seconds * 100));
    }
    char text[48];
    // The sign comes from the input and is printed only when the result is not zero, so -0.001
    // gives "0,00" and not "-0,00".
    std::snprintf(text, sizeof text, "%s%lld,%02lld", seconds < 0 && hundredths != 0 ? "-" : "", hundredths / 100,
                  hundredths % 100);
    return text;
}

std::string ReportNameProblem(const std::string& name) {
    // Rejects an empty name, "." and "..", and any name containing a slash or a NUL; every other
    // character is accepted.
    if (name.empty()) return "Не указано имя отчета";
    if (name == "." || name == ".." || name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
        return "Недопустимое имя отчета: \"" + name + "\"";
    return {};
}

std::string ReportPath(const std::string& workDir, const std::string& name) {
    // ".xlsx" is always appended, even to a name that already ends with it; an empty workDir
    // yields the bare file name.
    const std::string file = name + ".xlsx";
    if (workDir.empty()) return file;
    // A trailing slash is not doubled: "out/" and "r" give "out/r.xlsx".
    return workDir.back() == '/' ? workDir + file : workDir + "/" + file;
}

}  // namespace stanset::report
