// The style-sheet completion provider: the completion manager the host's
// editor consults for style sheets.  It opens its list after ":" and ";"
// and on request, lists the property names in a declaration block or the
// values of the property being written, runs a value editor for the
// entries that stand for one ("length...", "color...") and on acceptance
// replaces the typed prefix with the entry and ":" or ";".
//
//     const int index = kx::GlobalKibitzManager().Add(CSSLanguageManager());
#pragma once

#include "markupcompletion/CSSParser.h"
#include "markupcompletion/Export.h"

#include "hostdesign/HintwiseLoop.h"

// The completion-context values the provider reports (GetContext).
enum : int { ccNone = 0, ccRule = 14, ccProperty = 15, ccExpr = 16 };

inline const QString sCSSNone = QStringLiteral("none");
inline const QString sCSSValue = QStringLiteral("value");
inline const QString sCSSProperty = QStringLiteral("property");
inline const QString sCSSRule = QStringLiteral("rule");
inline const QString sCSSComment = QStringLiteral("comment");
inline const QString sCSSLongestItem = QStringLiteral("property ");

class MARKUPCOMPLETION_EXPORT TCSSKibitzManager : public TStubIDispatch,
                                                  public IOTAHintwiseManager140,
                                                  public IOTAPrimaryHintwiseManager,
                                                  public IOTAHintwiseSymbolList {
public:
    KX_INTERFACES(IOTAHintwiseManager140, IOTAPrimaryHintwiseManager, IOTAHintwiseSymbolList)
    KX_STUB_IDISPATCH
    // Reads the schema (SchemaFile; css.xml of the markup schema folder
    // when empty); a malformed file throws and no manager is made.
    explicit TCSSKibitzManager(const QString& SchemaFile = QString());

    int GetContext() override;

    QString GetName() override { return QStringLiteral("Style Sheet"); }
    QString GetIDString() override { return QStringLiteral("Kestrix.Hintwise.CSS"); }
    QString GetOptionSetName() override { return QStringLiteral("Kestrix.EditOptions.StyleSheet"); }
    QString GetHelpwiseHtml() override { return {}; }
    bool GetEnabled() override { return FEnabled; }
    void SetEnabled(bool Value) override { FEnabled = Value; }
    THintwiseCharSet EditorTokenValidChars(bool PreValidating) override;
    void AllowHintwise(bool&, QChar) override {}
    bool PreValidateHintwise(const QString&) override { return true; }
    bool IsViewerBrowsable(int) override { return false; }
    bool GetMultiSelect() override { return false; }
    void GetSymbolList(IPtr<IOTAHintwiseSymbolList>& SymbolList) override;
    void OnEditorKey(QChar Key, bool& CloseViewer, bool& Accept) override;
    bool HandlesFile(const QString& AFileName) override;
    QString GetLongestItem() override { return sCSSLongestItem; }
    void GetParameterList(IPtr<IInterface>& ParameterList) override { ParameterList = nullptr; }
    void GetHintwiseType(QChar AChar, int AElement, int& HintwiseType, int& InvokeType) override;
    bool InvokeCodeCompletion(int HowInvoked, QString& Str) override;
    bool InvokeParameterHintwise(int, int&) override { return false; }
    void ParameterHintwiseAnchorPos(TOTAEditPos&) override {}
    int ParameterHintwiseParamIndex(const TOTAEditPos&) override { return 0; }
    QString GetHintText(int, int) override { return {}; }
    bool GotoDefinition(QString& AFileName, int&, int) override
    {
        AFileName.clear();
        return false;
    }
    void Done(bool Accepted, bool& DisplayParams) override;

    void Clear() override;
    int GetCount() override;
    bool GetSymbolIsReadWrite(int) override { return true; }
    bool GetSymbolIsAbstract(int) override { return false; }
    TOTAViewerSymbolFlags GetViewerSymbolFlags(int) override { return TOTAViewerSymbolFlags(1); }
    TOTAViewerVisibilityFlags GetViewerVisibilityFlags(int) override { return 2; }
    TOTAProcDispatchFlags GetProcDispatchFlags(int) override { return 0; }
    void SetSortOrder(TOTASortOrder Value) override { FSortOrder = Value; }
    TOTASortOrder GetSortOrder() override { return FSortOrder; }
    int FindIdent(const QString& Ident) override;
    bool FindSymIndex(const QString& Ident, int& Index) override;
    void SetFilter(const QString& FilterText) override;
    QString GetSymbolText(int Index) override;
    QString GetSymbolTypeText(int) override { return {}; }
    QString GetSymbolClassText(int Index) override;

    TStyleSheetParser* Parser() { return &FParser; }
    TKibitzPos Context() const { return FContext; }
    QChar CloseWithLiteral() const { return FCloseWithLiteral; }

private:
    TOTASortOrder FSortOrder = TOTASortOrder(0);
    bool FEnabled = true;
    QChar FCloseWithLiteral;
    TStyleSheetParser FParser;
    TKibitzPos FContext = kpNone;
};

// The process-wide provider, made on the first call (which reads css.xml
// and throws when it is malformed).
MARKUPCOMPLETION_EXPORT IPtr<IOTAHintwiseManager> CSSLanguageManager();

namespace CSSCodCmplt {
// Releases the provider (and with it the parser and the schema).
MARKUPCOMPLETION_EXPORT void finalization();
} // namespace CSSCodCmplt
