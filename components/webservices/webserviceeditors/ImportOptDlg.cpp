// The import options dialog.
#include "webserviceeditors/ImportOptDlg.h"

#include "hostdesign/HelpIntf.h"
#include "hostdesign/ToolsAPI.h"
#include "rtl/IniFiles.h"
#include "webserviceeditors/WSDLImpWriter.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The options of the "O&ther Options" list, in item order.
constexpr WSDLGenFlags kListed[] = {WSDLGenFlags::wfVerbose,
                                    WSDLGenFlags::wfSkipHttpBindings,
                                    WSDLGenFlags::wfMapArraysToClasses,
                                    WSDLGenFlags::wfSkipUnusedTypes,
                                    WSDLGenFlags::wfValidateEnumMembers,
                                    WSDLGenFlags::wfProcessFaults,
                                    WSDLGenFlags::wfProcessHeaders,
                                    WSDLGenFlags::wfGenTrueGUIDs,
                                    WSDLGenFlags::wfProcessRefSchemas,
                                    WSDLGenFlags::wfStrongClassAliases,
                                    WSDLGenFlags::wfAllowOutParameters,
                                    WSDLGenFlags::wfUseSettersAndGetters,
                                    WSDLGenFlags::wfProcessOptionalNillable,
                                    WSDLGenFlags::wfUseXSTypeForSimpleNillable,
                                    WSDLGenFlags::wfUseScopedEnumeration,
                                    WSDLGenFlags::wfForceSOAP11,
                                    WSDLGenFlags::wfForceSOAP12,
                                    WSDLGenFlags::wfCreateArrayElemTypeAlias};

} // namespace

// Once the section exists it replaces the defaults completely: a key missing from it reads as off,
// not as its default. The defaults apply only when there is no section at all.
TWSDLGenFlags GetOptionsFromIniFile(const TMemIniFile& iniFile)
{
    if (!iniFile.SectionExists(sImportOptionsSection)) return Default_WSDLGenFlags;
    TWSDLGenFlags flags;
    // Walks the flags by number, which relies on the enumerators running from 0 to
    // WSDLGenFlagCount - 1 without gaps.
    for (int i = 0; i < WSDLGenFlagCount; ++i) {
        const auto f = WSDLGenFlags(i);
        const QString key = WSDLImpConst::OptStrings(f);
        // A flag without a key name cannot be stored, so it stays off here. Only the word True in
        // any case turns a flag on; a value such as 1 or yes leaves it off.
        if (!key.isEmpty()
            && iniFile.ReadString(sImportOptionsSection, key, QString())
                       .compare(QLatin1String("True"), Qt::CaseInsensitive)
                   == 0)
            flags << f;
    }
    return flags;
}

