// The multi-tier server's design registrations (DSStandAloneReg.h).
#include "tierserverwizards/DSStandAloneReg.h"

#include "hostcore/RegistrationList.h"
#include "hostdesign/DesignRegistry.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/RegistrationHandles.h"
#include "loom/Dialogs.h"
#include "rezaveza/ServerComponents.h"
#include "rtl/Format.h"

namespace DSStandAloneReg {

namespace {
// Holds what Register adds, in the order added, until finalization resets it.
kx::RegistrationList gRegistrations;
// Kept apart from gRegistrations because initialization sets it, not Register. finalization resets
// both, so Register alone does not bring the wizard type back.
kx::RegistrationHandle gWizardType;
// The indexes of the two Server Module wizards.

QString formatted(const QString& format, const QString& m, const QString& f, const QString& a)
{
    return Format(format, {TVarRec(m), TVarRec(f), TVarRec(a)});
}
} // namespace

TDSServerModuleCreator::TDSServerModuleCreator(const QString& APersonality, const QString& APrefix,
                                               const QString& AAncestorName, const TSourceFlags& ASourceFlags)
    : FPrefix(APrefix), FPersonality(APersonality), FAncestorName(AAncestorName), FSourceFlags(ASourceFlags)
{
    // mid(1) drops the leading T of the class name, so "TDSServerModule" gives "DSServerModule",
    // the same form of name that the wizard passes in.
    if (FAncestorName.isEmpty()) FAncestorName = QString::fromLatin1(TDSServerModule::Class()->ClassName).mid(1);
}

IPtr<IOTAFile> TDSServerModuleCreator::NewImplFile(const QString& ModuleIdent, const QString& FormIdent,
                                                   const QString& AncestorIdent)
{
    // The template's placeholders are filled by position: module, form, ancestor.
    return StringToIOTAFile(
        formatted(GetSourceTemplate(0, {}, FSourceFlags, FPersonality), ModuleIdent, FormIdent, AncestorIdent));
}

IPtr<IOTAFile> TDSServerModuleCreator::NewIntfSource(const QString& ModuleIdent, const QString& FormIdent,
                                                     const QString& AncestorIdent)
{
    // A null file tells the host that there is no header; any personality other than Corvane has
    // its source in the one implementation file.
    if (FPersonality != QLatin1String("Corvane.Personality")) return {};
    return StringToIOTAFile(
        formatted(GetSourceTemplate(1, {}, FSourceFlags, FPersonality), ModuleIdent, FormIdent, AncestorIdent));
}

QString TDSServerModuleWizard::GetPage() { return RezaVezaCategoryId(FPersonality); }

void TDSServerModuleWizard::Execute()
{
    const auto creation = Supports<IOTAModuleCreation>(KestrixIDEServices());
    // A host that offers no module creation makes the item do nothing.
    if (!creation) return;
    creation->CreateModule(
        IPtr<IOTACreator>(new TDSServerModuleCreator(FPersonality, QString(), QStringLiteral("DSServerModule"), {})));
}

// ---- transport filter item editors ----------------------------------------------------------------

QString DelimitedText(const QStringList& lines)
{
    QStringList parts;
    for (const QString& l : lines) {
        // Besides the blank, the comparison catches every character below it, such as tab and line
        // feed. "Mode=a, b" is quoted for its comma and blank, and B="x" comes out as "B=""x""".
        const bool quote = l.isEmpty() || l.contains(QLatin1Char(',')) || l.contains(QLatin1Char('"'))
                           || std::any_of(l.begin(), l.end(), [](QChar c) { return c <= QLatin1Char(' '); });
        parts << (quote ? QLatin1Char('"') + QString(l).replace(QLatin1Char('"'), QStringLiteral("\"\""))
                              + QLatin1Char('"')
                        : l);
    }
    return parts.join(QLatin1Char(','));
}

QStringList FromDelimitedText(const QString& text)
{
    QStringList items;
    // Empty text means no items. A list with one empty item is written as a pair of quotes
    // instead, so the two stay distinct on the way back.
    if (text.isEmpty()) return items;
    QString item;
    bool quoted = false;
    // Only a comma outside quotes ends an item. Blanks outside quotes are kept as part of the
    // item, so typed text such as a b,c gives "a b" and "c".
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Inside quotes a doubled quote stands for one, and the extra step of i skips the
                // second; a single quote ends the quoted part.
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    item += c;
                    ++i;
                } else quoted = false;
            } else item += c;
        } else if (c == QLatin1Char('"')) quoted = true;
        else if (c == QLatin1Char(',')) {
            items << item;
            item.clear();
        } else item += c;
    }
    // The last item has no comma after it and is added here, so "a," gives "a" and an empty item.
    items << item;
    return items;
}

namespace {
// Builds the record the registry works with: the class name for reports, and a function that makes
// a new E for a designer and a count.
template <class E>
TPropertyEditorClassInfo editorClass(const char* name)
{
    return {QString::fromLatin1(name),
            [](const IPtr<IDesigner>& designer, int count) -> TBasePropertyEditor* { return new E(designer, count); }};
}

// Finds the live string list behind the edited property, in the first selected component only. The
// result is null without a component, property info or object accessor, or when the object is no
// TStrings; callers must check it.
TStrings* stringsOf(TPropertyEditor& editor)
{
    TPersistent* instance = editor.GetComponent(0);
    const TPropInfo* info = editor.GetPropInfo();
    if (!instance || !info || !info->Object) return nullptr;
    return dynamic_cast<TStrings*>(info->Object(*instance));
}
} // namespace

