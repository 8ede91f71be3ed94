// The IDE's data-explorer service: the common service plus data tabs, each
// an editor view whose frame a plug-in fills, recorded by caption.
#pragma once

#include "dbviewhost/DataExplorerImpl.h"
#include "dbviewhost/Export.h"
#include "hostdesign/EditorViewsIntf.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class TDataExplorerIDEService;

// One data tab: the host makes its frame from the frame class, and the
// window gives the frame to the plug-in's callback.
class DBVIEWHOST_EXPORT TRetrieveDataWindow : public TInterfacedObject, public INTACustomEditorView150 {
public:
    KX_INTERFACES(INTACustomEditorView150)
    TRetrieveDataWindow(TDataExplorerIDEService* Service, const QString& Caption, TFrameClass FrameClass,
                        std::function<void(QWidget*)> Callback);
    ~TRetrieveDataWindow() override;

    QString GetCaption() override { return FCaption; }
    QString GetEditorWindowCaption() override { return FCaption; }
    QString GetViewIdentifier() override { return QStringLiteral("DataExplorerDataView"); }
    QWidget* CreateFrame(QWidget* Parent) override;
    void FrameCreated(QWidget* Frame) override;
    bool GetCanCloneView() override { return false; }
    IPtr<INTACustomEditorView> CloneEditorView() override { return {}; }
    void Close(bool& Allowed) override { Allowed = true; }
    void SelectView() override {}
    void DeselectView() override {}
    int GetImageIndex() override { return 0; }
    QString GetTabHintText() override { return {}; }
    void CloseAllCalled(bool& ShouldClose) override { ShouldClose = true; }

    // The frame's edit state and edit actions, when it offers them.
    int GetEditState();
    bool EditAction(int Action);
    const TFrameClass& GetFrameClass() const { return FFrameClass; }
    QWidget* Frame() const { return FFrame; }
    void SetCaption(const QString& Caption) { FCaption = Caption; }
    void ServiceGone();
    // The record of the tab's registration (kx::recordRegistration).
    void SetRecord(kx::RegistrationId Id) { FRecord = Id; }

private:
    TDataExplorerIDEService* FService;
    TFrameClass FFrameClass;
    QPointer<QWidget> FFrame;
    QString FCaption;
    std::function<void(QWidget*)> FCallback;
    kx::RegistrationId FRecord = 0;
};

class DBVIEWHOST_EXPORT TDataExplorerIDEService : public TDataExplorerCommonService {
public:
    ~TDataExplorerIDEService() override;
    // Closes every data tab, whatever its group, then forgets the group's roots.
    void DeleteGroup(int GroupNum) override;
    // A caption that is recorded already raises EListError before anything
    // is shown.
    void AddTab(const QString& TabCaption, const TFrameClass& FrameClass,
                const std::function<void(QWidget*)>& FrameCreatedProc) override;
    // A new caption that is recorded already raises EListError before the
    // old entry is taken out; an old caption not recorded is ignored.
    void RenameTab(const QString& OldCaption, const QString& NewCaption) override;
    void RemoveTab(const QString& TabCaption) override { FFrames.remove(TabCaption); }
    bool HasTab(const QString& TabCaption) override { return FFrames.contains(TabCaption); }
    TRetrieveDataWindow* TabWindow(const QString& TabCaption) const { return FFrames.value(TabCaption); }
    // A caption not recorded raises EListError.
    void ActivateTab(const QString& TabCaption) override;
    void ObjInspectorSelect(QObject* Obj) override;

    // Names a frame "<caption>_<n>" (n counting every frame named so far),
    // every character but ASCII letters and digits made "_".
    QString NextFrameName(const QString& Caption);

private:
    QHash<QString, TRetrieveDataWindow*> FFrames; // the host holds the windows
    int FCounter = 0;
};
