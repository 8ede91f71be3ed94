// The options of a Win32 resource-module project: store, extension and the
// switch line; the options object with its two dialogs.
#include "translationwin/PolyxW32ProjectOptions.h"

#include "hostdesign/ProjectDocuments.h"
#include "loom/Component.h"
#include "rtl/CustomIniFile.h"
#include "rtl/Paths.h"
#include "rtl/SysLocale.h"

#include <QCheckBox>
#include <QPushButton>

#include <array>
#include <utility>

namespace {

// All twelve texts are read and written under this one section name, so changing it would leave
// the values in existing stores unread.
const QString kW32OptionsSection = QStringLiteral("Options");

// The twelve stored texts, in store order.
const std::array<const char*, 12> kW32StoreKeys = {"Company",     "Configuration", "Copyright",      "Description",
                                                   "Trademark",   "Product",       "ProductVersion", "Title",
                                                   "FileVersion", "Evidence",      "KeyFile",        "KeyName"};

} // namespace

// Wraps a value in double quotes so that it stays one argument even with spaces in it. An empty
// value comes out as a bare pair of quotes.
QString PolyxW32QuoteOption(const QString& Value)
{
    QString out = QStringLiteral("\"");
    // Backslashes are counted, not copied, because how many to write depends on the character that
    // ends the run.
    qsizetype backslashes = 0;
    for (const QChar c : Value) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
            continue;
        }
        if (c == QLatin1Char('"')) {
            // A run of n becomes 2n + 1 before a quote: with one backslash before it, the quote
            // comes out behind three, two standing for the backslash and one escaping the quote.
            out += QString(backslashes * 2 + 1, QLatin1Char('\\'));
        } else {
            out += QString(backslashes, QLatin1Char('\\'));
        }
        backslashes = 0;
        out += c;
    }
    out += QString(backslashes * 2, QLatin1Char('\\'));
    out += QLatin1Char('"');
    return out;
}

TPolyxW32Options::TPolyxW32Options() : VerInfOptions(std::make_unique<TVersionInfo>()) {}

// Shares the lookup of the const overload. Casting const away is legal because this overload runs
// only on a non-const object.
QString* TPolyxW32Options::textField(const QString& Name)
{
    return const_cast<QString*>(std::as_const(*this).textField(Name));
}

// Maps a store key to its field, ignoring case, and gives null for any other name. The property
// methods use that null to move on to "Ext", "LocaleID" and the base.
const QString* TPolyxW32Options::textField(const QString& Name) const
{
    const QString* fields[] = {&Company,        &Configuration, &Copyright,   &Description, &Trademark, &Product,
                               &ProductVersion, &Title,         &FileVersion, &Evidence,    &KeyFile,   &KeyName};
    for (size_t i = 0; i < kW32StoreKeys.size(); ++i)
        if (Name.compare(QLatin1String(kW32StoreKeys[i]), Qt::CaseInsensitive) == 0) return fields[i];
    return nullptr;
}

QString TPolyxW32Options::GetOptionsString() { return GetOptionsStringW(); }

// The lookup result is dereferenced without a check because each key comes from the table that
// textField itself searches.
void TPolyxW32Options::ReadOptions(TCustomIniFile& IniFile)
{
    TPolyxBaseResDLLOptions::ReadOptions(IniFile);
    for (const char* key : kW32StoreKeys)
        *textField(QLatin1String(key)) = IniFile.ReadString(kW32OptionsSection, QLatin1String(key), QString());
    // Cleared last, after the base and all the fields have been loaded, so that freshly read
    // options count as unchanged.
    Modified = false;
}

void TPolyxW32Options::WriteOptions(TCustomIniFile& IniFile)
{
    TPolyxBaseResDLLOptions::WriteOptions(IniFile);
    for (const char* key : kW32StoreKeys)
        IniFile.WriteString(kW32OptionsSection, QLatin1String(key), *textField(QLatin1String(key)));
    Modified = false;
}

