// The designer's module handlers.  The host hands every document module it
// opens or creates to its module-handler gauntlet; the designer's two
// members attach handlers to markup source modules:
//   - ".htm" and ".html" pages (without case) get a THtmModuleHandler (the
//     designer frame, the Design view's questions, the write-back before a
//     save) and a THTMLModuleErrors (the page's error marks);
//   - other files the markup completion manager handles get a
//     TBaseHtmlModuleHandler (folding regions only).
// Regions come from the region parser, only while the designer option
// "HTMLCodeFolding" is on.  TWebFilesOpenHandler adds the "Web Files"
// filter to the open dialog and opens pages as source modules.
//
//     RegisterHtmlModuleHandlers();                 // at registration
//     auto m = kx::openModule("/site/index.html");  // the handlers attach
//     Supports<IHTMLDesignerModule>(m)->GetHTMLEditor();
//     UnRegisterHtmlModuleHandlers();               // at the tear-down
#pragma once

#include "webpagedesigner/Export.h"
#include "webpagedesigner/HTMLDesignerIntf.h"

#include "hostcore/Registrations.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/ExplorerController.h"
#include "hostdesign/FaultwiseIntf.h"
#include "hostdesign/FileOpenHandlers.h"
#include "hostdesign/InternalModules.h"
#include "hostdesign/ModuleHandlers.h"
#include "hostdesign/ModuleRegionsIntf.h"
#include "hostdesign/ProjectModulesIntf.h"
#include "hostdesign/ToolPalette.h"

#include <QString>
#include <QStringList>

class TComponent;
class TEditWindow;

// The extensions of image files, in this order.
inline const QStringList ImageFileExts{QStringLiteral(".jpg"), QStringLiteral(".gif"), QStringLiteral(".png"),
                                       QStringLiteral(".bmp")};
// The filter the open dialog gets while not asking for project files only.
inline const QString sWebFilesFilter =
    QStringLiteral("Web Files (*.html;*.htm;*.css;*.js;*.xml;*.xslt)|*.html;*.htm;*.js;*.css;*.xml;*.xslt");
inline const QString sHtmlSaveFilter = QStringLiteral("HTML Files (*.htm;*.html)|*.htm;*.html");
// The Design view's identifier.
inline const QString sHTMLDesignerViewId = QStringLiteral("Kestrix.HTMLDesignerView");

// The code editor of the open module of a file (the module's first editor);
// null when the host's module services, the module or its editor are
// missing.
WEBPAGEDESIGNER_EXPORT IPtr<IOTASourceEditor> GetMarkupOTAEditor(const QString& FileName);
// Whether the file's extension is one of ImageFileExts (as file names).
WEBPAGEDESIGNER_EXPORT bool IsImageFile(const QString& FileName);
// Whether the file's extension is ".htm" or ".html" (as file names).
WEBPAGEDESIGNER_EXPORT bool IsHtmlPageFile(const QString& FileName);

// Folding regions of a markup source module.  It lives as long as its
// module holds it; Destroyed lets go of the module.
class WEBPAGEDESIGNER_EXPORT TBaseHtmlModuleHandler : public TModuleNotifierObject, public IOTAModuleRegions {
public:
    KX_INTERFACES(IOTAModuleNotifier, IOTAModuleRegions)
    explicit TBaseHtmlModuleHandler(TDocumentModule* Module);
    ~TBaseHtmlModuleHandler() override;
    // The regions of the region parser while "HTMLCodeFolding" is on.
    TOTARegions GetRegions(const QString& FileName) override;
    void Destroyed() override;
    TDocumentModule* SourceModule() const { return FSourceModule; }
    // Makes a handler for the module and gives it to the module.
    static IPtr<TBaseHtmlModuleHandler> Create(TDocumentModule* Module);

protected:
    // The host switched the views of an edit window.
    virtual void SwitchViews(TEditWindow* Window);

    TDocumentModule* FSourceModule = nullptr; // not owned
    // The design commands' hooks: the switch of views, the module's
    // modification and the caret of the module's buffer.
    kx::RegistrationHandle FSwitchViews;
    kx::RegistrationHandle FModuleChanged;
    kx::RegistrationHandle FCaretPosChange;
};