// Register hands out the addresses of these two records, so they have to stay in place while the
// registrations last.
const TPropertyEditorClassInfo TDSCustomFilterItemProperty::Class =
    editorClass<TDSCustomFilterItemProperty>("TDSCustomFilterItemProperty");
const TPropertyEditorClassInfo TDSFilterIdProperty::Class = editorClass<TDSFilterIdProperty>("TDSFilterIdProperty");

TPropertyAttributes TDSCustomFilterItemProperty::GetAttributes()
{
    // paMultiSelect is left out, in keeping with stringsOf, which looks at component 0 alone.
    return TPropertyAttributes{paDialog, paValueEditable};
}

QString TDSCustomFilterItemProperty::GetValue()
{
    TStrings* s = stringsOf(*this);
    return s ? DelimitedText(s->Lines) : QString();
}

bool TDSCustomFilterItemProperty::GetEditValue(QString& value)
{
    value = GetValue();
    return true;
}

void TDSCustomFilterItemProperty::SetValue(const QString& value)
{
    TStrings* s = stringsOf(*this);
    if (!s) return;
    // The text replaces the whole list. The list is changed in place and not through the property,
    // so the designer has to be told of the change separately.
    s->Lines = FromDelimitedText(value);
    if (Designer()) Designer()->Modified();
}

void TDSCustomFilterItemProperty::Edit()
{
    // The prompt starts from the current text and writes the answer back into value; if it is
    // cancelled, SetValue is not reached and the list stays as it was.
    QString value = GetValue();
    if (InputQuery(QStringLiteral("Properties"), QStringLiteral("Filter properties (name=value, comma-separated):"),
                   value))
        SetValue(value);
}

TPropertyAttributes TDSFilterIdProperty::GetAttributes()
{
    // paSortList leaves the sorting to the host, since GetValues passes the ids on unsorted.
    return TPropertyAttributes{paValueList, paMultiSelect, paSortList};
}

void TDSFilterIdProperty::GetValues(const TGetStrProc& proc)
{
    for (const QString& id : TTransportFilterFactory::RegisteredFiltersId()) proc(id);
}

// ---- the stand-alone server project wizard ----------------------------------------------------------

void ExecuteStandAloneWizard(const QString& personality)
{
    auto ui = TCustomExpertsWizard::Create<TDSServerExpertsUIModule>();
    // Copies the dialog's answers into the project. The tests pin the order of these setters, with
    // the project's creation after them. The callback holds personality by reference and so must
    // not be kept beyond this call.
    RunServerProjectWizard(*ui, personality, [&personality](TDSServerExpertsUIModule& ui, TDSServerProject& project) {
        project.SetPlatformTypes(ui.PlatformTypes);
        project.SetFrameworkType(ui.FrameworkType);
        project.SetPersonality(personality);
        project.SetProjectType(ui.ProjectType);
        project.SetHTTPPort(ui.HTTPPort);
        project.SetHTTPSPort(ui.HTTPSPort);
        project.SetTCPIPPort(ui.TCPPort);
        project.SetServerFeatures(ui.ServerFeatures);
        project.SetSelectedClassName(ui.SelectedClassName);
        project.SetCertFileInfo(ui.CertFileInfo);
        project.SetProjectLocation(ui.ProjectLocation);
    });
}

// Runs apart from Register, and has to be called again after a finalization if wizard type 1 is
// still wanted.
void initialization() { gWizardType = kx::addSupportedWizardType(1); }

void Register()
{
    // Both personalities register under the same id. The inner lambda copies personality, because
    // the loop variable is gone by the time the item is run.
    for (const QString& personality : {QStringLiteral("Ornith.Personality"), QStringLiteral("Corvane.Personality")})
        gRegistrations << kx::addServerProjectWizard(personality, QStringLiteral("Vantrel.NewRezaVezaStandAloneApp"),
                                                     sStandAloneServerName, sStandAloneServerComment,
                                                     QStringLiteral("NEWREZAVEZASTANDALONEAPPICON"),
                                                     [personality] { ExecuteStandAloneWizard(personality); });
    const TPersistentClass item = TTransportFilterItem::Class();
    // Type, class and property name together limit each editor to that one property of a transport
    // filter item.
    gRegistrations << kx::addPropertyEditor(QStringLiteral("TStrings"), item, QStringLiteral("Properties"),
                                            &TDSCustomFilterItemProperty::Class)
                   << kx::addPropertyEditor(QStringLiteral("string"), item, QStringLiteral("FilterId"),
                                            &TDSFilterIdProperty::Class)
                   << kx::addCustomModule(TDSServerModule::Class(), &TDataModuleCustomModule);
    // The wizard has two interface bases, so the cast names the one through which it becomes an
    // IOTAWizard.
    for (const QString& personality : {QStringLiteral("Ornith.Personality"), QStringLiteral("Corvane.Personality")})
        gRegistrations << kx::addWizard(
            IPtr<IOTAWizard>(static_cast<IOTARepositoryWizard160*>(new TDSServerModuleWizard(personality))));
}

// Undoes both Register and initialization; a later Register fills the list anew.
void finalization()
{
    gRegistrations.reset();
    gWizardType.reset();
}

} // namespace DSStandAloneReg
