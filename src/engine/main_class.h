// The engine: the port, the identity of the exchange, one raw image per table, and the
// two long operations, reading and writing all selected tables.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/data_stream.h"
#include "engine/ports.h"
#include "engine/user_interaction.h"
#include "link/comm_port.h"
#include "link/identification.h"
#include "link/link.h"
#include "link/status.h"

namespace stanset {

// Position of each table in the panels and the changed flags.
enum TTableIndex : int {
    kTabLines,
    kTabTrunks,
    kTabGroups,
    kTabDirections,
    kTabAllSys,
    kTabIntercoms,
    kTabGGS,
    kTabRedirects,
    kTabFlash,
    kTabCommonBook,
    kTabGroupBooks,
    kTabProgNumbers,
    kTabQuickConf,
    kTabSTAKeys,
    kTabTimeSettings,
    kTabBWBooks,
    kTableCount
};

// How a table fared in the last ReadAll or WriteAll.
enum class TTableOutcome : std::uint8_t {
    NotRun,  // not selected, not present on this exchange's firmware, or the operation stopped before it
    Done,
    Absent,  // the exchange has none of this table (no blocks to move)
    Failed,  // timed out, refused, or the link was lost
};

struct TExchangeSnapshot;

// What a write does besides sending the tables.
struct TWriteOptions {
    // Right after the identification, read the header blocks and the tables about to be
    // written (kept in LastWriteRead); a table that cannot be read stops the write before
    // anything is sent.
    bool readFirst = false;
    // Send only the blocks that differ from that read, in the tables whose blocks stand
    // alone; needs readFirst.
    bool changedOnly = false;
    // Stop after the read: nothing is sent.
    bool dryRun = false;
    // Given what was read (a backup to save, changes to show); false with a reason stops
    // the write before anything is sent.
    std::function<bool(const TExchangeSnapshot& read, std::string& reason)> keep;
};

struct TEngineOptions {
    std::string workDir;  // empty: the current directory
    std::string device;   // a device path that overrides the options file's port
    TByteLine* line = nullptr;  // talk over this line instead of a serial port (tests, fuzzing)
};

class TMainClass {
public:
    TMainClass(TUserInteraction& ui, TEngineOptions options = {});
    ~TMainClass();
    TMainClass(const TMainClass&) = delete;
    TMainClass& operator=(const TMainClass&) = delete;

    void ResetState();
    // Closes the port at the end of the program; a refused close is reported.
    void Shutdown(TUserInteraction& ui);

    // 1 done; 0 the exchange was identified but a table was not read (NotRead says which),
    // and the person has been told; -1 no link, nothing read and nothing said; -2 firmware
    // older than 23,8.
    int ReadAll(TUserInteraction& ui, std::shared_ptr<TDataStream> data);
    // 1 all sent; 0 a table was not written (its Changed flag stays) and the person has been
    // told which; -1 no link before any table, nothing said.
    int WriteAll(TUserInteraction& ui, std::shared_ptr<TDataStream> data);
    int WriteAll(TUserInteraction& ui, std::shared_ptr<TDataStream> data, const TWriteOptions& options);
    // What the last write read before it sent (readFirst); null when it read nothing, and
    // after a read-all.
    std::shared_ptr<const TExchangeSnapshot> LastWriteRead;
    // The selected tables a write would send: those this firmware has, and read.
    std::array<bool, kTableCount> TablesToWrite(const TDataStream& data) const;

    // Closes the port if open and opens it again on PortName (or the device override);
    // throws ECommError.
    void ReopenPort();
    const std::string& Device() const { return device_; }

    TStatusAndOptions Identity;
    std::shared_ptr<TTableVerRWFlags> VersionFlags;
    TCommPort Port;
    TLink Link;
    bool Identified = false;
    TIdentReply Reply;