// Builds the line in the order of the list below. With target C:\p\app.dll, title My App and the
// rest empty, the result is /target:lib /out:"app.dll" /title:"My App".
QString TPolyxW32Options::GetOptionsStringW() const
{
    const std::pair<const char*, QString> switches[] = {
        {"out", ExtractFileName(kx::fromWindowsPath(TargetName))},
        {"company", Company},
        {"configuration", Configuration},
        {"copyright", Copyright},
        {"description", Description},
        {"trademark", Trademark},
        {"product", Product},
        {"productversion", ProductVersion},
        {"title", Title},
        {"evidence", Evidence},
        {"keyfile", KeyFile},
        {"keyname", KeyName},
    };
    QString result = QStringLiteral("/target:lib");
    for (const auto& [key, value] : switches) {
        if (value.isEmpty()) continue;
        result += QStringLiteral(" /") + QLatin1String(key) + QLatin1Char(':') + PolyxW32QuoteOption(value);
    }
    return result;
}

QString TPolyxW32Options::GetExt() const { return ExtractFileExt(kx::fromWindowsPath(TargetName)); }

// Value must bring its own dot, and an empty one strips the extension. For res\app.dll the
// extension has 4 of 11 characters, so the first 7, res\app, are kept and Value is appended; a
// name without extension just gets Value added.
void TPolyxW32Options::SetExt(const QString& Value)
{
    // The target name keeps its Windows form: only the extension changes.
    const QString ext = GetExt();
    TargetName = TargetName.left(TargetName.size() - ext.size()) + Value;
}

// Decides the kind in the same order in which GetProp and SetProp look a name up: the texts, then
// the two special names, then the base. A new property has to be added to all three.
std::optional<TPolyxPropertyObject::TPropKind> TPolyxW32Options::PropKind(const QString& Name) const
{
    if (textField(Name) || Name.compare(QLatin1String("Ext"), Qt::CaseInsensitive) == 0) return pkString;
    if (Name.compare(QLatin1String("LocaleID"), Qt::CaseInsensitive) == 0) return pkInteger;
    return TPolyxBaseResDLLOptions::PropKind(Name);
}

QVariant TPolyxW32Options::GetProp(const QString& Name) const
{
    if (const QString* f = textField(Name)) return *f;
    if (Name.compare(QLatin1String("Ext"), Qt::CaseInsensitive) == 0) return GetExt();
    // The signed cast matches pkInteger. A locale of 0xFFFFFFFF reads as -1, and SetProp turns -1
    // back into 0xFFFFFFFF.
    if (Name.compare(QLatin1String("LocaleID"), Qt::CaseInsensitive) == 0) return QVariant(std::int32_t(LocaleID));
    return TPolyxBaseResDLLOptions::GetProp(Name);
}

void TPolyxW32Options::SetProp(const QString& Name, const QVariant& Value)
{
    if (QString* f = textField(Name)) *f = Value.toString();
    else if (Name.compare(QLatin1String("Ext"), Qt::CaseInsensitive) == 0) SetExt(Value.toString());
    else if (Name.compare(QLatin1String("LocaleID"), Qt::CaseInsensitive) == 0) LocaleID = std::uint32_t(Value.toInt());
    else TPolyxBaseResDLLOptions::SetProp(Name, Value);
}

// ---- the options object and its dialogs ----------------------------------------------

namespace {

// An update bracket of a control's page collection.
class TSheetUpdate {
public:
    explicit TSheetUpdate(TPropertySheetCollection& Sheets) : sheets_(Sheets) { sheets_.BeginUpdate(); }
    ~TSheetUpdate() { sheets_.EndUpdate(); }
    TSheetUpdate(const TSheetUpdate&) = delete;
    TSheetUpdate& operator=(const TSheetUpdate&) = delete;

private:
    TPropertySheetCollection& sheets_;
};

} // namespace

// Returns a raw pointer that the caller has to take over; Edit puts it straight into a unique_ptr.
TPolyxW32OptionsDialog* TPolyxW32OptionsDialog::CreateMe(TComponent* AOwner, const QString& AProjName)
{
    auto* dialog = new TPolyxW32OptionsDialog(AOwner, AProjName);
    dialog->FSheetInterfaces = std::make_unique<TInterfaceList>();
    dialog->FOptionInterfaces = std::make_unique<TInterfaceList>();
    return dialog;
}

