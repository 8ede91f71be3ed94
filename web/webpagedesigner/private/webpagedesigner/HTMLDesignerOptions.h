// The designer's two option sets: the designer options (grid, highlighting,
// default views, splitter positions) below "HTMLDesigner\General" and the
// formatter options (indenting, capitalisation, wrapping) below
// "Editor\HTML\Formatter", both in the host's settings under its base key.
// Each is an add-in of the environment options with one page in the
// options dialog ("Language.HTML Options" and its child "HTML Formatting").
//
//     RegisterHTMLOptions();                      // the add-ins and pages
//     HTMLDesignerAddInOptions->DesignerOptGridSizeX.Value();
//     formatterOptions().FormatterOptionsIndentSize.Value();
#pragma once

#include "webpagedesigner/Export.h"

#include "hostcontrols/PropSets.h"
#include "hostdesign/EnvOptionsAddIns.h"

#include <QString>

enum TDefaultEditorView { devDesigner, devMarkupEditor };
enum TAspDefaultEditorView { devAspDesigner, devAspMarkupEditor, devAspCodeEditor };
// The class library's default positioning of new elements.
enum TDefaultPositioning { dpGridLayout, dpFlowLayout };

// Tag of the two property sets.
inline constexpr int kHTMLOptionsTag = 1;

class WEBPAGEDESIGNER_EXPORT THTMLDesignerAddInOptions : public TAddInOptionsEx {
public:
    // Loads the set from the settings.
    explicit THTMLDesignerAddInOptions(TComponent* AOwner = nullptr);
    ~THTMLDesignerAddInOptions() override;
    void LoadOptions() override;
    // Saves the set; the running designer takes the saved values through
    // its command form once the design commands exist.
    void SaveOptions() override;
    void CustomizeDialog(QStringList& PropertySheets) override;

    TDefaultEditorView GetDefaultEditorView() const;
    TDefaultPositioning GetDefaultPositioning() const;
    TAspDefaultEditorView GetAspDefaultEditorView() const;

    TRegistryPropSet DesignerOptions;
    TIntegerPropField DesignerOptGridSizeX;
    TIntegerPropField DesignerOptGridSizeY;
    TBooleanPropField DesignerOptShowGrid;
    TBooleanPropField DesignerOptSnapToGrid;
    TBooleanPropField DesignerOptionsUseTheme;
    TIntegerPropField TagEditorSplitterPos;
    TBooleanPropField DesignerDisplayTagEditor;
    TBooleanPropField DesignerInsertDIVonReturn;
    TStringPropField DesignerHighlightColor;
    TBooleanPropField DesignerAllowEditingASPNETTags;
    TBooleanPropField DesignerHighlightTagEditorTag;
    TIntegerPropField TrayPanelSplitterPos;
    TIntegerPropField DesignerMaxFaultwiseErrors;
    TBooleanPropField DesignerCodeFolding;
    TEnumPropField DefaultPageLayoutEnumPropField;
    TEnumPropField DefaultEditorViewEnumPropField;
    TEnumPropField AspDefaultEditorViewEnumPropField;
    TStringPropField DesignerHighlightErrorColor;
    TBooleanPropField DesignerUseErrorHighlight;
    TBooleanPropField DesignerAutoShowSmartTasks;
};

class WEBPAGEDESIGNER_EXPORT THTMLFormatterAddInOptions : public TAddInOptionsEx {
public:
    explicit THTMLFormatterAddInOptions(TComponent* AOwner = nullptr);
    ~THTMLFormatterAddInOptions() override;
    void LoadOptions() override;
    void SaveOptions() override;
    void CustomizeDialog(QStringList& PropertySheets) override;

    TRegistryPropSet FormatterOptions;
    TBooleanPropField FormatterOptionsUseTabIndent;
    TIntegerPropField FormatterOptionsIndentSize;
    TBooleanPropField FormatterOptionsUseXHTML;
    TBooleanPropField FormatterOptionsShowWarnings;
    TBooleanPropField FormatterOptionsEndTagsOnSameLine;
    TEnumPropField HTMLAttributeCase;
    TEnumPropField HTMLTagCase;
    TIntegerPropField FormatterOptionsWrapMargin;
    TEnumPropField FormatterOptionsAttributeAlignment;
    TBooleanPropField FormatterOptionsWrapAttributes;
};

// The instances the environment options made (null while unregistered).
WEBPAGEDESIGNER_EXPORT extern THTMLDesignerAddInOptions* HTMLDesignerAddInOptions;
WEBPAGEDESIGNER_EXPORT extern THTMLFormatterAddInOptions* HTMLFormatterAddInOptions;

// The registered sets, or while unregistered a set of the package's own,
// read again from the settings on each call.
WEBPAGEDESIGNER_EXPORT THTMLDesignerAddInOptions& designerOptions();
WEBPAGEDESIGNER_EXPORT THTMLFormatterAddInOptions& formatterOptions();

// The add-ins with the environment options, the pages with the options
// dialog; unregistering takes the formatter set first.
WEBPAGEDESIGNER_EXPORT void RegisterHTMLOptions();
WEBPAGEDESIGNER_EXPORT void UnRegisterHTMLOptions();
// The same one by one, in the package's registration order.
WEBPAGEDESIGNER_EXPORT void RegisterHTMLDesignerAddInOptions();
WEBPAGEDESIGNER_EXPORT void RegisterHTMLFormatterAddInOptions();
WEBPAGEDESIGNER_EXPORT void RegisterHTMLDesignerOptionsPage();
WEBPAGEDESIGNER_EXPORT void RegisterHTMLFormatterOptionsPage();
WEBPAGEDESIGNER_EXPORT void UnRegisterHTMLDesignerAddInOptions();
WEBPAGEDESIGNER_EXPORT void UnRegisterHTMLFormatterAddInOptions();
WEBPAGEDESIGNER_EXPORT void UnRegisterHTMLDesignerOptionsPage();
WEBPAGEDESIGNER_EXPORT void UnRegisterHTMLFormatterOptionsPage();

// The pages' class names and places in the dialog.
inline const QString sHTMLDesignerOptionsPage = QStringLiteral("THTMLDesignerOptions");
inline const QString sHTMLFormatterOptionsPage = QStringLiteral("THTMLFormatterOptionsPage");
inline const QString sHTMLDesignerOptionsPath = QStringLiteral("Language.HTML Options");
inline const QString sHTMLFormatterOptionsPath = QStringLiteral("Language.HTML Options.HTML Formatting");

namespace HTMLDesignerOptions {
void finalization();
} // namespace HTMLDesignerOptions
