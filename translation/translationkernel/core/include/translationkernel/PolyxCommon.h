// What the workspace, the editor and the IDE integration share beyond the
// data model: project records, the naming of translated files, the tools'
// folders and default locale, the format-specifier parser, message and
// question boxes, the assertion switch, menu, status-bar and geometry
// helpers, and the globals through which the workspace hands its window
// parts to the other units.
#pragma once

#include "translationkernel/Export.h"
#include "translationkernel/PolyxIntf.h"
#include "translationkernel/PolyxTypes.h"
#include "translationkernel/PolyxUtils.h"

#include "loom/Dialogs.h"
#include "loom/Menus.h"
#include "loom/StatusBar.h"
#include "rtl/Format.h"
#include "rtl/StringList.h"

#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <span>
#include <vector>

class QFont;
class QTreeWidget;
class TFont;
class QWidget;

class TRANSLATIONKERNEL_EXPORT TMiscFile {
public:
    TMiscFile() = default;
    explicit TMiscFile(const TMiscFileRec& rec) : Name(rec.Name), Kind(rec.Kind) {}
    TMiscFile(const QString& name, const QString& kind) : Name(name), Kind(kind) {}
    QString Name;
    QString Kind;
};

class TRANSLATIONKERNEL_EXPORT TLang {
public:
    TLang() = default;
    // FName: the language name of the LCID, or the record's name when the
    // LCID is unknown.
    explicit TLang(const TPolyxLangRec& rec);
    QString FName;
    std::uint32_t FLCID = 0;
    QString FExt;
    QString FPath;
    QString FUpdateMode;
    bool FSelected = false;
};

class TRANSLATIONKERNEL_EXPORT TProj {
public:
    TStats FStats;
    QString FName;
    QString FBaseDir;
    std::uint32_t FBaseLang = 0;
    bool FEnabled = false;
    std::vector<std::unique_ptr<TMiscFile>> FMiscFilesList;
    std::vector<std::unique_ptr<TLang>> FOrigLangList;
    std::vector<std::unique_ptr<TLang>> FLangList;
};

struct TNodeInfo {
    bool Modified = false;
    QString Path;
    IPtr<IInterface> TypeId; // the node's IPolyxFileType
    std::int32_t XCount = 0;
    std::int32_t UnXCount = 0;
};
using PNodeInfo = TNodeInfo*;

using TSelectFontEvent = std::function<void(void* sender, QFont& font, std::uint32_t lcid)>;
using TProcessFiltersEvent = std::function<void(void* sender, int id, bool checked)>;
using TConfigureChildFormEvent = std::function<void(QWidget* childForm, bool resizing)>;

// Set by the workspace, read by the other units.
TRANSLATIONKERNEL_EXPORT extern QWidget* GlobalParentForm;
TRANSLATIONKERNEL_EXPORT extern QWidget* GlobalParentDockPanel;
TRANSLATIONKERNEL_EXPORT extern QWidget* GlobalParentDockSplitter;
TRANSLATIONKERNEL_EXPORT extern QTreeWidget* GlobalParentTreeView;
TRANSLATIONKERNEL_EXPORT QWidget* GlobalParentPanel();
TRANSLATIONKERNEL_EXPORT void SetGlobalParentPanel(QWidget* panel);
TRANSLATIONKERNEL_EXPORT extern TConfigureChildFormEvent GlobalConfigureChildForm;
TRANSLATIONKERNEL_EXPORT extern TGlobalPoint GlobalPoint;
TRANSLATIONKERNEL_EXPORT extern std::function<void()> GlobalRefreshTM;
TRANSLATIONKERNEL_EXPORT extern std::function<void(QWidget* mainWindow)> GlobalUpdateTMImages;
TRANSLATIONKERNEL_EXPORT extern std::function<void(const QString& message)> ShowErrorFunc;
TRANSLATIONKERNEL_EXPORT extern bool GlobalInOrnith;
TRANSLATIONKERNEL_EXPORT extern TPolyxStringQue* ReloadQue;

// ---- naming and files ----------------------------------------------------------------

// The translated file of `fileName` below `xlatPath`: its folder relative
// to `baseDir`; outside the base a drive letter becomes a folder, a UNC
// share keeps server and share names, and a POSIX path keeps its whole
// path.  The folder is made when it is a local path.
TRANSLATIONKERNEL_EXPORT QString GetXlatFileName(const QString& fileName, const QString& xlatPath,
                                                 const QString& baseDir);
TRANSLATIONKERNEL_EXPORT int PolyxCompareFileName(const QString& a, const QString& b);
// ".opr" when the Pascal personality is served (InOrnith), else ".cpp";
// the flag chooses between two tables that hold the same values.
TRANSLATIONKERNEL_EXPORT QString PolyxProjectExt(bool flag);
TRANSLATIONKERNEL_EXPORT QString ResourceDLLProjectExt();
TRANSLATIONKERNEL_EXPORT QString QRVProjectOptions();
TRANSLATIONKERNEL_EXPORT QString FormatFilePath(const QString& fileName, bool withDelimiter);
TRANSLATIONKERNEL_EXPORT QString RootDir();
TRANSLATIONKERNEL_EXPORT QString LibDir();
TRANSLATIONKERNEL_EXPORT std::uint32_t PolyxDefaultLCID();
TRANSLATIONKERNEL_EXPORT QString SystemLang();
TRANSLATIONKERNEL_EXPORT bool InOrnith();

