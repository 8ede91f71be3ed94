// Shared vocabulary of the translation tools: item statuses, records passed
// between editor, dialogs, managers and updaters, statistics and search
// events.
//
// Status rule: a notes file may store any number as a status.  Readers turn
// a stored number into a status only through StatusFromOrdinal, which maps
// every number outside 0..7 to rsUnTranslated (the item is kept and asks
// for a translator's look); the tables indexed by status (names, keys,
// colours, filters) are reached only through helpers that check the range,
// so no status outside 0..7 ever indexes one.
#pragma once

#include "translationkernel/Export.h"

#include "rtl/SysUtils.h"

#include <QString>

#include <bitset>
#include <cstdint>
#include <functional>

enum TResStatus : std::uint8_t {
    rsUnTranslated = 0,
    rsTranslated = 1,
    rsAutoTranslated = 2,
    rsUnused = 3,
    rsNewlyTranslated = 4,
    rsHold = 5,
    rsDoNotTranslate = 6,
    rsEgged = 7,
};
inline constexpr int ResStatusCount = 8;

// A set of statuses (one byte: bit n is the status of ordinal n).
class TResStatuses {
public:
    constexpr TResStatuses() = default;
    constexpr TResStatuses(std::initializer_list<TResStatus> s)
    {
        for (TResStatus v : s) bits_ |= bit(v);
    }
    static constexpr TResStatuses fromByte(std::uint8_t b)
    {
        TResStatuses r;
        r.bits_ = b;
        return r;
    }
    constexpr bool contains(TResStatus s) const { return bits_ & bit(s); }
    constexpr TResStatuses& include(TResStatus s)
    {
        bits_ |= bit(s);
        return *this;
    }
    constexpr TResStatuses& exclude(TResStatus s)
    {
        bits_ &= static_cast<std::uint8_t>(~bit(s));
        return *this;
    }
    constexpr bool empty() const { return bits_ == 0; }
    constexpr std::uint8_t toByte() const { return bits_; }
    friend constexpr bool operator==(TResStatuses a, TResStatuses b) { return a.bits_ == b.bits_; }

private:
    static constexpr std::uint8_t bit(TResStatus s) { return static_cast<std::uint8_t>(s < 8 ? 1u << s : 0u); }
    std::uint8_t bits_ = 0;
};
using PResStatuses = TResStatuses*;
// rsUnTranslated..rsTranslated.
using TUserResStatus = TResStatus;

// The status a translator's typing gives (rsTranslated, or
// rsNewlyTranslated when that option is on).
TRANSLATIONKERNEL_EXPORT extern TResStatus TranslatedStatus;

// A stored ordinal as a status: 0..7 as they are, anything else
// rsUnTranslated (see the status rule above).
TRANSLATIONKERNEL_EXPORT TResStatus StatusFromOrdinal(long long ordinal);
// True for 0..7.
constexpr bool IsValidStatus(int ordinal) { return ordinal >= 0 && ordinal < ResStatusCount; }
// Display name ("Untranslated", ... , "Egged"); "?" for a value outside
// the range.
TRANSLATIONKERNEL_EXPORT QString StatusDisplayName(TResStatus status);
// Key name of the settings ("UnTranslated", ... , "Egged"); empty outside
// the range.
TRANSLATIONKERNEL_EXPORT QString StatusKeyName(TResStatus status);

enum TTransactionResult { trNone, trAdd, trReplace, trSkip, trOK, trCancel };
enum TLCIDType { LCIDDefault, LCIDOrig, LCIDXlat, LCIDCustom, LCIDComment };
enum TGridSelectionType { gstNone, gstNumeric, gstString, gstBoolean, gstEnum };
enum TNumericType { ntNone, ntInteger, ntFloat };
enum FilterIds : std::uint8_t {
    fiShowUntranslated,
    fiShowTranslated,
    fiShowAutoTranslated,
    fiShowUnused,
    fiShowNewlyTranslated,
    fiShowHold,
    fiShowDoNotTranslate,
    fiShowEgged,
};
// Same member order as TResStatuses: a filter set converts bit for bit.
using TFilterIdSet = TResStatuses;
enum TSyncIndex {
    SyncNull,
    SyncId,
    SyncOrigText,
    SyncCurrText,
    SyncPrevOrigText,
    SyncPrevCurrText,
    SyncStatus,
    SyncCreated,
    SyncModified,
    SyncComment,
};

