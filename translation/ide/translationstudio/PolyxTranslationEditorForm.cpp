// The "Translation Editor" view of the host's editor area and its frame.
#include "translationstudio/PolyxTranslationEditorForm.h"
#include "translationstudio/PolyxBaseResDLLProject.h"
#include "translationstudio/PolyxTranslatorManager.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxOTA.h"
#include "translationkernel/PolyxTranslatorForm.h"

#include "PolyxStudioLog.h"
#include "hostcore/HostEvents.h"
#include "hostdesign/EditorViews.h"
#include "rtl/Exceptions.h"
#include "rtl/Paths.h"

#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Shows translation files in the host's editor area, one current file at a time. gCurrentFile and
// gCurrentForm hold that file and its form and are shared by the frames. A request runs from
// PolyxOpenTranslationFile through ShowTranslationEditorView, which loads the translators, finds
// or creates the view and publishes its panels as global parents, to the frame's OpenFile, which
// picks the file type by extension and lets it edit. The forms belong to their translators, so a
// dying frame detaches them from its panels first.
QString gCurrentFile;
// A QPointer turns null by itself when the translator deletes the form.
QPointer<TPolyxTranslatorForm> gCurrentForm;
const QString sViewName = QStringLiteral("TranslationEditorView");
} // namespace

QString PolyxCurrentTranslationFile() { return gCurrentFile; }

TPolyxTranslatorForm* PolyxCurrentTranslationForm() { return gCurrentForm.data(); }

TPolyxIDEFrameMain::TPolyxIDEFrameMain(QWidget* Parent) : QWidget(Parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pnlWorkspace = new QWidget(this);
    pnlWorkspace->setObjectName(QStringLiteral("pnlWorkspace"));
    layout->addWidget(pnlWorkspace, 1);
}

void TPolyxIDEFrameMain::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    // pnlWorkspace is given no layout here, so the form's size is carried over by hand.
    if (gCurrentForm) gCurrentForm->resize(pnlWorkspace->size());
}

void TPolyxIDEFrameMain::OpenFile(const QString& AFileName)
{
    // Also covers an empty name while nothing is open, so closing twice does nothing.
    if (AFileName == gCurrentFile) return;
    IPtr<IPolyxFileType> type;
    if (!AFileName.isEmpty()) {
        // The type is looked up before the old form is asked to close, so an unknown extension
        // throws while the current file is still open. A null PolyxFileTypes counts as an unknown
        // extension.
        const int index = PolyxFileTypes ? PolyxFileTypes->ExtIndexOf(ExtractFileExt(AFileName)) : -1;
        if (index < 0)
            throw Exception(QStringLiteral("No translator is installed for files of the kind \"%1\": %2")
                                .arg(ExtractFileExt(AFileName), AFileName));
        type = PolyxFileTypes->GetPolyxFileType(index);
    }
    // A form that refuses to close stays current, and neither global changes.
    if (gCurrentForm && !gCurrentForm->FormCloseQuery(false)) return;
    // An empty name leaves type null, so the old file is closed and no other is opened.
    if (type) {
        type->Edit(AFileName);
        gCurrentForm = type->GetForm();
    } else {
        gCurrentForm = nullptr;
    }
    // Set last, so the name does not change if Edit or GetForm throws.
    gCurrentFile = AFileName;
}

TTranslationEditorFrame::TTranslationEditorFrame(QWidget* Parent) : TPolyxIDEFrameMain(Parent)
{
    setObjectName(sViewName);
    DockSplitter = new QWidget(this);
    DockSplitter->setObjectName(QStringLiteral("DockSplitter"));
    DockSplitter->setFixedHeight(3);
    DockSplitter->hide();
    pnlDock = new QWidget(this);
    pnlDock->setObjectName(QStringLiteral("pnlDock"));
    pnlDock->setFixedHeight(36);
    layout()->addWidget(DockSplitter);
    layout()->addWidget(pnlDock);
    // The file types' idle work runs in the host's idle processing.
    idleCookie_ = kx::HostIdle().Add([] {
        if (!PolyxFileTypes) return;
        bool done = true;
        for (int i = 0; i < PolyxFileTypes->Count(); ++i) PolyxFileTypes->GetPolyxFileType(i)->Idle(nullptr, done);
    });
}