// Builds the three pages and the buttons but shows no flags yet; ReadOptions fills the list and
// sets the boxes. The widgets belong to their Qt parents, so the stored pointers need no deletion.
TImportOptDlg::TImportOptDlg(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("ImportOptDlg"));
    setWindowTitle(QStringLiteral("Import Options"));
    auto* layout = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    layout->addWidget(Pages);

    auto* connection = new QWidget(Pages);
    auto* auth = new QGroupBox(QStringLiteral("Authentication"), connection);
    auto* authLayout = new QVBoxLayout(auth);
    // Adds a caption and its field to the authentication group. The buddy link lets the caption's
    // shortcut letter move the focus to the field. Capturing by reference is fine because the
    // lambda is used only within this constructor.
    auto edit = [&](const char* name, const QString& caption) {
        auto* e = new QLineEdit(auth);
        e->setObjectName(QString::fromLatin1(name));
        auto* label = new QLabel(caption, auth);
        label->setBuddy(e);
        authLayout->addWidget(label);
        authLayout->addWidget(e);
        return e;
    };
    ProxyName = edit("ProxyName", QStringLiteral("Pro&xy:"));
    UserName = edit("UserName", QStringLiteral("&User Name:"));
    Password = edit("Password", QStringLiteral("&Password:"));
    Password->setEchoMode(QLineEdit::Password);
    (new QVBoxLayout(connection))->addWidget(auth);
    Pages->addTab(connection, QStringLiteral("&Connection"));

    auto* codeGen = new QWidget(Pages);
    auto* options = new QGroupBox(QStringLiteral(" Options "), codeGen);
    auto* optionsLayout = new QVBoxLayout(options);
    auto box = [&](const char* name, const QString& caption) {
        auto* b = new QCheckBox(caption, options);
        b->setObjectName(QString::fromLatin1(name));
        optionsLayout->addWidget(b);
        return b;
    };
    GenServerImplCB = box("GenServerImplCB", QStringLiteral("Generate  &Server Implementation"));
    GenLiteralTypesCb = box("GenLiteralTypesCb", QStringLiteral("Emit &Literal Types"));
    AmbComTypesAsArrayCB = box("AmbComTypesAsArrayCB", QStringLiteral("&Ambiguous Types As Array"));
    IgnoreSchemaErrorsCb = box("IgnoreSchemaErrorsCb", QStringLiteral("&Ignore Schema Errors"));
    MapStringToWideStringCb = box("MapStringToWideStringCb", QStringLiteral("&Map String to WideString"));
    OneOutParamIsReturnCb = box("OneOutParamIsReturnCb", QStringLiteral("One OutParam Is &Return"));
    UnwindLitParamsCb = box("UnwindLitParamsCb", QStringLiteral("&Unwind Literal Params"));
    GenerateWarningsCb = box("GenerateWarningsCb", QStringLiteral("&Warnings Comments"));
    AutoDestroyCb = box("AutoDestroyCb", QStringLiteral("Generate D&estructors"));
    GenerateNamespaceCB = box("GenerateNamespaceCB", QStringLiteral("Declare &Namespace"));
    // The user cannot change this box, but ReadOptions still sets it and GetWSDLGenFlags still
    // reads it, so its flag passes through the dialog unchanged.
    GenerateNamespaceCB->setEnabled(false);
    // These ticks hold only until ReadOptions runs, which sets every box in checkBoxes from the
    // current flags.
    for (QCheckBox* b : {MapStringToWideStringCb, OneOutParamIsReturnCb, GenerateWarningsCb}) b->setChecked(true);
    (new QVBoxLayout(codeGen))->addWidget(options);
    Pages->addTab(codeGen, QStringLiteral("C&ode Generation"));

    auto* other = new QWidget(Pages);
    // Stays empty until ReadOptions adds one item for each entry of kListed.
    CheckListBox1 = new QListWidget(other);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    (new QVBoxLayout(other))->addWidget(CheckListBox1);
    Pages->addTab(other, QStringLiteral("O&ther Options"));

    auto* buttons = new QHBoxLayout;
    MakeOptionsDefaultCb = new QCheckBox(QStringLiteral("&Default"), this);
    MakeOptionsDefaultCb->setObjectName(QStringLiteral("MakeOptionsDefaultCb"));
    buttons->addWidget(MakeOptionsDefaultCb);
    buttons->addStretch();
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    HelpBtn = new QPushButton(QStringLiteral("&Help"), this);
    for (QPushButton* b : {OKBtn, CancelBtn, HelpBtn}) buttons->addWidget(b);
    layout->addLayout(buttons);
    // Only OK takes the flags over from the controls; Cancel rejects directly and leaves
    // FWSDLGenFlags as it was.
    QObject::connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    QObject::connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    QObject::connect(HelpBtn, &QPushButton::clicked, this, [this] { HelpClick(); });
}

// The one table that ties boxes to flags, used both for showing and for reading back. A new box
// added here takes part in both directions; one left out would be neither set nor read.
std::vector<std::pair<QCheckBox*, WSDLGenFlags>> TImportOptDlg::checkBoxes() const
{
    return {{GenServerImplCB, WSDLGenFlags::wfServer},
            {GenLiteralTypesCb, WSDLGenFlags::wfOutputLiteralTypes},
            {AmbComTypesAsArrayCB, WSDLGenFlags::wfAmbiguousComplexTypesAsArray},
            {IgnoreSchemaErrorsCb, WSDLGenFlags::wfIgnoreSchemaErrors},
            {MapStringToWideStringCb, WSDLGenFlags::wfMapStringsToWideStrings},
            {OneOutParamIsReturnCb, WSDLGenFlags::wfOneOutIsReturn},
            {UnwindLitParamsCb, WSDLGenFlags::wfUnwindLiteralParameters},
            {GenerateWarningsCb, WSDLGenFlags::wfGenerateWarnings},
            {AutoDestroyCb, WSDLGenFlags::wfAutoDestroyMembers},
            {GenerateNamespaceCB, WSDLGenFlags::wfTypesInNamespace}};
}

