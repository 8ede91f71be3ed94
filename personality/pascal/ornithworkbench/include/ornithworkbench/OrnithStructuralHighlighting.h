// Structural highlighting of Pascal source: the editors that take part
// (".pas" and ".opr"), and a token-level parser that turns the text into a
// tree of blocks ("begin", "try", "case", "asm" ... "end"; "repeat" ...
// "until") with nesting levels and a table of flow-control marks, from the
// first changed line on and only a little past the visible part of the view.
#pragma once

#include "ornithworkbench/Export.h"

#include "hostdesign/StructuralHighlight.h"
#include "ornithhostcore/PascalScanner.h"

#include <vector>

namespace OrnithStructuralHighlighting {

// Mark kinds of the flow-control words.
enum TFlowMarkKind { fmExit = 5, fmBreak = 6, fmContinue = 7, fmAbort = 8, fmRaise = 9, fmHalt = 10 };

// Top-level parsing stops this many lines below the view's bottom row.
inline constexpr int BottomLineMargin = 256;

class ORNITHWORKBENCH_EXPORT TVerdaneStructuralPasParser {
public:
    TVerdaneStructuralPasParser(PVerdaneStructureBlock Root, TVerdaneSpecialHashTable* SpecialTable,
                                TVerdaneBlockPool* BlockPool, const IPtr<IOTAEditView>& EditView);
    ~TVerdaneStructuralPasParser();

    // Parses the view's text from the start position that FStartLine gives
    // (a full parse when it is below 2) down to the top-level bound.
    void Regenerate();

    const QString& Source() const { return FSource; }
    void SetSource(const QString& Value);
    int BottomLine() const { return FBottomLine; }
    void SetBottomLine(int Value) { FBottomLine = Value; }
    void SetTopLine(int Value) { FTopLine = Value; }
    void SetStartLine(int Value) { FStartLine = Value; }
    void SetCursor(int Line, int Col)
    {
        FCursorLine = Line;
        FCursorCol = Col;
    }
    // The line the scanner stood on when the parse stopped.
    int LowestLine() const { return FLowestLine; }
    // The character offset the last parse started from.
    qsizetype StartPosition() const { return FStartPosition; }

private:
    struct OpenBlock {
        PVerdaneStructureBlock Block;
        PVerdaneStructureBlock Previous;
        bool Repeat;
    };
    void NextToken();
    void DoTop();
    void Dispatch();
    void DoSimpleBlock();
    void DoRepeatBlock();
    void OpenBlockAt(bool Repeat);
    void CloseInnermost();
    void DoStructuredType();
    void SetBlockLocationBegin(PVerdaneStructureBlock Block);
    void SetBlockLocationEnd(PVerdaneStructureBlock Block);
    bool Is(int Word) const;

    TPascalScanner FScanner;
    QString FSource;
    int FCursorLine = 0, FCursorCol = 0;
    PVerdaneStructureBlock FRootBlock;
    PVerdaneStructureBlock FCurrentBlock;
    TVerdaneSpecialHashTable* FSpecialTable;
    int FTopLine = 1, FBottomLine = 1;
    TVerdaneBlockPool* FBlockPool;
    IPtr<IOTAEditView> FEditView;
    int FStartLine = 0, FLowestLine = 0;
    qsizetype FStartPosition = 0;
    // The blocks open at the current token, innermost last (an explicit
    // stack, so nesting of any depth needs no call stack).
    std::vector<OpenBlock> FOpen;
};

class ORNITHWORKBENCH_EXPORT TOrnithStructuralHighlighter : public TStructuralHighlighter {
public:
    explicit TOrnithStructuralHighlighter(const IPtr<IOTAEditView>& View);
    ~TOrnithStructuralHighlighter() override;
    void Reparse() override;
    TVerdaneStructuralPasParser* Parser() const { return FPasParser; }

private:
    TVerdaneStructuralPasParser* FPasParser;
};

class ORNITHWORKBENCH_EXPORT TOrnithStructuralEditorNotifier : public TStructuralEditorNotifier {
public:
    using TStructuralEditorNotifier::TStructuralEditorNotifier;
    TStructuralHighlighter* CreateHighlighter(const IPtr<IOTAEditView>& View) override;
};

class ORNITHWORKBENCH_EXPORT TOrnithStructuralHighlightingController : public TStructuralHighlightingController {
public:
    TOrnithStructuralHighlightingController();
    TStructuralEditorNotifier* CreateNotifier(const IPtr<TEditBuffer>& Editor) override;
};

// Whether a file takes part (".pas" or ".opr", without regard to case).
ORNITHWORKBENCH_EXPORT bool IsStructuralSourceFile(const QString& FileName);
// The controller made by IDERegister; null before and after.
ORNITHWORKBENCH_EXPORT TOrnithStructuralHighlightingController* Controller();

ORNITHWORKBENCH_EXPORT void IDERegister();
ORNITHWORKBENCH_EXPORT void finalization();

} // namespace OrnithStructuralHighlighting
