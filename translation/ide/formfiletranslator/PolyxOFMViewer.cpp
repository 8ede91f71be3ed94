// The viewer of the form editor: builds the original and the translated
// form of a form file from its notes (through a temporary binary form in
// the private temporary folder), places, shows and hides them, and reports
// when the user closes one.
#include "formfiletranslator/PolyxOFMViewer.h"

#include "formfiletranslator/PolyxOFMCommon.h"

#include "translationkernel/PolyxINTOptionProp.h"
#include "translationkernel/PolyxTranslatorMgr.h"

#include "rtl/Exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

namespace {

// Keeps at most one original and one translated designer form in a single shared viewer, which
// OFMViewer() builds on first use and finalization() destroys. ShowForm goes through CreateForm:
// the file's extension picks the form type, Creator writes a binary form into a temporary file,
// and the designer form loads that file before it is stored in FOrigForm or FXlatForm. A filled
// slot is not replaced, so DestroyForm has to run before another file can appear on the same side.
TOFMViewer* gViewer = nullptr;

TPolyxDesignerOptionsSetter& optionsSetter()
{
    static TPolyxDesignerOptionsSetter setter;
    return setter;
}

class TPolyxOFMViewerNotifier : public TInterfacedObject, public IPolyxDesignerFormNotifier {
public:
    KX_INTERFACES(IPolyxDesignerFormNotifier)
    explicit TPolyxOFMViewerNotifier(TOFMViewer* viewer) : viewer_(viewer) {}
    void FormClosed(bool original) override
    {
        if (viewer_->OnClose) viewer_->OnClose(original);
    }
    POLYX_OFM_STUB_DISPATCH

private:
    // Not owned, and FormClosed uses it unchecked, so no form may report a close once the viewer
    // is gone.
    TOFMViewer* viewer_;
};

int screenWidth()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().width() : 1024;
}

// Removes the temporary file in every case.
struct TempFileGuard {
    QString name;
    // Runs on every way out of CreateForm, including a refused Execute and a throwing load; an
    // empty name means no file was created.
    ~TempFileGuard()
    {
        if (!name.isEmpty()) QFile::remove(name);
    }
};

} // namespace

TPolyxDesignerOptionsSetter SetPolyxDesignerOptionsSetter(TPolyxDesignerOptionsSetter setter)
{
    TPolyxDesignerOptionsSetter old = std::move(optionsSetter());
    optionsSetter() = std::move(setter);
    return old;
}

TOFMViewer* OFMViewer()
{
    if (!gViewer) gViewer = new TOFMViewer;
    return gViewer;
}

void PolyxOFMViewer::finalization()
{
    delete gViewer;
    gViewer = nullptr;
    optionsSetter() = {};
}

TOFMViewer::~TOFMViewer()
{
    DestroyForm(true);
    DestroyForm(false);
}

// On a 1920 wide screen a form 600 wide goes to 180 as the original and to 1140 as the
// translation. At 1200 the translation would start at 960 and run past the edge, so it is pulled
// back to 720; a form wider than the screen starts at 0.
int TOFMViewer::PlaceLeft(int formWidth, int screenWidth, bool orig)
{
    const int half = screenWidth / 2;
    const int m = std::min(half, formWidth);
    int left = (half - m) / 2 + (orig ? 0 : half);
    if (left + formWidth > screenWidth) left = screenWidth - formWidth;
    return std::max(0, left);
}

void TOFMViewer::CreateForm(const QString& fileName, bool orig)
{
    IPtr<IPolyxDesignerForm>& slot = orig ? FOrigForm : FXlatForm;
    if (slot || !PolyxFormTypes()) return;
    const IPtr<IPolyxFormType> formType = PolyxFormTypes()->IndexOfExt(QLatin1Char('.') + QFileInfo(fileName).suffix());
    if (!formType || !Creator) return;

    // A private file, created exclusively (never a name chosen in a shared
    // folder).
    TempFileGuard temp{PolyxCreateTempFile(QFileInfo(fileName).fileName())};
    if (temp.name.isEmpty())
        throw EFCreateError(QStringLiteral("Cannot create a temporary file for \"%1\"").arg(fileName));

    // Stays 0 when the file has no manager or no statistics; the creator and the loader both get
    // this value.
    std::uint32_t lcid = 0;
    if (TPolyxTranslatorMgr* mgr = FindMgr(fileName)) {
        if (const IPtr<IPolyxNotesStats> stats = mgr->Stats())
            lcid = orig ? stats->GetOrigLCID() : stats->GetXlatLCID();
    }
    TPolyxFormCreatorData data{orig, iffBinary};
    if (!Creator->Execute(FileNameToNoteName(fileName), temp.name, lcid, &data)) return;

    // Only the translated form is created in design mode.
    IPtr<IPolyxDesignerForm> form = formType->CreateDesignerForm(!orig);
    try {
        form->LoadFromFile(temp.name, lcid, orig);
        form->SetNotifier(IPtr<IPolyxDesignerFormNotifier>(new TPolyxOFMViewerNotifier(this)));
        form->SetTop(5);
        form->SetLeft(PlaceLeft(form->GetWidth(), screenWidth(), orig));
    } catch (...) {
        // No half-built window stays behind.
        form->Release();
        throw;
    }
    // Stored only after every step succeeded, so a failed attempt leaves the slot empty and a
    // later call can try again.
    slot = form;
}

void TOFMViewer::ShowForm(const QString& fileName, bool orig, bool stayOnTop)
{
    CreateForm(fileName, orig);
    if (const IPtr<IPolyxDesignerForm> form = Form(orig)) {
        form->SetVisible(true);
        form->SetStayOnTop(stayOnTop);
    }
}

void TOFMViewer::HideForm(bool orig)
{
    if (const IPtr<IPolyxDesignerForm> form = Form(orig)) form->SetVisible(false);
}

void TOFMViewer::DestroyForm(bool orig)
{
    IPtr<IPolyxDesignerForm>& slot = orig ? FOrigForm : FXlatForm;
    if (!slot) return;
    // The local reference keeps the form alive while the slot is emptied first, so code reached
    // from Release already finds no form here.
    const IPtr<IPolyxDesignerForm> form = slot;
    slot = {};
    form->Release();
}

void TOFMViewer::UpdateFormStyle(bool orig, bool stayOnTop)
{
    if (const IPtr<IPolyxDesignerForm> form = Form(orig)) form->SetStayOnTop(stayOnTop);
}

void TOFMViewer::UpdateDesignerOptions()
{
    const IPtr<IDispatch> options = GetDesignerOptions();
    if (!options || !optionsSetter() || !PolyxINTOptionProps) return;
    TPolyxINTOptionProps& p = *PolyxINTOptionProps;
    optionsSetter()(options, p.DisplayGrid.Value(), p.SnapToGrid.Value(), p.GridSizeX.Value(), p.GridSizeY.Value());
}

IPtr<IDispatch> TOFMViewer::GetDesigner() const { return FXlatForm ? FXlatForm->GetDesigner() : IPtr<IDispatch>(); }

IPtr<IDispatch> TOFMViewer::GetDesignerOptions() const
{
    return FXlatForm ? FXlatForm->GetDesignerOptions() : IPtr<IDispatch>();
}