    TRawImage TimeDefaults{1, 100};
    TCompositionImage Composition;
    TRawImage Billing{1, 100};
    std::array<std::uint8_t, 5> ConfParams{};
    std::array<TConferenceSlot, TQuickConfCommand::maxRecords> QuickConf{};
    TRawImage TimeSettings{1, 255};
    TRawImage AllSys{1, 100};
    TRawImage Intercoms{10, 64};
    TRawImage GGS{10, 64};
    TRawImage CommonBook{3, 255};
    TRawImage GroupBooks{40, 255};  // book b: blocks 2b and 2b + 1
    TRawImage Redirects{1, 500};
    TRawImage Lines{500, 128};
    TRawImage ProgNumbers{2, 255};
    TRawImage Flash{1, 500};
    TRawImage Directions{100, 255};
    TRawImage STAKeys{150, 255};
    TRawImage Groups{20, 255};
    TRawImage Trunks{200, 255};
    TRawImage BWBooks{1, 255};

    bool Ready = false;
    // Changed since the exchange last held it: ticked for the next write.
    std::array<bool, kTableCount> Changed{};
    // Changed since it was last read, loaded or saved to a file.
    std::array<bool, kTableCount> NotSaved{};
    // The last read of the table did not complete (a time-out, a dead line, an interrupted
    // read, or one that stopped before it): the model holds nothing the exchange is known to
    // have, so the table is neither edited, written nor saved until it is read, loaded or
    // cleared again.
    std::array<bool, kTableCount> NotRead{};
    void MarkChanged(TTableIndex table) {
        Changed[table] = true;
        NotSaved[table] = true;
        if (Stored) Stored();
    }
    // Told of every store into a table (the window keeps its history of stores by it).
    std::function<void()> Stored;
    // The raw image a table is read into and written from; null for the quick conferences,
    // which have slots of their own.
    TRawImage* ImageOf(int table);
    const TRawImage* ImageOf(int table) const { return const_cast<TMainClass*>(this)->ImageOf(table); }

    // Changes neither written to the exchange nor saved to a file.
    bool HasUnkeptChanges() const {
        for (int t = 0; t < kTableCount; ++t)
            if (Changed[t] && NotSaved[t]) return true;
        return false;
    }
    // Filled by ReadAll and WriteAll, by table index; callers that must not trust a table
    // the exchange did not deliver or accept (a backup, a verified write) look here.
    std::array<TTableOutcome, kTableCount> Outcomes{};
    // Blocks the last write sent and left out as the exchange held them already.
    int BlocksSent = 0;
    int BlocksKept = 0;

private:
    struct SavedIdentity {
        TIdentReply reply;
        TStatusAndOptions identity;
    };
    void StartUp(TUserInteraction& ui);
    void OpenPort(TUserInteraction& ui, const char* failureMessage);
    int ReadAllSteps(TUserInteraction& ui, TDataStream& data);
    int ReadComposition();
    // Conference parameters, time defaults and composition, after an identification: 1, -2
    // for a firmware without time defaults, or kNoLink (a time-out told through ui).
    int ReadHeaderBlocks(TUserInteraction& ui);
    // The header blocks and the tables about to be sent, into read; false (unread says
    // which) when one could not be read. The engine's own images are left as they were.
    bool ReadBeforeWrite(const std::array<bool, kTableCount>& sending, TExchangeSnapshot& read,
                         std::array<bool, kTableCount>& unread);
    void Restore(const SavedIdentity& saved, TDataStream& data);
    bool ReadTables(TUserInteraction& ui, TDataStream& data);
    int WriteTables(TUserInteraction& ui, TDataStream& data, const TWriteOptions& options);

    std::string device_;
};

// After the ports were built anew by a read or a load that decoded only the flagged tables:
// what the intercoms, loudspeaker channels and program numbers mark on the ports, again from
// the images held, for those of them not decoded.
void RestorePortMarks(TMainClass& e, TDataStream& d, const std::array<bool, kTableCount>& decoded);

// The model of the flagged tables from the engine's images, with the header decoded
// first, in the order of a read (the ports a table marks are there for the next).
void DecodeTables(TMainClass& e, TDataStream& d, const std::array<bool, kTableCount>& tables);
// The whole model again from the engine's images, as a read of every table would leave it.
void DecodeHeld(TMainClass& e, TDataStream& d);

}  // namespace stanset
