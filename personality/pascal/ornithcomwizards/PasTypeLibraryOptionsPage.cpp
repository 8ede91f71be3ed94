// The type-library options page of the Pascal personality: the SafeCall
// function mapping (stored as its text under the "Type Library" key) and
// whether planned source updates are displayed.
#include "ornithcomwizards/ComProReg.h"

#include "hostcontrols/PropControls.h"
#include "hostcontrols/PropSets.h"
#include "hostcore/Settings.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/RegistrationHandles.h"
#include "loom/Dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace PasTypeLibraryOptionsPage {

namespace {

// Keeps two type-library settings in a registry-backed set and lets the user edit them on an
// options page. One shared instance serves both the page and outside callers of
// TypeLibraryOptions, so they see the same values. The page's constructor builds the controls and
// then loads the stored values into them; SaveOptions takes the opposite path. The mapping travels
// as text in the registry and as an index 0 to 2 on the page, with SafeCallMappingValues
// translating between them. Set is declared before the fields because they are constructed with
// its address.
struct TypeLibOptionSet {
    TRegistryPropSet Set{QStringLiteral("TypeLibrary"), 1, rkBaseRegKey + QStringLiteral("\\Type Library")};
    TStringPropField SafeCallMapping{&Set, QStringLiteral("SafeCallMapping"), QStringLiteral("SafeCallMapping"),
                                     SafeCallMappingValues().first()};
    TBooleanPropField ShowUpdatesUI{&Set, QStringLiteral("ShowUpdatesUI"), QStringLiteral("ShowUpdatesUI"), true};
};

TypeLibOptionSet& optionSet()
{
    // Built on the first call, not at load time, so the key prefix from another unit does not have
    // to be initialized before this one.
    static TypeLibOptionSet s;
    return s;
}

} // namespace

const QStringList& SafeCallMappingValues()
{
    // The position of a text is its mapping index and also its radio button id, so the order must
    // stay in step with the captions in the constructor. The texts themselves are what gets
    // stored: after rewording one, settings saved earlier no longer match it.
    static const QStringList values{QStringLiteral("Map all v-table interfaces to safecall"),
                                    QStringLiteral("Map only dual interfaces to safecall"),
                                    QStringLiteral("Do not map to safecall")};
    return values;
}

int SafeCallMappingOf(const QString& Text)
{
    const QStringList& values = SafeCallMappingValues();
    // The whole text has to match: "DO NOT MAP TO SAFECALL" gives 2, while "Do not map" or an
    // empty text gives -1.
    for (int i = 0; i < values.size(); ++i)
        if (values[i].compare(Text, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

TRegistryPropSet& TypeLibraryOptions() { return optionSet().Set; }

TPasTypeLibOptions::TPasTypeLibOptions(TComponent* Owner) : TTypeLibOptions(Owner)
{
    SetName(QStringLiteral("PasTypeLibOptions"));
    Form()->setObjectName(QStringLiteral("TPASTYPELIBOPTIONS"));
    QVBoxLayout* layout = FormLayout();
    rgSafeCallFunctionMapping = new QGroupBox(QStringLiteral("SafeCall function mapping"), Form());
    rgSafeCallFunctionMapping->setObjectName(QStringLiteral("rgSafeCallFunctionMapping"));
    auto* radios = new QVBoxLayout(rgSafeCallFunctionMapping);
    FButtons = new QButtonGroup(rgSafeCallFunctionMapping);
    const char* captions[] = {"&All v-table interfaces", "&Only dual interfaces", "&Do not map"};
    // The loop index becomes the button id, which is what ItemIndex returns and SaveOptions uses
    // to pick the stored text.
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(QString::fromLatin1(captions[i]), rgSafeCallFunctionMapping);
        FButtons->addButton(b, i);
        radios->addWidget(b);
    }
    // The mapping is remembered when the page loads; a click on another warns.
    QObject::connect(FButtons, &QButtonGroup::buttonClicked, Form(), [this] { rgSafeCallFunctionMappingClick(); });
    layout->addWidget(rgSafeCallFunctionMapping);

    SourceRefreshing = new QGroupBox(QStringLiteral("Source Refreshing"), Form());
    SourceRefreshing->setObjectName(QStringLiteral("SourceRefreshing"));
    auto* refresh = new QVBoxLayout(SourceRefreshing);
    auto* display = new TPropCheckBox(SourceRefreshing);
    display->setObjectName(QStringLiteral("DisplayUpdates"));
    display->setText(QStringLiteral("Display &updates"));
    DisplayUpdates = display;
    refresh->addWidget(display);
    layout->addWidget(SourceRefreshing);
    layout->addStretch();
    // Comes last because it uses FButtons and DisplayUpdates, which are null until the lines above
    // have run.
    LoadOptions();
}

// Nothing to delete here: the group boxes are children of Form() and take their own child widgets
// and the button group with them.
TPasTypeLibOptions::~TPasTypeLibOptions() = default;

int TPasTypeLibOptions::ItemIndex() const { return FButtons->checkedId(); }

void TPasTypeLibOptions::SetItemIndex(int Index)
{
    // An index without a button, such as -1, leaves the selection as it was. setChecked does not
    // emit buttonClicked, so selecting from code shows no warning.
    if (QAbstractButton* b = FButtons->button(Index)) b->setChecked(true);
}

void TPasTypeLibOptions::rgSafeCallFunctionMappingEnter() { OriginalSafeCallMapping = ItemIndex(); }

void TPasTypeLibOptions::rgSafeCallFunctionMappingClick()
{
    // The comparison is with the mapping remembered at load, not with the previous click. Starting
    // from 0, clicking 1 and then 2 warns both times, and going back to 0 is silent.
    if (ItemIndex() != OriginalSafeCallMapping) MessageDlg(ComConst::sNoChangeUntilNewProject, mtWarning, mbOK);
}

void TPasTypeLibOptions::LoadOptions()
{
    TypeLibOptionSet& s = optionSet();
    s.Set.Load();
    const int mapping = SafeCallMappingOf(s.SafeCallMapping.Value());
    // A stored text that names no mapping selects the first button, so a button is checked after
    // loading.
    SetItemIndex(mapping < 0 ? 0 : mapping);
    // Has to follow SetItemIndex, otherwise the remembered mapping would be the one selected
    // before this load.
    rgSafeCallFunctionMappingEnter();
    // The downcast holds because the constructor creates this check box as a TPropCheckBox.
    static_cast<TPropCheckBox*>(DisplayUpdates)->SetField(&s.ShowUpdatesUI);
}

void TPasTypeLibOptions::SaveOptions()
{
    TypeLibOptionSet& s = optionSet();
    const int mapping = ItemIndex();
    // With no button checked the index is -1, which at() does not accept, so the field keeps its
    // earlier text.
    if (mapping >= 0) s.SafeCallMapping.SetValue(SafeCallMappingValues().at(mapping));
    s.ShowUpdatesUI.SetValue(DisplayUpdates->isChecked());
    // Comes after both SetValue calls so that the set is written with the page's current values.
    s.Set.Save();
}

namespace {
kx::RegistrationHandle gPage;
} // namespace

void initialization()
{
    // The lambda creates a new page for the given owner whenever it is called. The returned handle
    // is kept in gPage so that finalization can end the registration.
    gPage = kx::addOptionPage(TPasTypeLibOptions::ClassName, TPasTypeLibOptions::PagePath, [](TComponent* Owner) {
        return static_cast<TPropertySheet*>(new TPasTypeLibOptions(Owner));
    });
}

void finalization() { gPage.reset(); }

} // namespace PasTypeLibraryOptionsPage