// With an ini file and FLoadOptions set, ReadOptions replaces the flags given here by those from
// the file, so the argument shows only when one of the two is missing.
void TImportOptDlg::SetWSDLGenFlags(TWSDLGenFlags flags)
{
    FWSDLGenFlags = flags;
    ReadOptions();
}

void TImportOptDlg::ReadOptions()
{
    if (FImportIniFile && FLoadOptions) FWSDLGenFlags = GetOptionsFromIniFile(*FImportIniFile);
    // Shown again from scratch, so that a second call lists each option once.
    CheckListBox1->clear();
    for (const WSDLGenFlags f : kListed) {
        // Naming the list as parent also inserts the item. Its text doubles as the key by which
        // GetWSDLGenFlags finds it again, so the two must use the same description.
        auto* item = new QListWidgetItem(WSDLImpConst::OptDescriptions(f), CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(FWSDLGenFlags.contains(f) ? Qt::Checked : Qt::Unchecked);
    }
    for (const auto& [box, f] : checkBoxes()) box->setChecked(FWSDLGenFlags.contains(f));
}

// Starts from an empty set and gathers what the controls show. A flag that has neither a box nor a
// place in kListed is therefore absent from the result, even if SetWSDLGenFlags was given it.
TWSDLGenFlags TImportOptDlg::GetWSDLGenFlags() const
{
    TWSDLGenFlags flags;
    for (const auto& [box, f] : checkBoxes())
        if (box->isChecked()) flags << f;
    for (const WSDLGenFlags f : kListed) {
        // Items are found by their exact text and not by position, so the order of the list does
        // not matter. Were two options to share a description, both would read the first item.
        const QList<QListWidgetItem*> found =
            CheckListBox1->findItems(WSDLImpConst::OptDescriptions(f), Qt::MatchExactly);
        // Happens when the list has not been filled yet; the option then counts as off.
        if (found.isEmpty()) continue;
        if (found.front()->checkState() == Qt::Checked) flags << f;
        else flags >> f;
    }
    return flags;
}

// Writes the flags in the form GetOptionsFromIniFile reads. Flags that are off are written as
// False, not left out, so an older True cannot survive: saving only wfVerbose sets its key to True
// and every other named key to False.
void TImportOptDlg::SaveOptionsToIniFile(TWSDLGenFlags flags)
{
    if (!FImportIniFile) return;
    for (int i = 0; i < WSDLGenFlagCount; ++i) {
        const auto f = WSDLGenFlags(i);
        const QString key = WSDLImpConst::OptStrings(f);
        if (!key.isEmpty())
            FImportIniFile->WriteString(sImportOptionsSection, key,
                                        flags.contains(f) ? QStringLiteral("True") : QStringLiteral("False"));
    }
    // TMemIniFile keeps its changes in memory; without this call nothing would reach the disk.
    FImportIniFile->UpdateFile();
}

void TImportOptDlg::OKBtnClick()
{
    // The result is stored before the dialog closes, and the same set is saved, so the file and
    // the caller see equal flags.
    FWSDLGenFlags = GetWSDLGenFlags();
    // The file changes only when the user asks for these options as the default; otherwise they
    // hold for this run alone.
    if (MakeOptionsDefaultCb->isChecked() && FImportIniFile) SaveOptionsToIniFile(FWSDLGenFlags);
    accept();
}

void TImportOptDlg::HelpClick()
{
    if (const auto help = Supports<IOTAHelpServices>(KestrixIDEServices())) help->ShowContextHelp(12301);
}
