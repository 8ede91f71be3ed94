// Context help of the Pascal personality in the editor: the help traits
// object resolves the symbol at the cursor with the code-insight compiler,
// forms a help keyword from it and shows its topic, or the general topic
// when no keyword is known.
#pragma once

#include "ornithworkbench/Export.h"

#include "hostdesign/HelpAPI.h"
#include "ornithhostcore/PascalCodeInsight.h"

#include <functional>

namespace PasHelp {

// The general topic shown when no keyword is found.
inline constexpr int GeneralHelpContext = 1380;
// The editor line state that resolution steps over.
inline constexpr int SkippedLineState = 3;

class ORNITHWORKBENCH_EXPORT TPascalHelpTraits : public TStubIDispatch,
                                                 public IEditorHelpTrait,
                                                 public IOTAPersonalityHelpTrait,
                                                 public IOTAHelpTrait {
public:
    // ILoomHelpTrait is answered by the host's shared Loom help traits.
    HResult QueryInterface(const TGUID& iid, void** obj) override;
    std::int32_t _AddRef() override { return addRefImpl(); }
    std::int32_t _Release() override { return releaseImpl(); }
    KX_STUB_IDISPATCH

    // IEditorHelpTrait and IOTAHelpTrait: help on the word at the cursor.
    void ShowEditorHelp(quintptr Handle, const QString& Word, const IPtr<IOTAEditView>& View) override;
    // IOTAPersonalityHelpTrait
    HResult ShowKeywordHelp(const QString& Keyword) override;
    HResult UnderstandsKeyword(const QString& Keyword, bool& Found) override;
};

// The keyword candidates of a resolution result, in the order they are tried.
QStringList KeywordCandidates(const TKibitzResult& Result, const IPtr<IPascalCompiler>& Compiler,
                              const QString& FileName, const IPtr<IOTAEditView>& View, int Line, int Column,
                              const QString& Word);
// The forms of a candidate in the order the keyword search tries them.
ORNITHWORKBENCH_EXPORT QStringList KeywordForms(const QString& Candidate);
// The first form that Found accepts; empty when none.
ORNITHWORKBENCH_EXPORT QString SearchKeyword(const QString& Candidate,
                                             const std::function<bool(const QString&)>& Found);

ORNITHWORKBENCH_EXPORT void IDERegister();
// Takes the traits IDERegister added away again.
void finalization();

} // namespace PasHelp