// The handler of an HTML page: the designer frame and every question of
// the host, the Design view and the frame about the page.
class WEBPAGEDESIGNER_EXPORT THtmModuleHandler : public TBaseHtmlModuleHandler,
                                                 public IAddToRepositoryModule,
                                                 public IExplorerEditModule,
                                                 public IInternalModule,
                                                 public IModuleDefaultEditView,
                                                 public IOTAExecutePaletteItem,
                                                 public IInternalModuleInfo,
                                                 public IHtmUpdater,
                                                 public IViewInBrowserModule,
                                                 public IHTMLDesignerModule {
public:
    KX_INTERFACES(IOTAModuleNotifier, IOTAModuleRegions, IAddToRepositoryModule, IExplorerEditModule, IInternalModule,
                  IModuleDefaultEditView, IOTAExecutePaletteItem, IInternalModuleInfo, IHtmUpdater,
                  IViewInBrowserModule, IHTMLDesignerModule)
    explicit THtmModuleHandler(TDocumentModule* Module);
    ~THtmModuleHandler() override;
    static IPtr<THtmModuleHandler> Create(TDocumentModule* Module);

    // IHTMLDesignerModule
    THTMLBaseFrameWindow* GetHTMLEditor() override;
    void DesignerActivating(const IPtr<IInterface>& Context) override;
    void Hide() override;
    bool GetShowTab() override { return true; }
    // IHtmUpdater
    IPtr<IOTAEditReader> CreateReader() override;
    IPtr<IOTAEditWriter> CreateWriter() override;
    IPtr<IOTASourceEditor> GetSourceEditor() override;
    bool GetReadOnly() override;
    // IViewInBrowserModule (through the project that holds the file)
    bool CanViewInBrowser(bool& Busy) override;
    void ViewInBrowser() override;
    bool CanViewWith(bool& Busy) override;
    void ViewWith() override;
    // IAddToRepositoryModule (through the project that holds the file)
    bool CanAddToRepository() override;
    void AddToRepository() override;
    // IInternalModule
    void AddToProject(const IPtr<IInterface>& Project, const QString& Name) override;
    bool CanReloadFile() override { return true; }
    bool CheckFileDate() override { return false; }
    void ReloadFile() override;
    QString GetModuleTab() override { return {}; }
    QString GetModuleTitle() override { return {}; }
    IPtr<IInterface> GetActiveEditor() override { return {}; }
    // IExplorerEditModule
    IPtr<IExplorerController> GetExplorerController() override;
    IPtr<IOTAEditBuffer> GetEditBuffer() override;
    // IModuleDefaultEditView: by the designer option DefaultEditorView.
    void GetDefaultEditViewName(QString& Name) override;
    // IOTAExecutePaletteItem
    void ExecutePaletteItem(const IPtr<IOTABasePaletteItem>& Item) override;
    // IInternalModuleInfo
    bool HasExternalViewer() override { return true; }
    bool HasForm() override { return false; }
    bool ModuleIs(const QString&) override { return false; }
    bool Update() override { return true; }
    QString GetFormName() override { return {}; }
    QString GetFormFileName() override { return {}; }
    QString GetSaveFilter() override { return sHtmlSaveFilter; }
    bool GetIsModuleModified() override;
    bool ShowExternalViewer() override;
    // IOTANotifier / IOTAModuleNotifier
    void AfterSave() override;
    void BeforeSave() override;
    void Destroyed() override;
    void Modified() override;
    bool CheckOverwrite() override { return true; }

    // The designer's changes go into the source (before a save, on hide).
    void FlushDesigner();
    // The frame reports a change made in the designer.
    void DoModified(TComponent* Sender);
    bool DesignerReloadNeeded() const { return FDesignerReloadNeeded; }
    THTMLBaseFrameWindow* DesignerFrame() const { return FHTMLDesignerFrame; }
    int NotifierIndex() const { return FNotifierIndex; }

protected:
    void SwitchViews(TEditWindow* Window) override;

private:
    IPtr<IInterface> moduleContext();
    template <class T>
    IPtr<T> projectInterface();

    int FNotifierIndex = -1;
    bool FDesignerReloadNeeded = true;
    THTMLBaseFrameWindow* FHTMLDesignerFrame = nullptr; // owned
    // The module's buffer tells each source change (the host's Modified).
    IPtr<TEditBuffer> FBuffer;
    int FChangedCookie = -1;
};

// The error marks of a page: the region parser's errors of the file.
class WEBPAGEDESIGNER_EXPORT THTMLModuleErrors : public TModuleNotifierObject, public IOTAModuleErrors {
public:
    KX_INTERFACES(IOTAModuleNotifier, IOTAModuleErrors)
    explicit THTMLModuleErrors(TDocumentModule* Module);
    static IPtr<THTMLModuleErrors> Create(TDocumentModule* Module);
    TOTAErrors GetErrors(const QString& FileName) override;
    void Destroyed() override;
    IPtr<IInterface> Module() const { return FModule; }

private:
    IPtr<IInterface> FModule;
    TDocumentModule* FSourceModule = nullptr;
};

// ".htm" and ".html" source modules.
class WEBPAGEDESIGNER_EXPORT THtmGauntletHandler : public TModuleHandlerGauntletMember {
public:
    void AttachHandler(const IPtr<IInterface>& Module) override;
};

// Other source modules whose files the markup completion manager handles.
class WEBPAGEDESIGNER_EXPORT TBaseHtmGauntletHandler : public TModuleHandlerGauntletMember {
public:
    void AttachHandler(const IPtr<IInterface>& Module) override;
};

// The open dialog's "Web Files": opens pages as source modules.
class WEBPAGEDESIGNER_EXPORT TWebFilesOpenHandler : public TInterfacedObject, public IOTAFileOpenHandler {
public:
    KX_INTERFACES(IOTAFileOpenHandler)
    IPtr<IInterface> FileOpen(int FilterId, const QString& FileName, bool Show) override;
    bool CanOpen(int FilterId, const QString& FileName) override;
    void GetFilters(QStringList& Filters, bool ProjectOnly) override;
    bool IsPrefilter() override { return false; }
};

// The gauntlet's two members (priority 1000) and the open handler.
WEBPAGEDESIGNER_EXPORT void RegisterHtmlModuleHandlers();
WEBPAGEDESIGNER_EXPORT void UnRegisterHtmlModuleHandlers();
// Whether the members and the open handler are registered.
WEBPAGEDESIGNER_EXPORT bool HtmlModuleHandlersRegistered();
// The package goes: every handler still on an open module hears Destroyed
// and leaves its module, so no module keeps code that is unloaded.
WEBPAGEDESIGNER_EXPORT void DetachHtmlModuleHandlers();
