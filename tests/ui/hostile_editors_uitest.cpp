// Every editor window, and every group, line, trunk, intercom, channel, system phone,
// conference and book it pages to, opened and closed untouched on configurations no
// editor would write: the fuzz corpora's configuration files and samples whose table
// images are all 0xFF or random. Nothing may crash and no record may change; no table may
// be marked for writing but by a window that stores it on closing whatever was touched.
#include <QAbstractButton>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>

#include "cli/config_json.h"
#include "engine/data_stream.h"
#include "engine/main_class.h"
#include "engine/tables.h"
#include "files/config_file.h"
#include "phonebooks/bw_extnum_form.h"
#include "phonebooks/glob_extern_num_form.h"
#include "phonebooks/group_ext_num_form.h"
#include "support/fake_line.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"
#include "tables/features/all_sys_form.h"
#include "tables/features/conf_form.h"
#include "tables/features/domofon_form.h"
#include "tables/features/ggs_form.h"
#include "tables/features/naveden_form.h"
#include "tables/features/new_redirect_form.h"
#include "tables/features/prg_num_form.h"
#include "tables/features/sta_button_form.h"
#include "tables/features/time_setting_form.h"
#include "tables/lines/al_group_form.h"
#include "tables/lines/all_sl_form.h"
#include "tables/lines/cross_alsl_form.h"
#include "ui/port_buttons.h"

using namespace stanset;
using stanset::testing::FakeLine;
using stanset::testing::RecordingUI;
using stanset::testing::TempDir;

namespace {

namespace fs = std::filesystem;

const fs::path kFuzzDir = fs::path(__FILE__).parent_path().parent_path().parent_path() / "fuzz";

std::vector<char> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The folders of configuration files: the input of the file loader's fuzz entry, whose
// first byte steers the entry and the rest is the file. Inputs that differ only in that
// byte are the same file here.
std::vector<fs::path> ConfigurationInputs() {
    std::vector<fs::path> all;
    for (const char* root : {"corpus", "regressions"}) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(kFuzzDir / root / "ats_loader", ec))
            if (entry.is_regular_file()) all.push_back(entry.path());
    }
    std::sort(all.begin(), all.end());
    std::vector<fs::path> out;
    std::set<std::vector<char>> seen;
    for (const fs::path& p : all) {
        std::vector<char> bytes = ReadFile(p);
        if (!bytes.empty()) bytes.erase(bytes.begin());
        if (seen.insert(std::move(bytes)).second) out.push_back(p);
    }
    return out;
}

// Each table's raw image, in table order; the quick conferences keep slots instead.
constexpr TRawImage TMainClass::* kImages[kTableCount] = {
    &TMainClass::Lines,      &TMainClass::Trunks,      &TMainClass::Groups,     &TMainClass::Directions,
    &TMainClass::AllSys,     &TMainClass::Intercoms,   &TMainClass::GGS,        &TMainClass::Redirects,
    &TMainClass::Flash,      &TMainClass::CommonBook,  &TMainClass::GroupBooks, &TMainClass::ProgNumbers,
    nullptr,                 &TMainClass::STAKeys,     &TMainClass::TimeSettings, &TMainClass::BWBooks,
};

// Table images no editor would write: every byte `fill` in every block, or random bytes in
// blocks of random length.
enum { kRandom = -1 };

// A configuration as the program holds it after loading a file, with no line behind it.
struct Config {
    // `input` is a fuzz input: its first byte is not part of the file. With `fullCounts`
    // the file's identification claims 255 of everything it counts (trunks, lines, intercom
    // and channel blocks, direction tables, system phones) and the longest time unit.
    explicit Config(const fs::path& input, bool fullCounts = false) {
        std::vector<char> bytes = ReadFile(input);
        if (bytes.size() < 2 + TFileList::kIdentLength) return;
        if (fullCounts)
            for (int at : {8, 9, 13, 14, 15, 16, 17, 18, 19}) bytes[2 + at] = '\xFF';
        const std::string path = dir.Path() + "/in.ats";
        {
            std::ofstream out(path, std::ios::binary);
            out.write(bytes.data() + 1, static_cast<std::streamsize>(bytes.size() - 1));
        }
        engine = std::make_unique<TMainClass>(ui, TEngineOptions{.workDir = dir.Path(), .device = {}, .line = &line});
        data = std::make_shared<TDataStream>(dir.Path());
        loaded = LoadConfiguration(*engine, *data, files, path, ui) == TLoadResult::Loaded;
        engine->Changed.fill(false);
    }