// Widens the dialog only when the locale is Far East, the font has 9 points and the Cancel caption
// is still the English one. Each call adds to the current size, so it should run once per dialog.
// The result tells whether anything changed.
bool PolyxW32AdjustFarEastDialog(TPolyxW32OptionsDialog& Dialog)
{
    if (!SysLocale().FarEast || Dialog.PropertySheetControl1->font().pointSize() != 9
        || Dialog.CancelButton->text() != QLatin1String("Cancel"))
        return false;
    Dialog.resize(Dialog.width() + 34, Dialog.height() + 28);
    // The buttons move right by the same 34 pixels the dialog grew, which keeps their distance to
    // its right edge.
    for (QPushButton* b : {Dialog.OKButton, Dialog.CancelButton, Dialog.HelpButton}) b->move(b->x() + 34, b->y());
    return true;
}

// Hands a fresh options object to the base and derives the default target from the project file,
// so Demo.x gives Demo.dll. Without a project the target name is left as it was.
TPolyxW32OptionsInterface::TPolyxW32OptionsInterface(TDocumentProject* AProject)
    : TPolyxBaseResDLLOptionsInterface(std::make_unique<TPolyxW32Options>(), AProject)
{
    if (AProject) FOptions->TargetName = ChangeFileExt(AProject->GetFileName(), QStringLiteral(".dll"));
}

HResult TPolyxW32OptionsInterface::QueryInterface(const TGUID& iid, void** obj)
{
    if (iid == IPolyxOptionsStringW::IID) {
        *obj = static_cast<IPolyxOptionsStringW*>(this);
        _AddRef();
        return S_OK;
    }
    return TPolyxBaseResDLLOptionsInterface::QueryInterface(iid, obj);
}

QString TPolyxW32OptionsInterface::GetOptionsStringW() { return W32Options()->OptionsStringW(); }

std::unique_ptr<TPolyxPropertyObject> TPolyxW32OptionsInterface::CreateLocalOption()
{
    return std::make_unique<TPolyxW32LocalOptions>();
}

// Shows the options modally and returns true only after OK. PageName has no influence on the page
// shown.
bool TPolyxW32OptionsInterface::Edit(const QString& PageName)
{
    Q_UNUSED(PageName);
    const std::unique_ptr<TPolyxW32OptionsDialog> dialog(TPolyxW32OptionsDialog::CreateMe(Application(), QString()));
    dialog->FSheetInterfaces = std::make_unique<TInterfaceList>();
    TPropertySheetControl* control = dialog->PropertySheetControl1;
    {
        TSheetUpdate update(control->PropertySheets());
        control->PropertySheets().Add(sW32VersionInfoPage);
    }
    // Keeping the options for new projects does not apply to a resource module.
    dialog->cbDefault->hide();
    PolyxW32AdjustFarEastDialog(*dialog);
    dialog->PropertySheetControl1Change(this);
    TVersionInfo* info = W32Options()->VerInfOptions.get();
    // The page receives the version info as a plain address; the options object keeps ownership,
    // and the same address is used again for storing.
    control->Broadcast(cmPropertySheetLoadVersionInfo, qintptr(info));
    // Cancel leaves here, before the store message and the modified mark.
    if (dialog->ShowModal() != mrOk) return false;
    control->Broadcast(cmPropertySheetStoreVersionInfo, qintptr(info));
    SetModified(true);
    return true;
}

// Edits the options of a single file with the same load, show and store sequence as Edit, but on
// the object that GetLocalOptionObject returns for FileName. Without OK no store message is sent.
void TPolyxW32OptionsInterface::EditLocalOptions_(const QString& FileName)
{
    const auto dialog = std::make_unique<TBaseEnvironmentDialog>(Application());
    TPropertySheetControl* control = dialog->PropertySheetControl1;
    {
        TSheetUpdate update(control->PropertySheets());
        control->PropertySheets().Add(sW32ResourceOptionPage);
    }
    dialog->PropertySheetControl1Change(this);
    TPolyxPropertyObject* object = GetLocalOptionObject(FileName);
    control->Broadcast(cmPropertySheetLoadObject, qintptr(object));
    if (dialog->ShowModal() == mrOk) control->Broadcast(cmPropertySheetStoreObject, qintptr(object));
}