// ---- messages ----------------------------------------------------------------------

TRANSLATIONKERNEL_EXPORT TModalResult AskQuestion(const QString& message, TMsgDlgType type, TMsgDlgButtons buttons);
// With the check box "Don't show this message again." (named "ViewOption"),
// initially `dontAsk`; stores its final state; 0 when the dialog fails.
TRANSLATIONKERNEL_EXPORT TModalResult AskQuestion(const QString& message, TMsgDlgType type, TMsgDlgButtons buttons,
                                                  bool& dontAsk);
TRANSLATIONKERNEL_EXPORT TModalResult ShowInformation(const QString& message, TMsgDlgButtons buttons);
// Ignored while another ShowError runs; inside the IDE or without
// ShowErrorFunc an error box, otherwise ShowErrorFunc.
TRANSLATIONKERNEL_EXPORT void ShowError(const QString& message);
// With the setting ShowAsserts (read once) on: "PolyxAssert:", two line
// breaks and the message in an error box.
TRANSLATIONKERNEL_EXPORT void PolyxAssert(const QString& message);
// There is no help viewer: records nothing and shows nothing.
TRANSLATIONKERNEL_EXPORT void ShowHelp(int context, const QString& helpFile = QString());

// ---- format specifiers -------------------------------------------------------------

// "[%0:s][%1:d]" for "%s ... %d"; "%%" skipped; a specifier that does not
// parse is left out.  The environment-variable flag changes nothing.
TRANSLATIONKERNEL_EXPORT QString ExtractFormatSpecifier(const QString& text, const QFont* font = nullptr,
                                                        bool envVar = false);

// Splits `text` into the pieces a drawing shows, each a line of `list` with
// its font as the line's object (not owned): plain runs in
// PolyxGridDefaultFont ("%%" stays two percent signs), each specifier
// formatted alone with the argument of its index in the font of that index
// (PolyxGridDefaultFont when there is none).  A specifier that does not
// parse stays in the plain run as far as it was read, its index included.
// An index without an argument raises the format routine's error.
TRANSLATIONKERNEL_EXPORT void BuildStringFont(TStringList& list, const QString& text, std::span<const TVarRec> args,
                                              std::span<TFont* const> fonts);

// ---- menus and controls ------------------------------------------------------------

TRANSLATIONKERNEL_EXPORT TMenuItem* PolyxNewMenuItem(TComponent* owner, TMenuItem* parent, const QString& caption,
                                                     bool autoHotkeys, int tag, const QString& name, int helpContext,
                                                     const TNotifyEvent& onClick, bool enabled, bool checked,
                                                     TShortCut shortCut);
TRANSLATIONKERNEL_EXPORT TMenuItem* PolyxNewMenuItem(TComponent* owner, TMenu* parent, const QString& caption,
                                                     bool autoHotkeys, int tag, const QString& name, int helpContext,
                                                     const TNotifyEvent& onClick, bool enabled, bool checked,
                                                     TShortCut shortCut);
TRANSLATIONKERNEL_EXPORT void PolyxClearMenuItems(TMenu* menu, int fromIndex);
TRANSLATIONKERNEL_EXPORT void PolyxClearMenuItems(TMenuItem* item, int fromIndex);
TRANSLATIONKERNEL_EXPORT bool PolyxRequestToEnableMenuItem(TMenu* menu);
TRANSLATIONKERNEL_EXPORT bool PolyxRequestToEnableMenuItem(TMenuItem* item);
TRANSLATIONKERNEL_EXPORT bool PolyxIsDummyComponent(const TComponent* component);
// The letters, digits and underscores of `text` (or "N" and a running
// number), "_", and the object's identity in decimal.
TRANSLATIONKERNEL_EXPORT QString MakeComponentName(const void* object, const QString& text);
TRANSLATIONKERNEL_EXPORT void SetPanelText(TStatusBar* statusBar, const QString& text, int index);
// The Path of the selected workspace tree node (its PNodeInfo in the
// item's user data); empty without a tree.
TRANSLATIONKERNEL_EXPORT QString GetSelectedPath();
TRANSLATIONKERNEL_EXPORT bool PolyxSelectDirectory(const QString& caption, const QString& root, int helpContext,
                                                   unsigned options, QString& directory);
TRANSLATIONKERNEL_EXPORT int PPI96(int value, int base = 96);
TRANSLATIONKERNEL_EXPORT void Delay(int milliseconds);
TRANSLATIONKERNEL_EXPORT QString FloatToPercentString(double value);
TRANSLATIONKERNEL_EXPORT TGlobalPoint ToGridCoord(int column, int row);
TRANSLATIONKERNEL_EXPORT char LowCase(char c);
TRANSLATIONKERNEL_EXPORT QRect SourceRectToTargetRect(QWidget* source, QWidget* target, const QRect& rect);

namespace PolyxCommon {
void initialization();
void finalization();
} // namespace PolyxCommon