    // Every table image spoilt and the tables decoded again in the loader's order.
    void Spoil(int fill) {
        std::mt19937 random(20261213);
        const auto next = [&] { return static_cast<std::uint8_t>(fill == kRandom ? random() & 0xFF : fill); };
        TMainClass& e = *engine;
        for (auto member : kImages) {
            if (!member) continue;
            TRawImage& image = e.*member;
            for (std::uint8_t& b : image.Bytes) b = next();
            for (std::uint16_t& n : image.Counts)
                n = static_cast<std::uint16_t>(fill == kRandom ? random() % (image.Capacity + 1) : image.Capacity);
            image.BlocksRead = image.BlockCount();
        }
        for (TConferenceSlot& s : e.QuickConf) {
            s.Present = next();
            s.Entries = next();
            for (std::uint8_t& b : s.Data) b = next();
        }
        TDataStream& d = *data;
        for (auto decode : {DecodeKeyTables, DecodeSystemSettings, DecodeTimeSettings, DecodeIntercoms,
                            DecodeLoudspeakers, DecodeCommonBook, DecodeProgramNumbers, DecodeRedirects,
                            DecodeConferences, DecodeDirectionTables, DecodeGroups, DecodeSubscriberLines,
                            DecodeTrunkLines, DecodeGroupBooks, DecodeBWBook})
            decode(e, d);
        e.Changed.fill(false);
    }

    cli::TJson Dump() const { return cli::DumpConfiguration(*engine, *data, files.Status, cli::AllTables()); }

    TempDir dir;
    RecordingUI ui;
    FakeLine line;
    TFileList files;
    std::unique_ptr<TMainClass> engine;
    std::shared_ptr<TDataStream> data;
    bool loaded = false;
};

bool Same(const TRawImage& a, const TRawImage& b) { return a.Bytes == b.Bytes && a.Counts == b.Counts; }

// What a window must leave as it found it: the decoded tables, the raw images and the
// changed flags.
struct Snapshot {
    using Slots = decltype(TMainClass::QuickConf);

    explicit Snapshot(const Config& c) : dump(c.Dump()), changed(c.engine->Changed), conferences(c.engine->QuickConf) {
        for (auto member : kImages) images.push_back(member ? (*c.engine).*member : TRawImage(0, 0));
    }
    // Takes what table t of the engine holds now, as a window that stores it on closing may
    // leave it.
    void Accept(const TMainClass& e, TTableIndex t) {
        changed[t] = e.Changed[t];
        if (kImages[t]) images[t] = e.*kImages[t];
        else conferences = e.QuickConf;
    }
    // The first difference, or an empty text.
    static std::string Difference(const Snapshot& before, const Snapshot& after) {
        const auto lines = cli::DiffConfigurations(before.dump, after.dump);
        if (!lines.empty()) return lines.front() + (lines.size() > 1 ? " (and more)" : "");
        for (std::size_t t = 0; t < kTableCount; ++t) {
            if (before.changed[t] != after.changed[t]) return "table " + std::to_string(t) + " marked changed";
            if (!Same(before.images[t], after.images[t]))
                return "table " + std::to_string(t) + ": raw image rewritten";
        }
        for (std::size_t i = 0; i < before.conferences.size(); ++i) {
            const TConferenceSlot &a = before.conferences[i], &b = after.conferences[i];
            if (a.Present != b.Present || a.Entries != b.Entries || a.Data != b.Data)
                return "conference slot " + std::to_string(i) + " rewritten";
        }
        return {};
    }

    cli::TJson dump;
    std::array<bool, kTableCount> changed;
    std::vector<TRawImage> images;
    Slots conferences;
};