// The Windows character-set lookup's argument block.
struct TCharsetInfo {
    std::uint32_t ciCharset = 0;
    std::uint32_t ciACP = 0;
    std::uint32_t fsUsb[4] = {};
    std::uint32_t fsCsb[2] = {};
};
struct TPolyxCharsetRec {
    std::uint32_t lpSrc = 0;
    TCharsetInfo lpCs;
};

struct TGlobalPoint {
    std::int32_t Col = 0;
    std::int32_t Row = 0;
};

struct TPolyxLangRec {
    QString FName;
    std::uint32_t FLCID = 0;
    QString FExt;
    QString FPath;
    QString FUpdateMode;
    bool FSelected = false;
};

struct TMiscFileRec {
    QString Name;
    QString Kind;
};

// How a grid cell is edited: not at all, with the in-place text editor, or
// with the in-place drop-down list.
enum TEditType { etNone, etEditor, etComboBox };

struct TColInfo {
    bool DisplayIt = false;
    QString Caption;
    QString Search;
    TSyncIndex Sync = SyncNull;
    std::int32_t XlatId = 0;
    bool IsOrig = false;
};

struct TFileStats {
    QString Version;
    TDateTime SelfDateTime = 0;
    TDateTime OrigDateTime = 0;
    TDateTime XlatDateTime = 0;
    std::int32_t Translated = 0;
    std::int32_t UnTranslated = 0;
    std::uint32_t OrigLCID = 0;
    std::uint32_t XlatLCID = 0;
    QString OrigFileName;
};

struct TStats {
    std::int32_t ProjCount = 0;
    std::int32_t LangCount = 0;
    std::int32_t NewCount = 0;
    std::int32_t ChangedCount = 0;
    std::int32_t UnchangedCount = 0;
    std::int32_t UnusedCount = 0;
};

struct TPolyxListRequestData {
    void* Data = nullptr;
    void* UserData = nullptr;
};
using PPolyxListRequestData = TPolyxListRequestData*;

struct TPolyxAddToRepositoryData {
    TResStatuses Status;
    bool IncludeContext = false;
    std::int32_t ValueType = 0; // 0 differs from the original, 1 equals it, 2 either
    bool Comment = false;
    bool CommentAction = false;
    QString CommentString;
};
using PPolyxAddToRepositoryData = TPolyxAddToRepositoryData*;

struct TPolyxChangeStatusData {
    TResStatuses CurrentStatus;
    TResStatus NewStatus = rsUnTranslated;
    bool Revert = false;
    bool UseRepository = false;
    bool UseContext = false;
    bool Comment = false;
    bool CommentAction = false;
    QString CommentString;
};
using PPolyxChangeStatusData = TPolyxChangeStatusData*;

struct TPolyxGetFromRepositoryData {
    TResStatuses CurrentStatus;
    TResStatus NewStatus = rsUnTranslated;
    bool UseContext = false;
    bool Comment = false;
    bool CommentAction = false;
    QString CommentString;
};
using PPolyxGetFromRepositoryData = TPolyxGetFromRepositoryData*;

// Search events; a handler clears `continueSearch` to stop the search.
using TSearchStartEvent =
    std::function<void(void* sender, const QString& pattern, const QString& fileName, bool& continueSearch)>;
using TSearchEndEvent = std::function<void(void* sender, const QString& pattern, const QString& fileName,
                                           std::int32_t hitCount, bool& continueSearch)>;
using TSearchFoundEvent =
    std::function<void(void* sender, const QString& pattern, const QString& templ, const QString& fileName,
                       std::int32_t column, std::int32_t mgrRow, std::int32_t displayRow, std::int32_t position,
                       std::uint32_t origLCID, std::uint32_t xlatLCID, bool& continueSearch)>;
