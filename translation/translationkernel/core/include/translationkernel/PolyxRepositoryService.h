// The repository service: the one object through which editors, managers
// and updaters pull translations from the translation repository and push
// them into it, one batch at a time, with the user's choices for several
// stored translations (multiple-find action) and for a translation that
// differs from the stored ones (duplicate action).
#pragma once

#include "translationkernel/Export.h"
#include "translationkernel/PolyxINTOptionProp.h"
#include "translationkernel/PolyxTypes.h"
#include "translationkernel/PolyxUtils.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <initializer_list>

enum TMultipleFindAction { mfaSkip, mfaUseFirst, mfaDisplayList };
// Same ordinals as the option's values (daSkip .. daSelection).
using TDuplicateAction = TAddToRepositoryDuplicateAction;
inline constexpr TDuplicateAction daDisplayList = daSelection;

// The answers the service offers when it asks whether to add a translation.
enum TAddDlgButton { adbOK, adbSkip, adbCancel };
class TAddDlgButtons {
public:
    constexpr TAddDlgButtons() = default;
    constexpr TAddDlgButtons(std::initializer_list<TAddDlgButton> s)
    {
        for (auto b : s) bits_ |= 1u << b;
    }
    constexpr bool contains(TAddDlgButton b) const { return bits_ & (1u << b); }

private:
    unsigned bits_ = 0;
};

// The two questions the service puts to the user when its actions say so
// (multiple-find "display list", duplicate "selection").  The translation
// editor's decision dialogs answer them from their unit's initialization
// on; a question nobody answers gives trNone, and the service then takes,
// adds and counts nothing for that text.
struct TPolyxRepositoryQuestions {
    // Which of the stored translations (the service's TargetStrings) to
    // use: trOK with the choice in the service's XlatStr, trSkip or
    // trCancel.
    std::function<TTransactionResult()> GetTranslation;
    // What to do with `xlatStr` when the repository holds `list` for
    // `origStr`: trAdd, trReplace (with `stringToReplace` naming the stored
    // text), trSkip or trCancel.
    std::function<TTransactionResult(const QString& origStr, std::uint32_t origLCID,
                                     const IPtr<IPolyxWideStrings>& list, const QString& xlatStr,
                                     QString& stringToReplace, std::uint32_t xlatLCID, TAddDlgButtons buttons)>
        AddTranslation;
};

// Who answers the service's questions; empty members ask nobody.
TRANSLATIONKERNEL_EXPORT extern TPolyxRepositoryQuestions PolyxRepositoryQuestions;

class TRANSLATIONKERNEL_EXPORT TPolyxRepositoryServices {
public:
    TPolyxRepositoryServices();
    virtual ~TPolyxRepositoryServices();
    TPolyxRepositoryServices(const TPolyxRepositoryServices&) = delete;
    TPolyxRepositoryServices& operator=(const TPolyxRepositoryServices&) = delete;

    // Starts a batch: opens the repository, clears the cancel flag, enables
    // skipping, zeroes the counters and reads the two actions from the
    // option store.  A repository that cannot be read raises its error.
    void Init();
    // The translation of an original (the seed, or the original itself,
    // when the repository offers nothing better).
    QString GetTranslation(const QString& origStr);
    void SetTranslation(const QString& origStr, const QString& xlatStr);

    int AddedCount() const { return FAddedCount; }
    int ExistedCount() const { return FExistedCount; }
    int PulledCount() const { return FPulledCount; }
    int ReplacedCount() const { return FReplacedCount; }
    int SkippedCount() const { return FSkippedCount; }
    bool UserCanceled() const { return FUserCanceled; }
    bool UserSkipped() const { return FUserSkipped; }
    bool FromRepository() const { return FFromRepository; }
    const IPtr<IPolyxWideStrings>& TargetStrings() const { return FTargetStrings; }

    QString Comment;
    bool CommentEnabled = false;
    std::uint32_t CommentLCID = 0;
    QString ContextID;
    std::uint32_t OrigLCID = 0;
    QString OrigStr;
    bool FoundInRepository = false;
    QString Seed;
    bool SkipEnabled = false;
    std::uint32_t XlatLCID = 0;
    QString XlatStr;
    TMultipleFindAction MultipleFind = mfaUseFirst;
    TDuplicateAction Duplicate = daDisplayList;

private:
    int FAddedCount = 0;
    int FExistedCount = 0;
    int FPulledCount = 0;
    int FReplacedCount = 0;
    int FSkippedCount = 0;
    bool FUserCanceled = false;
    bool FUserSkipped = false;
    bool FFromRepository = false;
    IPtr<IPolyxWideStrings> FTargetStrings;
};

// The process's service, made and freed with the unit.
TRANSLATIONKERNEL_EXPORT extern TPolyxRepositoryServices* PolyxRepositoryServices;

// Looks `text` up for the two languages in a fresh batch (no comment
// editing, skipping on): `text` becomes the service's answer; true when
// that came from the repository.
TRANSLATIONKERNEL_EXPORT bool GetTranslation(std::uint32_t origLCID, std::uint32_t xlatLCID, QString& text);
// The same with the source text apart; `text` receives the answer.
TRANSLATIONKERNEL_EXPORT bool GetTranslation(std::uint32_t origLCID, std::uint32_t xlatLCID, const QString& source,
                                             QString& text);

namespace PolyxRepositoryService {
void initialization();
void finalization();
} // namespace PolyxRepositoryService
