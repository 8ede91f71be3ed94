// The interfaces through which the module of an HTML page, its designer
// frame and the Design view talk: a page module answers IHTMLDesignerModule
// (its designer frame, the frame's activation) and IHtmUpdater (readers and
// writers of its source); designer variants may answer IHTMLTray and
// IInsertUserControl; a frame answers IHTMLDesignerOptions.
#pragma once

#include "hostdesign/EditorIntf.h"
#include "rtl/Interfaces.h"

class THTMLBaseFrameWindow;

struct IHTMLDesignerModule : IInterface {
    KX_INTERFACE(IHTMLDesignerModule, IInterface, "{58389339-FE4B-4B00-98E6-5FF1BBBC3E16}");
    // The module's designer frame, made on first request.
    virtual THTMLBaseFrameWindow* GetHTMLEditor() = 0;
    // The Design view shows the frame: the module loads the page when its
    // source changed since.
    virtual void DesignerActivating(const IPtr<IInterface>& Context) = 0;
    virtual void Hide() = 0;
    virtual bool GetShowTab() = 0;
};

struct IHtmUpdater : IInterface {
    KX_INTERFACE(IHtmUpdater, IInterface, "{5C9BB30F-595A-4694-BC43-5979FA79AA15}");
    virtual IPtr<IOTAEditReader> CreateReader() = 0;
    virtual IPtr<IOTAEditWriter> CreateWriter() = 0;
    virtual IPtr<IOTASourceEditor> GetSourceEditor() = 0;
    virtual bool GetReadOnly() = 0;
};

// A designer with a tray below the page: its one operation answers whether
// the tray shows.
struct IHTMLTray : IInterface {
    KX_INTERFACE(IHTMLTray, IInterface, "{32E23773-65D8-4D3D-B2A5-EBA6C792BBEB}");
    virtual bool ShowTray() = 0;
};

struct IInsertUserControl : IInterface {
    KX_INTERFACE(IInsertUserControl, IInterface, "{F7E1ABF6-F787-48DE-9B9A-1096462EAD5A}");
    virtual void InsertUserControl() = 0;
};

struct IHTMLDesignerOptions : IInterface {
    KX_INTERFACE(IHTMLDesignerOptions, IInterface, "{58F767A5-E6F4-4E93-9087-F3E1FE5DEA4F}");
    // Whether inserted controls move into the page's form element.
    virtual bool MoveIntoFormTag() = 0;
};

// A page module that can be viewed in a browser (through its project):
// the can-operations answer whether it can, with Busy set while a view is
// under way.
struct IViewInBrowserModule : IInterface {
    KX_INTERFACE(IViewInBrowserModule, IInterface, "{AB5BB0DB-B1C0-45AF-B741-CB71D3A48055}");
    virtual bool CanViewInBrowser(bool& Busy) = 0;
    virtual void ViewInBrowser() = 0;
    virtual bool CanViewWith(bool& Busy) = 0;
    virtual void ViewWith() = 0;
};

// The host's interface of a module that can be added to the repository.
struct IAddToRepositoryModule : IInterface {
    KX_INTERFACE(IAddToRepositoryModule, IInterface, "{2F5ECE55-A830-4D0F-8C93-584FC52EFEDD}");
    virtual bool CanAddToRepository() = 0;
    virtual void AddToRepository() = 0;
};

// Asked of the project that holds a page: viewing the file in a browser.
// Implemented by project kinds outside the designer.
struct IViewInBrowserProject : IInterface {
    KX_INTERFACE(IViewInBrowserProject, IInterface, "{7F22F19D-4769-4470-A313-94FC8D31F598}");
    virtual bool CanViewInBrowser(const QString& FileName, bool& Busy) = 0;
    virtual void ViewInBrowser(const QString& FileName) = 0;
    virtual bool CanViewWith(const QString& FileName, bool& Busy) = 0;
    virtual void ViewWith(const QString& FileName) = 0;
};

// Asked of the project that holds a page: adding the module to the
// repository.  Implemented outside the designer.
struct IAddToRepositoryProject : IInterface {
    KX_INTERFACE(IAddToRepositoryProject, IInterface, "{99E4DF19-7CD6-43FF-BB2E-3B65F96EF124}");
    virtual bool CanAddToRepository(const IPtr<IInterface>& SourceModule) = 0;
    virtual void AddToRepository(const IPtr<IInterface>& SourceModule) = 0;
};
