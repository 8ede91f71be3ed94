// The repository service: batches of gets and sets on the process's
// translation repository with the multiple-find and duplicate actions, the
// questions put to the user, the counters, skip and cancel.
#include "translationkernel/PolyxRepositoryService.h"

#include "translationkernel/PolyxIntlUtils.h"
#include "translationkernel/PolyxNewRepositoryEngine.h"

// Fetches and stores translations one string at a time, with the state of a batch kept in one
// shared service object. Init starts a batch: it opens the repository, clears the counters and the
// cancel flag and loads both actions from the options. The caller then sets the languages, and if
// wanted Seed and ContextID, before calling GetTranslation or SetTranslation per string. When
// several translations are stored, or a different one, the action fields decide and may pass the
// choice to the PolyxRepositoryQuestions callbacks. A cancel holds until the next Init: gets
// return their seed or source and sets do nothing.
TPolyxRepositoryServices* PolyxRepositoryServices = nullptr;
TPolyxRepositoryQuestions PolyxRepositoryQuestions;

namespace {

// With no callback installed the answer is trNone, which the get treats as no choice: the seed or
// source is returned and no counter moves.
TTransactionResult askGetTranslation()
{
    return PolyxRepositoryQuestions.GetTranslation ? PolyxRepositoryQuestions.GetTranslation() : trNone;
}

TTransactionResult askAddTranslation(const QString& origStr, std::uint32_t origLCID,
                                     const IPtr<IPolyxWideStrings>& list, const QString& xlatStr,
                                     QString& stringToReplace, std::uint32_t xlatLCID, TAddDlgButtons buttons)
{
    if (!PolyxRepositoryQuestions.AddTranslation) return trNone;
    return PolyxRepositoryQuestions.AddTranslation(origStr, origLCID, list, xlatStr, stringToReplace, xlatLCID,
                                                   buttons);
}

} // namespace

TPolyxRepositoryServices::TPolyxRepositoryServices() : FTargetStrings(new TPolyxWideStringList) {}

TPolyxRepositoryServices::~TPolyxRepositoryServices() = default;

void TPolyxRepositoryServices::Init()
{
    // Comes first so that an exception from opening leaves the flags and counters of the previous
    // batch as they were.
    PolyxRepositoryOpen();
    FUserCanceled = false;
    FUserSkipped = false;
    SkipEnabled = true;
    FAddedCount = FExistedCount = FPulledCount = FReplacedCount = FSkippedCount = 0;
    // Overwrites both actions, so a caller that wants its own must set them after Init, as
    // ChangeStatus does. Without the options object the earlier values stay.
    if (PolyxINTOptionProps) {
        MultipleFind =
            static_cast<TMultipleFindAction>(PolyxINTOptionProps->GetFromRepositoryMultipleFindAction.Value());
        Duplicate = static_cast<TDuplicateAction>(PolyxINTOptionProps->AddToRepositoryDuplicateAction.Value());
    }
}

QString TPolyxRepositoryServices::GetTranslation(const QString& origStr)
{
    OrigStr = origStr;
    FFromRepository = false;
    FoundInRepository = false;
    // The fallback result, and also the text a single hit is compared with below.
    QString result = Seed.isEmpty() ? OrigStr : Seed;
    if (!FUserCanceled) {
        FUserSkipped = false;
        FTargetStrings->Clear();
        PolyxRepositoryGetString(CRLFtoLF(OrigStr), OrigLCID, FTargetStrings, XlatLCID, ContextID);
        const int count = FTargetStrings->GetCount();
        FoundInRepository = count > 0;
        if (count == 1) {
            const QString found = LFtoCRLF(FTargetStrings->Get(0));
            // A single hit equal to the fallback is not counted as pulled. With Seed "Datei" and
            // "Datei" stored, FoundInRepository is true but FromRepository stays false.
            if (!PolyxWideSameText(XlatLCID, found, result)) {
                result = found;
                ++FPulledCount;
                FFromRepository = true;
            }
        } else if (count > 1) {
            switch (MultipleFind) {
            case mfaSkip: ++FSkippedCount; break;
            // Unlike a single hit, the first of several is taken without comparing, so it counts
            // as pulled even when it equals the seed.
            case mfaUseFirst:
                result = LFtoCRLF(FTargetStrings->Get(0));
                ++FPulledCount;
                FFromRepository = true;
                break;
            case mfaDisplayList:
                switch (askGetTranslation()) {
                case trSkip: FUserSkipped = true; break;
                case trOK:
                    // The callback takes no arguments and returns only the answer; the chosen text
                    // is read from the XlatStr member.
                    result = LFtoCRLF(XlatStr);
                    ++FPulledCount;
                    FFromRepository = true;
                    break;
                case trCancel: FUserCanceled = true; break;
                default: break;
                }
                break;
            }
        }
    }
    FTargetStrings->Clear();
    // A seed serves one get only; left in place it would become the fallback of the next string.
    Seed.clear();
    return result;
}

