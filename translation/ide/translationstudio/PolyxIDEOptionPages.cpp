// The IDE option pages of the translation tools: one hidden stand-alone
// options dialog shared by the pages of an open environment options
// dialog, each page showing one of its tabs, the form designer page of its
// own, the OK handling and the registration of pages and add-ins.
#include "translationstudio/PolyxIDEOptionPages.h"

#include "translationkernel/PolyxExtOptionPage.h"
#include "translationkernel/PolyxINTOptionProp.h"

#include "hostcontrols/PropControls.h"
#include "hostdesign/RegistrationHandles.h"

#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace polyxidepages {

// Every open page holds this through a shared_ptr, so the dialog, the designer widget and the
// stored flag last as long as one page does and are gone with the last. A page takes its tab or
// widget from here. On OK the first page stores the preferences for all of them, then each page
// applies what is its own.
struct TOptionSession {
    std::unique_ptr<TfrmPolyxExtOptionPage> form;
    std::unique_ptr<QWidget> designer;
    // These four are children of the designer widget, which deletes them; they must not be deleted
    // separately or used once the session has gone.
    TPropCheckBox* displayGrid = nullptr;
    TPropCheckBox* snapToGrid = nullptr;
    TPropEdit* gridX = nullptr;
    TPropEdit* gridY = nullptr;
    bool preferencesStored = false; // by the first page told of OK
    ~TOptionSession()
    {
        if (form) form->ApplyOnClose = false; // the pages applied what OK asked
    }
};

// Holding the session weakly keeps this static from prolonging its life. After the last page has
// gone, lock() yields null and the next page builds a new session with preferencesStored false
// again.
std::weak_ptr<TOptionSession>& currentSession()
{
    static std::weak_ptr<TOptionSession> s;
    return s;
}

std::shared_ptr<TOptionSession> acquireSession()
{
    // With five pages open, the first call builds the dialog and the other four return here with
    // the same one.
    if (auto s = currentSession().lock()) return s;
    auto s = std::make_shared<TOptionSession>();
    s->form = std::make_unique<TfrmPolyxExtOptionPage>(nullptr);
    s->form->ApplyOnClose = false;
    s->designer = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(s->designer.get());
    s->displayGrid = new TPropCheckBox(s->designer.get());
    s->displayGrid->setText(QStringLiteral("Display &grid"));
    s->snapToGrid = new TPropCheckBox(s->designer.get());
    s->snapToGrid->setText(QStringLiteral("Sna&p to grid"));
    layout->addWidget(s->displayGrid);
    layout->addWidget(s->snapToGrid);
    layout->addWidget(new QLabel(QStringLiteral("Grid Size"), s->designer.get()));
    auto* sizes = new QFormLayout;
    s->gridX = new TPropEdit(s->designer.get());
    s->gridY = new TPropEdit(s->designer.get());
    sizes->addRow(QStringLiteral("&X"), s->gridX);
    sizes->addRow(QStringLiteral("&Y"), s->gridY);
    layout->addLayout(sizes);
    // Without the option object the controls stay unbound, yet the page can still be shown.
    // PropertySheetBroadcast() makes the same test before it stores anything.
    if (PolyxINTOptionProps) {
        s->displayGrid->SetField(&PolyxINTOptionProps->DisplayGrid);
        s->snapToGrid->SetField(&PolyxINTOptionProps->SnapToGrid);
        s->gridX->SetField(&PolyxINTOptionProps->GridSizeX);
        s->gridY->SetField(&PolyxINTOptionProps->GridSizeY);
    }
    // Only the weak reference stays here; the caller has to keep the returned pointer, or the
    // session is destroyed at once.
    currentSession() = s;
    return s;
}

struct TPageClass {
    const char* className;
    const char* caption;
    TPropertySheetFactory factory;
};

// PolyxIDEOptionPages::initialization() picks entries by index 0 to 4 and pairs each with its
// add-in, so a reordered or inserted entry needs the same change there. The captions repeat those
// the page constructors pass and have to be kept equal by hand.
const std::vector<TPageClass>& pageClasses()
{
    static const std::vector<TPageClass> classes = {
        {"TPolyxMainOptionPage", "Translation Tools Options",
         [](TComponent* o) { return new TPolyxMainOptionPage(o); }},
        {"TPolyxRepositoryOptionPage", "Translation Tools Options.Repository",
         [](TComponent* o) { return new TPolyxRepositoryOptionPage(o); }},
        {"TPolyxColorOptionPage", "Translation Tools Options.Color",
         [](TComponent* o) { return new TPolyxColorOptionPage(o); }},
        {"TPolyxFontOptionPage", "Translation Tools Options.Font",
         [](TComponent* o) { return new TPolyxFontOptionPage(o); }},
        {"TPolyxFormDesignerOptionPage", "Translation Tools Options.Form Designer",
         [](TComponent* o) { return new TPolyxFormDesignerOptionPage(o); }},
    };
    return classes;
}

// initialization() hands the addresses of these five pointers to kx::addAddInOptions, one for each
// add-in class.
TPolyxAddInMainOptions* gMainAddIn = nullptr;
TPolyxAddInRepositoryOptions* gRepositoryAddIn = nullptr;
TPolyxAddInColorOptions* gColorAddIn = nullptr;
TPolyxAddInFontOptions* gFontAddIn = nullptr;
TPolyxAddInFormDesignerOptions* gFormDesignerAddIn = nullptr;

} // namespace polyxidepages

using namespace polyxidepages;

// The session is taken in the initializer list, so it exists before a derived constructor body
// runs and calls Page(), which reads it.
TPolyxIDEOptionPage::TPolyxIDEOptionPage(TComponent* owner, const QString& caption, int helpContext)
    : TPropertySheet(owner), session_(acquireSession()), caption_(caption), helpContext_(helpContext)
{}

