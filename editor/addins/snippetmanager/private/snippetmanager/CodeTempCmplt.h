// The code templates in the editor's completion list (unit CodeTempCmplt):
// a completion manager whose list holds indexes into the template
// service's templates of the current file's editor options, chosen by the
// completion context, sorted by shortcut and narrowed by the typed text.
#pragma once

#include "hostdesign/Hintwise.h"
#include "snippetmanager/CodeTemplateAPI.h"
#include "snippetmanager/Export.h"

// Compares two shortcuts as the template lists sort them: ASCII letters
// without regard to case (lower-case letters compare as upper-case ones),
// everything else by its code.
SNIPPETMANAGER_EXPORT int compareShortcuts(const QString& a, const QString& b);

// A sorted list of template indexes with a visible range narrowed by a
// filter: the entries whose shortcuts begin with the filter.
class SNIPPETMANAGER_EXPORT TShortcutRange {
public:
    void Reset(TTemplateIndexArray list, const IPtr<IOTACodeTemplateServices>& services);
    void ShowAll();
    // Narrows to `filter`: from the whole list when it is shorter than the
    // previous filter, else within the current range.
    void Narrow(const QString& filter, const QString& previous);
    // The first position in [low, high] whose shortcut is not less than
    // `text`; `exact` stops at the first probe equal to it (-1 without one).
    int LowerBound(const QString& text, int low, int high, bool exact = false) const;
    QString ShortcutAt(int entry) const;
    int VisibleCount() const { return qMax(0, FEndIndex - FStartIndex + 1); }
    // The template of a visible row (nil outside the range).
    IPtr<IOTACodeTemplate> TemplateAt(int row) const;

    // The shortcut of a template of the service.
    QString shortcutOf(int index) const;

    TTemplateIndexArray FAlphaList;
    int FStartIndex = 0;
    int FEndIndex = -1;
    IPtr<IOTACodeTemplateServices> FServices;
};

class SNIPPETMANAGER_EXPORT TCodeTemplateCompletionManager : public TInterfacedObject,
                                                             public IOTAHintwiseManager140,
                                                             public IOTAHintwiseSymbolList140,
                                                             public INTACustomDrawHintwiseViewer,
                                                             public IOTAHintwiseCustomParameterHighlight {
public:
    KX_INTERFACES(IOTAHintwiseManager140, IOTAHintwiseSymbolList140, INTACustomDrawHintwiseViewer,
                  IOTAHintwiseCustomParameterHighlight)
    // IOTAHintwiseManager
    QString GetName() override { return QStringLiteral("Code Templates"); }
    QString GetIDString() override { return QStringLiteral("Kestrix.Hintwise.CodeTemplates"); }
    bool GetEnabled() override { return FEnabled; }
    void SetEnabled(bool Value) override { FEnabled = Value; }
    THintwiseCharSet EditorTokenValidChars(bool PreValidating) override;
    void AllowHintwise(bool& Allow, QChar) override { Allow = true; }
    bool PreValidateHintwise(const QString&) override { return true; }
    bool IsViewerBrowsable(int) override { return false; }
    bool GetMultiSelect() override { return false; }
    void GetSymbolList(IPtr<IOTAHintwiseSymbolList>& SymbolList) override;
    void OnEditorKey(QChar Key, bool& CloseViewer, bool& Accept) override;
    bool HandlesFile(const QString& AFileName) override;
    QString GetLongestItem() override { return QStringLiteral("template "); }
    void GetParameterList(IPtr<IInterface>& ParameterList) override { ParameterList = nullptr; }
    void GetHintwiseType(QChar, int, int&, int&) override {}
    bool InvokeCodeCompletion(int HowInvoked, QString& Str) override;
    bool InvokeParameterHintwise(int, int&) override { return false; }
    void ParameterHintwiseAnchorPos(TOTAEditPos&) override {}
    int ParameterHintwiseParamIndex(const TOTAEditPos&) override { return -1; }
    QString GetHintText(int, int) override { return {}; }
    bool GotoDefinition(QString& AFileName, int&, int) override
    {
        AFileName.clear();
        return true;
    }
    void Done(bool Accepted, bool& DisplayParams) override;
    QString GetHelpwiseHtml() override;
    QString GetOptionSetName() override { return {}; }
    // IOTAHintwiseSymbolList
    void Clear() override {}
    int GetCount() override { return FRange.VisibleCount(); }
    bool GetSymbolIsReadWrite(int) override { return true; }
    bool GetSymbolIsAbstract(int) override { return false; }
    TOTAViewerSymbolFlags GetViewerSymbolFlags(int) override { return 1; }
    TOTAViewerVisibilityFlags GetViewerVisibilityFlags(int) override { return 2; }
    TOTAProcDispatchFlags GetProcDispatchFlags(int) override { return 0; }
    void SetSortOrder(TOTASortOrder Value) override { FSortOrder = Value; }
    TOTASortOrder GetSortOrder() override { return FSortOrder; }
    int FindIdent(const QString& Ident) override;
    bool FindSymIndex(const QString& Ident, int& Index) override;
    void SetFilter(const QString& FilterText) override;
    QString GetSymbolText(int Index) override;
    QString GetSymbolTypeText(int Index) override;
    QString GetSymbolClassText(int) override { return QStringLiteral("template"); }
    QString GetSymbolDocumentation(int) override { return {}; }
    // INTACustomDrawHintwiseViewer
    void DrawLine(int Index, QPainter* Canvas, QRect& Rect, bool DrawingHintText, bool DoDraw,
                  bool& DefaultDraw) override;
    // IOTAHintwiseCustomParameterHighlight
    int GetParamTextSyntaxCode(int) override { return 1; }

    // The completion context as a template kind (0, 10, 11 or 12).
    static TOTATemplateKind ContextKind();
    QString EdOpts() const { return FEdOpts; }
    const TShortcutRange& Range() const { return FRange; }

private:
    QString FEdOpts;
    bool FEnabled = true;
    TOTASortOrder FSortOrder = soAlpha;
    TShortcutRange FRange;
    QString FFilter;
};

namespace CodeTempCmplt {
// The index the host gave the registered manager (-1 while none is).
SNIPPETMANAGER_EXPORT int RegisteredIndex();
void IDERegister();
void finalization();
} // namespace CodeTempCmplt