// The window as the main window opens it, its messages recorded; paged through, then
// closed as a person closes it.
template <typename Form>
struct Window {
    explicit Window(Config& c) : form(c.engine.get(), c.data) {
        form.SetInteraction(&ui);
        form.show();
    }
    void Close() {
        if (form.isVisible()) form.close();
    }
    Form form;
    RecordingUI ui;
};

// Every row of a list, in turn, as a click on it would choose it.
int EveryRow(QListWidget* list) {
    for (int row = 0; row < list->count(); ++row) list->setCurrentRow(row);
    return list->count();
}

// Pages on with `next` until the window's index stays put; the number of records seen.
template <typename Form>
int EveryPage(Form& f, QAbstractButton* next) {
    int seen = 1;
    for (int last = f.Index(); next->isEnabled(); last = f.Index(), ++seen) {
        next->click();
        if (f.Index() == last) break;
    }
    return seen;
}

// What a window does on closing whatever was touched, as it is meant to.
struct Closing {
    // Tables it stores and encodes: their changed flags are set and their images rebuilt
    // (from hostile images not byte for byte: bits and bytes no field holds come back as
    // the encoder writes them); the records they decode to must stay.
    std::vector<TTableIndex> stores;
    // A message it shows on a value that only a block read from an exchange can hold.
    const char* says = nullptr;
};

// Opens each editor on the configuration, pages through it with `page` (which returns the
// pages seen) and closes it; collects the faults as "window: what".
struct Round {
    explicit Round(Config& c) : c(c) {}

    template <typename Form>
    void Run(const char* name, const std::function<int(Form&)>& page = {}, Closing closing = {}) {
        Snapshot before(c);
        {
            Window<Form> w(c);
            pages.push_back(std::string(name) + " " + std::to_string(page ? page(w.form) : 1));
            w.Close();
            for (const auto& m : w.ui.Messages)
                if (!closing.says || m.first != closing.says)
                    faults.push_back(std::string(name) + ": says \"" + m.first + "\"");
        }
        const auto flags = before.changed;
        for (TTableIndex t : closing.stores) before.Accept(*c.engine, t);
        if (const std::string d = Snapshot::Difference(before, Snapshot(c)); !d.empty())
            faults.push_back(std::string(name) + ": " + d);
        // The next window starts from the flags as loaded.
        c.engine->Changed = flags;
    }

    Config& c;
    std::vector<std::string> faults;
    std::vector<std::string> pages;
};

std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : ", ") + p;
    return out;
}

bool HasPort(const TDataStream& d, std::uint16_t kind) {
    return std::any_of(d.Ports.begin(), d.Ports.end(), [kind](const TPortPtr& p) { return p && p->Kind == kind; });
}