TPolyxIDEOptionPage::~TPolyxIDEOptionPage() = default;

TfrmPolyxExtOptionPage* TPolyxIDEOptionPage::Form() const { return session_->form.get(); }

// A close message with Param 1 is taken as OK. Other messages, and a close with another value,
// change nothing, and the result is 0 either way.
qintptr TPolyxIDEOptionPage::PropertySheetBroadcast(int Msg, qintptr Param)
{
    if (Msg == cmPropertySheetClose && Param == 1) {
        // Only the pages the user looked at are made: any of them stores
        // every bound value of the five pages, once.
        if (!session_->preferencesStored) {
            // Set before the work starts, so a further page told of the same OK goes straight to
            // its own ApplyOK().
            session_->preferencesStored = true;
            // The grid edits are committed by hand before ApplyPreferences() runs, so that sizes
            // still being typed are not left behind.
            session_->gridX->Commit();
            session_->gridY->Commit();
            if (PolyxINTOptionProps) Form()->ApplyPreferences();
        }
        // Outside the once-only block, because colors and fonts are applied by their own pages: if
        // the Color page was never made, ApplyColors() is not called.
        ApplyOK();
    }
    return 0;
}

TPolyxMainOptionPage::TPolyxMainOptionPage(TComponent* owner)
    : TPolyxIDEOptionPage(owner, QStringLiteral("Translation Tools Options"), 7311)
{
    // Calling the virtual Page() is sound here: inside this constructor it resolves to this
    // class's version, and the session is already set.
    Page()->setMinimumSize(350, 260);
}
QWidget* TPolyxMainOptionPage::Page() const { return Form()->tsPreferences; }

TPolyxRepositoryOptionPage::TPolyxRepositoryOptionPage(TComponent* owner)
    : TPolyxIDEOptionPage(owner, QStringLiteral("Translation Tools Options.Repository"), 7316)
{
    Page()->setMinimumSize(350, 200);
}
QWidget* TPolyxRepositoryOptionPage::Page() const { return Form()->tsRepository; }

TPolyxColorOptionPage::TPolyxColorOptionPage(TComponent* owner)
    : TPolyxIDEOptionPage(owner, QStringLiteral("Translation Tools Options.Color"), 7312)
{
    Page()->setMinimumSize(419, 360);
}
QWidget* TPolyxColorOptionPage::Page() const { return Form()->tsColor; }
void TPolyxColorOptionPage::PageShown()
{
    // A row of -1 means nothing is current, so the first element is chosen. A choice made earlier
    // survives when the page is shown again.
    if (Form()->lbElements->currentRow() < 0 && Form()->lbElements->count() > 0) Form()->lbElements->setCurrentRow(0);
}
void TPolyxColorOptionPage::ApplyOK() { Form()->ApplyColors(); }

TPolyxFontOptionPage::TPolyxFontOptionPage(TComponent* owner)
    : TPolyxIDEOptionPage(owner, QStringLiteral("Translation Tools Options.Font"), 7313)
{
    Page()->setMinimumSize(350, 200);
}
QWidget* TPolyxFontOptionPage::Page() const { return Form()->tsFont; }
void TPolyxFontOptionPage::ApplyOK() { Form()->ApplyFonts(); }

TPolyxFormDesignerOptionPage::TPolyxFormDesignerOptionPage(TComponent* owner)
    : TPolyxIDEOptionPage(owner, QStringLiteral("Translation Tools Options.Form Designer"), 7315)
{
    Page()->setMinimumSize(330, 80);
}
// Unlike the other four pages, this one shows the session's own widget instead of a tab of the
// shared dialog.
QWidget* TPolyxFormDesignerOptionPage::Page() const { return session_->designer.get(); }
TPropCheckBox* TPolyxFormDesignerOptionPage::cbDisplayGrid() const { return session_->displayGrid; }
TPropCheckBox* TPolyxFormDesignerOptionPage::cbSnapToGrid() const { return session_->snapToGrid; }
TPropEdit* TPolyxFormDesignerOptionPage::edGridSizeX() const { return session_->gridX; }
TPropEdit* TPolyxFormDesignerOptionPage::edGridSizeY() const { return session_->gridY; }

namespace {
kx::RegistrationList gPageRegistrations; // the pages' factories and add-ins
} // namespace

void PolyxIDEOptionPages::initialization()
{
    // Each page class, then its add-in, in the order of the pages.
    const auto& c = pageClasses();
    // Turns entry i into a registration; page(2), for example, registers TPolyxColorOptionPage
    // under "Translation Tools Options.Color".
    auto page = [&c](size_t i) {
        return kx::addOptionPageFactory(QString::fromLatin1(c[i].className), QString::fromLatin1(c[i].caption),
                                        c[i].factory);
    };
    gPageRegistrations << page(0) << kx::addAddInOptions(QStringLiteral("TPolyxAddInMainOptions"), &gMainAddIn)
                       << page(1)
                       << kx::addAddInOptions(QStringLiteral("TPolyxAddInRepositoryOptions"), &gRepositoryAddIn)
                       << page(2) << kx::addAddInOptions(QStringLiteral("TPolyxAddInColorOptions"), &gColorAddIn)
                       << page(3) << kx::addAddInOptions(QStringLiteral("TPolyxAddInFontOptions"), &gFontAddIn)
                       << page(4)
                       << kx::addAddInOptions(QStringLiteral("TPolyxAddInFormDesignerOptions"), &gFormDesignerAddIn);
}

// Lets go of the pages and add-ins together, through the one list that initialization() filled.
void PolyxIDEOptionPages::finalization() { gPageRegistrations.reset(); }