void TPolyxRepositoryServices::SetTranslation(const QString& origStr, const QString& xlatStr)
{
    if (FUserCanceled) return;
    OrigStr = origStr;
    FUserSkipped = false;
    // Only a pair with both sides empty is dropped; an empty translation of a real source goes on.
    if (OrigStr.isEmpty() && xlatStr.isEmpty()) return;
    const auto repository = PolyxRepositoryGetRepository();
    switch (Duplicate) {
    case daAdd: {
        // A successful add does not tell whether a record was new, so the record count decides: 10
        // before and 11 after is added, 10 and 10 is existed.
        const int before = repository ? repository->GetRecCount() : 0;
        if (PolyxRepositoryAddString(OrigStr, OrigLCID, xlatStr, XlatLCID, ContextID)) {
            const int after = repository ? repository->GetRecCount() : 0;
            if (after > before) ++FAddedCount;
            else ++FExistedCount;
        }
        return;
    }
    case daForceAdd:
        if (PolyxRepositoryForceAddString(OrigStr, OrigLCID, xlatStr, XlatLCID, ContextID)) ++FAddedCount;
        return;
    default: break;
    }
    FTargetStrings->Clear();
    PolyxRepositoryGetString(OrigStr, OrigLCID, FTargetStrings, XlatLCID, ContextID);
    const int count = FTargetStrings->GetCount();
    if (count == 0) {
        // Nothing stored yet: every action adds it.
        if (PolyxRepositoryForceAddString(OrigStr, OrigLCID, xlatStr, XlatLCID, ContextID)) ++FAddedCount;
        return;
    }
    // A match with any stored translation ends the set here, so replacing and asking happen only
    // for a text that differs from all of them.
    for (int i = 0; i < count; ++i) {
        if (PolyxWideSameText(XlatLCID, FTargetStrings->Get(i), xlatStr)) {
            ++FExistedCount;
            return;
        }
    }
    switch (Duplicate) {
    case daSkip: ++FSkippedCount; break;
    case daReplace:
        // With several translations stored, the first one found is named as the one to replace.
        if (PolyxRepositoryReplaceString(OrigStr, OrigLCID, FTargetStrings->Get(0), XlatLCID, xlatStr, ContextID))
            ++FReplacedCount;
        break;
    default: {
        QString toReplace;
        const TAddDlgButtons buttons =
            SkipEnabled ? TAddDlgButtons{adbOK, adbSkip, adbCancel} : TAddDlgButtons{adbOK, adbCancel};
        switch (askAddTranslation(OrigStr, OrigLCID, FTargetStrings, xlatStr, toReplace, XlatLCID, buttons)) {
        case trAdd:
            if (PolyxRepositoryAddString(OrigStr, OrigLCID, xlatStr, XlatLCID, ContextID)) ++FAddedCount;
            break;
        case trReplace:
            // toReplace starts empty and is passed by reference, so the callback has to fill it
            // before answering trReplace.
            if (PolyxRepositoryReplaceString(OrigStr, OrigLCID, toReplace, XlatLCID, xlatStr, ContextID))
                ++FReplacedCount;
            break;
        case trSkip:
            FUserSkipped = true;
            ++FSkippedCount;
            break;
        case trCancel: FUserCanceled = true; break;
        default: break;
        }
        break;
    }
    }
}

// Runs a batch of one string, which also resets the service's counters. The text is overwritten
// even when nothing was found, then with the source itself; the return value tells whether it was
// pulled. With no service the text is left alone.
bool GetTranslation(std::uint32_t origLCID, std::uint32_t xlatLCID, const QString& source, QString& text)
{
    auto* service = PolyxRepositoryServices;
    if (!service) return false;
    service->Init();
    service->CommentEnabled = false;
    service->OrigLCID = origLCID;
    service->XlatLCID = xlatLCID;
    service->SkipEnabled = true;
    text = service->GetTranslation(source);
    return service->FromRepository();
}

bool GetTranslation(std::uint32_t origLCID, std::uint32_t xlatLCID, QString& text)
{
    const QString source = text;
    return GetTranslation(origLCID, xlatLCID, source, text);
}

namespace PolyxRepositoryService {
void initialization() { PolyxRepositoryServices = new TPolyxRepositoryServices; }
void finalization()
{
    delete PolyxRepositoryServices;
    // The null pointer makes later calls of the free GetTranslation return false instead of using
    // a deleted service.
    PolyxRepositoryServices = nullptr;
}
} // namespace PolyxRepositoryService