TTranslationEditorFrame::~TTranslationEditorFrame()
{
    kx::HostIdle().Remove(idleCookie_);
    // An exception must not leave a destructor, so a failed close is logged and the teardown goes
    // on.
    try {
        OpenFile(QString());
    } catch (...) {
        qCWarning(lcTranslationStudio, "Closing the open file failed: %s", qUtf8Printable(currentExceptionText()));
    }
    // Cleared here as well, because OpenFile may have thrown or returned early when the form
    // refused to close.
    gCurrentForm = nullptr;
    gCurrentFile.clear();
    // The editor forms placed on the panels belong to their translators,
    // which keep and free them: they leave before the panels go.
    for (QWidget* panel : {pnlWorkspace, pnlDock})
        for (TPolyxTranslatorForm* form : panel->findChildren<TPolyxTranslatorForm*>(Qt::FindDirectChildrenOnly)) {
            form->hide();
            form->setParent(nullptr);
        }
    // Each global is reset only if it still points to this frame's widget, so panels published by
    // another frame stay in place.
    if (GlobalParentPanel() == pnlWorkspace) SetGlobalParentPanel(nullptr);
    if (GlobalParentDockPanel == pnlDock) GlobalParentDockPanel = nullptr;
    if (GlobalParentDockSplitter == DockSplitter) GlobalParentDockSplitter = nullptr;
}

QWidget* TTranslationEditorView::CreateFrame(QWidget* Parent)
{
    FOwnedFrame = new TTranslationEditorFrame(Parent);
    return FOwnedFrame;
}

void TTranslationEditorView::OpenFile(const QString& AFileName)
{
    if (FOwnedFrame) FOwnedFrame->OpenFile(AFileName);
}

IPtr<TTranslationEditorView> ShowTranslationEditorView()
{
    // Comes first, so that a package that fails to load throws before a view is created or shown.
    LoadTranslators();
    IPtr<TTranslationEditorView> view;
    for (const IPtr<INTACustomEditorView>& v : kx::shownEditorViews())
        if (auto* t = dynamic_cast<TTranslationEditorView*>(v.get())) {
            view = IPtr<TTranslationEditorView>(t);
            break;
        }
    if (!view) view = IPtr<TTranslationEditorView>(new TTranslationEditorView);
    kx::hostEditorViewServices()->ShowEditorView(
        IPtr<INTACustomEditorView>(static_cast<INTACustomEditorView*>(view.get())));
    // The editor area (the host's edit window for the view) is shown with the
    // translation editor's help.
    QWidget* area = kx::editorArea();
    area->setProperty("HelpContext", 7107);
    if (!area->isVisible()) area->window()->show();
    if (TTranslationEditorFrame* frame = view->Frame()) {
        // Only empty slots are filled, so a parent that was set earlier keeps its place. The
        // frame's destructor empties the slots again.
        if (!GlobalParentPanel()) SetGlobalParentPanel(frame->pnlWorkspace);
        if (!GlobalParentDockPanel) GlobalParentDockPanel = frame->pnlDock;
        if (!GlobalParentDockSplitter) GlobalParentDockSplitter = frame->DockSplitter;
    }
    return view;
}

void PolyxOpenFileInTranslationEditor(const QString& AFileName) { ShowTranslationEditorView()->OpenFile(AFileName); }

void PolyxTranslationEditorForm::initialization()
{
    PolyxOpenTranslationFile = [](const QString& f) { PolyxOpenFileInTranslationEditor(f); };
}

void PolyxTranslationEditorForm::finalization()
{
    // The host must not keep a page whose frame is code of this package.
    for (const IPtr<INTACustomEditorView>& v : kx::shownEditorViews())
        if (dynamic_cast<TTranslationEditorView*>(v.get())) kx::hostEditorViewServices()->CloseEditorView(v);
    PolyxOpenTranslationFile = nullptr;
    gCurrentFile.clear();
}
