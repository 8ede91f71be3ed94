// What the workspace, the editor and the IDE integration share beyond the
// data model: project records, the naming of translated files, the tools'
// folders and default locale, the format-specifier parser, message and
// question boxes, the assertion switch, menu, status-bar and geometry
// helpers, and the globals through which the workspace hands its window
// parts to the other units.
#pragma once

#include "translationkernel/PolyxIntf.h"
#include "translationkernel/PolyxTypes.h"
#include "translationkernel/PolyxUtils.h"

#include "loom/Dialogs.h"
#include "loom/Menus.h"
#include "loom/StatusBar.h"

#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QFont;
class QTreeWidget;
class QWidget;

class TK_EXPORT TMiscFile {
public:
    TMiscFile() = default;
    explicit TMiscFile(const TMiscFileRec& rec) : Name(rec.Name), Kind(rec.Kind) {}
    TMiscFile(const QString& name, const QString& kind) : Name(name), Kind(kind) {}
    QString Name;
    QString Kind;
};

class TK_EXPORT TLang {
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

class TK_EXPORT TProj {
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
TK_EXPORT extern QWidget* GlobalParentForm;
TK_EXPORT extern QWidget* GlobalParentDockPanel;
TK_EXPORT extern QWidget* GlobalParentDockSplitter;
TK_EXPORT extern QTreeWidget* GlobalParentTreeView;
TK_EXPORT QWidget* GlobalParentPanel();
TK_EXPORT void SetGlobalParentPanel(QWidget* panel);
TK_EXPORT extern TConfigureChildFormEvent GlobalConfigureChildForm;
TK_EXPORT extern TGlobalPoint GlobalPoint;
TK_EXPORT extern std::function<void()> GlobalRefreshTM;
TK_EXPORT extern std::function<void(QWidget* mainWindow)> GlobalUpdateTMImages;
TK_EXPORT extern std::function<void(const QString& message)> ShowErrorFunc;
TK_EXPORT extern bool GlobalInOrnith;
TK_EXPORT extern TPolyxStringQue* ReloadQue;

// ---- naming and files ----------------------------------------------------------------

// The translated file of `fileName` below `xlatPath`: its folder relative
// to `baseDir`; outside the base a drive letter becomes a folder, a UNC
// share keeps server and share names, and a POSIX path keeps its whole
// path.  The folder is made when it is a local path.
TK_EXPORT QString GetXlatFileName(const QString& fileName, const QString& xlatPath, const QString& baseDir);
TK_EXPORT int PolyxCompareFileName(const QString& a, const QString& b);
TK_EXPORT QString PolyxProjectExt(bool inOrnith);
TK_EXPORT QString ResourceDLLProjectExt();
TK_EXPORT QString QRVProjectOptions();
TK_EXPORT QString FormatFilePath(const QString& fileName, bool withDelimiter);
TK_EXPORT QString RootDir();
TK_EXPORT QString LibDir();
TK_EXPORT std::uint32_t PolyxDefaultLCID();
TK_EXPORT QString SystemLang();
TK_EXPORT bool InOrnith();

// ---- messages ----------------------------------------------------------------------

TK_EXPORT TModalResult AskQuestion(const QString& message, TMsgDlgType type, TMsgDlgButtons buttons);
// With the check box "Don't show this message again." (named "ViewOption"),
// initially `dontAsk`; stores its final state; 0 when the dialog fails.
TK_EXPORT TModalResult AskQuestion(const QString& message, TMsgDlgType type, TMsgDlgButtons buttons, bool& dontAsk);
TK_EXPORT TModalResult ShowInformation(const QString& message, TMsgDlgButtons buttons);
// Ignored while another ShowError runs; inside the IDE or without
// ShowErrorFunc an error box, otherwise ShowErrorFunc.
TK_EXPORT void ShowError(const QString& message);
// With the setting ShowAsserts (read once) on: "PolyxAssert:", two line
// breaks and the message in an error box.
TK_EXPORT void PolyxAssert(const QString& message);
// There is no help viewer: records nothing and shows nothing.
TK_EXPORT void ShowHelp(int context, const QString& helpFile = QString());

// ---- format specifiers -------------------------------------------------------------

// "[%0:s][%1:d]" for "%s ... %d"; "%%" skipped; a specifier that does not
// parse is left out.  The environment-variable flag changes nothing.
TK_EXPORT QString ExtractFormatSpecifier(const QString& text, const QFont* font = nullptr, bool envVar = false);

// ---- menus and controls ------------------------------------------------------------

TK_EXPORT TMenuItem* PolyxNewMenuItem(TComponent* owner, TMenuItem* parent, const QString& caption,
                                      bool autoHotkeys, int tag, const QString& name, int helpContext,
                                      const TNotifyEvent& onClick, bool enabled, bool checked, TShortCut shortCut);
TK_EXPORT TMenuItem* PolyxNewMenuItem(TComponent* owner, TMenu* parent, const QString& caption, bool autoHotkeys,
                                      int tag, const QString& name, int helpContext, const TNotifyEvent& onClick,
                                      bool enabled, bool checked, TShortCut shortCut);
TK_EXPORT void PolyxClearMenuItems(TMenu* menu, int fromIndex);
TK_EXPORT void PolyxClearMenuItems(TMenuItem* item, int fromIndex);
TK_EXPORT bool PolyxRequestToEnableMenuItem(TMenu* menu);
TK_EXPORT bool PolyxRequestToEnableMenuItem(TMenuItem* item);
TK_EXPORT bool PolyxIsDummyComponent(const TComponent* component);
// The letters, digits and underscores of `text` (or "N" and a running
// number), "_", and the object's identity in decimal.
TK_EXPORT QString MakeComponentName(const void* object, const QString& text);
TK_EXPORT void SetPanelText(TStatusBar* statusBar, const QString& text, int index);
// The Path of the selected workspace tree node (its PNodeInfo in the
// item's user data); empty without a tree.
TK_EXPORT QString GetSelectedPath();
TK_EXPORT bool PolyxSelectDirectory(const QString& caption, const QString& root, int helpContext, unsigned options,
                                    QString& directory);
TK_EXPORT int PPI96(int value, int base = 96);
TK_EXPORT void Delay(int milliseconds);
TK_EXPORT QString FloatToPercentString(double value);
TK_EXPORT TGlobalPoint ToGridCoord(int column, int row);
TK_EXPORT char LowCase(char c);
TK_EXPORT QRect SourceRectToTargetRect(QWidget* source, QWidget* target, const QRect& rect);

namespace PolyxCommon {
void initialization();
void finalization();
} // namespace PolyxCommon