// The fifteen editors of the main window's menus, behind the same gates.
void EveryEditor(Config& c, Round& r) {
    const TTableVerRWFlags flags = c.engine->VersionFlags ? *c.engine->VersionFlags : TTableVerRWFlags{};
    // Each panel left with its cancel button, then (a second time) with its store button:
    // what a panel shows must store back as it was. The images are rebuilt, not copied:
    // on firmware without trigger 18 (23,8) bit 7 of a line's or group's byte 0 is written
    // from a trigger that firmware never reads, so a bit the file held comes back clear.
    for (const bool store : {false, true}) {
        const auto page = [store](TAlGroupForm& f) {
            int panels = 0;
            for (TPortButton* b : f.PortButtons()) {
                if (!b->isEnabled()) continue;
                f.OpenPortPanel(b);
                if (f.Front() == f.ALScrollBox) (store ? f.Button2 : f.Button6)->click(), ++panels;
                else if (f.Front() == f.SLScrollBox) (store ? f.Button3 : f.Button7)->click(), ++panels;
            }
            for (int g = 0; g < 20; ++g) {
                f.OpenGroupPanel(g);
                if (f.Front() == f.GroupScrollBox) (store ? f.Button4 : f.Button1)->click(), ++panels;
            }
            return panels;
        };
        if (store) r.Run<TAlGroupForm>("lines and groups, stored", page, {{kTabLines, kTabTrunks, kTabGroups}});
        else r.Run<TAlGroupForm>("lines and groups", page);
    }
    // Every closing stores the whole grid and encodes the trunks, untouched or not.
    if (HasPort(*c.data, kPortTrunk)) r.Run<TAllSLForm>("trunks at once", {}, {{kTabTrunks}});
    r.Run<TPrgNumForm>("program numbers");
    r.Run<TNewRedirectForm>("redirects");
    r.Run<TNavedenForm>("direction tables", [](TNavedenForm& f) { return EveryRow(f.TablesListBox); });
    r.Run<TCrossALSLForm>("cross-connection", [](TCrossALSLForm& f) {
        f.TrunksRadio->setChecked(true);
        f.LinesRadio->setChecked(true);
        return 2;
    });
    // Paging on and closing store the record shown.
    r.Run<TGGSForm>("loudspeakers", [](TGGSForm& f) { return EveryPage(f, f.NextButton); }, {{kTabGGS}});
    r.Run<TDomofonForm>("intercoms", [](TDomofonForm& f) { return EveryPage(f, f.Button2); }, {{kTabIntercoms}});
    // Closing encodes the key tables; a key text that begins with a digit and has a
    // non-digit later cannot be encoded, and the window says so.
    if (HasPort(*c.data, kPortSTA))
        r.Run<TStaButtonForm>("system phone keys", [](TStaButtonForm& f) { return EveryRow(f.STAListBox); },
                              {{kTabSTAKeys}, "Error 3"});
    // Closing stores the conference shown and encodes them all.
    if (flags.HasQuickConf)
        r.Run<TConfForm>("conferences", [](TConfForm& f) { return EveryRow(f.ListBox1); }, {{kTabQuickConf}});
    r.Run<TAllSysForm>("system-wide");
    r.Run<TTimeSettingForm>("time settings");
    r.Run<TGlobExternNumForm>("common book");
    r.Run<TGroupExtNumForm>("group books", [](TGroupExtNumForm& f) { return EveryRow(f.GroupNumListBox); });
    if (flags.HasBWBooks) r.Run<TBW_extnum_Form>("black and white books");
}

}  // namespace

class HostileEditorsTest : public QObject {
    Q_OBJECT
private slots:
    void everyEditorLeavesTheConfigurationAsItWas_data();
    void everyEditorLeavesTheConfigurationAsItWas();
};

void HostileEditorsTest::everyEditorLeavesTheConfigurationAsItWas_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("fill");
    QTest::addColumn<bool>("fullCounts");
    const auto inputs = ConfigurationInputs();
    QVERIFY2(!inputs.empty(), qPrintable(QString::fromStdString(kFuzzDir.string())));
    for (const fs::path& p : inputs)
        QTest::newRow(p.filename().c_str()) << QString::fromStdString(p.string()) << 0 << false;
    const QString kvt = QString::fromStdString((kFuzzDir / "corpus/ats_loader/KVT700_1_24_7").string());
    const QString rd = QString::fromStdString((kFuzzDir / "corpus/ats_loader/RD16_24_7").string());
    QTest::newRow("KVT700-1, every table byte 0xFF") << kvt << 0xFF << false;
    QTest::newRow("KVT700-1, random table bytes") << kvt << int(kRandom) << false;
    QTest::newRow("RD16, every table byte 0xFF") << rd << 0xFF << false;
    QTest::newRow("RD16, random table bytes") << rd << int(kRandom) << false;
    QTest::newRow("RD16 claiming 255 of everything") << rd << 0 << true;
}

void HostileEditorsTest::everyEditorLeavesTheConfigurationAsItWas() {
    QFETCH(QString, input);
    QFETCH(int, fill);
    QFETCH(bool, fullCounts);
    Config c(input.toStdString(), fullCounts);
    if (!c.loaded) QSKIP("not a configuration the loader takes");
    if (fill) c.Spoil(fill);
    Round r(c);
    EveryEditor(c, r);
    qInfo("pages: %s", Join(r.pages).c_str());
    for (const std::string& f : r.faults) qWarning("%s", f.c_str());
    QVERIFY2(r.faults.empty(), r.faults.empty() ? "" : r.faults.front().c_str());
}

QTEST_MAIN(HostileEditorsTest)
#include "hostile_editors_uitest.moc"
