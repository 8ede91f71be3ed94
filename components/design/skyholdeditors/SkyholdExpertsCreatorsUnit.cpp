/*
 * Turns the wizard's answers into source text and project settings for a new resource module.
 * UpdateProperties flattens the options into name and value pairs, taking the database part from
 * GenerateDBEndPoints, and ExpandFormTemplate feeds those pairs to the host's filter to get the
 * form file. The pairs are a snapshot, so options and personality must be set before
 * UpdateProperties, and UpdateProperties must run before TemplateProperty or ExpandFormTemplate.
 * SetProjectOptions works apart from them, on the active project, and adds the files named by
 * RequiredPackages.
 */
#include "skyholdeditors/SkyholdExpertsCreatorsUnit.h"

#include "dadovad/Connection.h"
#include "dadovad/Manager.h"
#include "dadovad/ObjectNames.h"
#include "hostdesign/ExpertFilter.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/ProjectModel.h"

#include <QSet>

namespace SkyholdExpertsCreatorsUnit {

using SkyholdExpertsFeatures::TResourceModuleOptions;
using TOption = TResourceModuleOptions::TResourceOption;

// The marker names must match the property names UpdateProperties sets: FormIdent, DBEndPoints and
// DBEndPointsOfm. The DBEndPointsOfm marker starts in the first column because the generated text
// brings its own indentation.
const QStringList FleetcoreModuleFormTemplate = {
    QStringLiteral("object [!FormIdent]: T[!FormIdent]"),
    QStringLiteral("  OldCreateOrder = False"),
    QStringLiteral("  Height = 300"),
    QStringLiteral("  Width = 600"),
    QStringLiteral("[!if=(DBEndPoints)]"),
    QStringLiteral("[!DBEndPointsOfm]"),
    QStringLiteral("[!endif]"),
    QStringLiteral("end"),
};

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool isOrnith(const QString& Personality)
{
    return Personality.compare(u"Ornith.Personality", Qt::CaseInsensitive) == 0;
}

// Plain ASCII ranges instead of QChar::isLetter, which would also accept accented and other
// non-Latin letters. Digits are left out too.
bool asciiLetterOrUnderscore(QChar C) { return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z') || C == u'_'; }

// Drops the other characters without a substitute: "Order_2024 Items" becomes "Order_Items", and
// "2024" becomes an empty string.
QString lettersOnly(const QString& Text)
{
    QString out;
    for (QChar c : Text)
        if (asciiLetterOrUnderscore(c)) out += c;
    return out;
}

// A string inside a form file's quotes.
QString formString(const QString& Text)
{
    QString t = Text;
    // A quote would end the string early, so each one is doubled: O'Neil is written as O''Neil.
    t.replace(u'\'', QStringLiteral("''"));
    return t;
}

// Names of one run, compared without regard to case.
class TUniqueNames {
public:
    // Returns the wanted name if it is free, otherwise the first free one with a number: a second
    // qryItems becomes qryItems1, a third qryItems2. The set stores lower-case keys, so QRYITEMS
    // collides with qryItems, while the returned name keeps the case asked for.
    QString Take(const QString& Wanted)
    {
        QString name = Wanted;
        for (int n = 1; taken_.contains(name.toLower()); ++n) name = Wanted + QString::number(n);
        taken_.insert(name.toLower());
        return name;
    }

private:
    QSet<QString> taken_;
};

// The table as an object name of the connection's dialect: a valid full
// name keeps its parts, anything else is one (quoted) object name.
QString tableForSql(TDVDialect Dialect, const QString& Table)
{
    // Decoding and encoding again lets the dialect decide the quoting of each part. A name that
    // cannot be decoded throws, and is then quoted whole, so the table is still generated.
    try {
        return DVEncodeObjectName(Dialect, DVDecodeObjectName(Dialect, Table));
    } catch (const Exception&) {
        return DVQuoteName(Dialect, Table);
    }
}

// The local connection is given the definition name only to read the metadata kind; it is not
// opened here. A definition that raises an exception yields Other, so that text generation can go
// on.
TDVDialect dialectOfDefinition(const QString& ConnectionName)
{
    try {
        TDVConnection probe;
        probe.SetConnectionDefName(ConnectionName);
        return probe.GetConnectionMetadataIntf().Kind;
    } catch (const Exception&) {
        return TDVDialect::Other;
    }
}

} // namespace

// Raises the first character, strips all but ASCII letters and underscores, then appends
// "Resource" unless that exact spelling is already there: "orders2" gives "OrdersResource", and an
// empty name gives "Resource". The test is case-sensitive, so "myresource" gives
// "MyresourceResource".
QString FormIdentOf(const QString& ResourceName)
{
    QString ident = ResourceName;
    if (!ident.isEmpty()) ident[0] = ident.at(0).toUpper();
    ident = lettersOnly(ident);
    if (!ident.contains(QStringLiteral("Resource"))) ident += QStringLiteral("Resource");
    return ident;
}

// Builds form text, declarations and attribute lines in a single pass, so that the component names
// agree in all three. Without a connection name or tables the three texts stay empty.
TDBEndPoints GenerateDBEndPoints(const TResourceModuleOptions& Options, const QString& Personality)
{
    TDBEndPoints r;
    if (Options.ConnectionName.isEmpty() || Options.TableNames.isEmpty()) return r;
    const bool pascal = isOrnith(Personality);
    const TDVDialect dialect = dialectOfDefinition(Options.ConnectionName);
    TUniqueNames names;
    auto line = [](QString& Text, const QString& Line) { Text += Line + kCrLf; };

    // Taken first, while no name is in use, so the connection gets exactly this name; the queries
    // below refer to it.
    const QString connection = names.Take(QStringLiteral("DVConnection1"));
    line(r.FormText, QStringLiteral("  object %1: TDVConnection").arg(connection));
    line(r.FormText, QStringLiteral("    Params.Strings = ("));
    line(r.FormText, QStringLiteral("      'ConnectionDef=%1')").arg(formString(Options.ConnectionName)));
    line(r.FormText, QStringLiteral("    LoginPrompt = False"));
    line(r.FormText, QStringLiteral("    Left = 30"));
    line(r.FormText, QStringLiteral("    Top = 16"));
    line(r.FormText, QStringLiteral("  end"));
    line(r.Declarations, pascal ? QStringLiteral("    %1: TDVConnection;").arg(connection)
                                : QStringLiteral("    TDVConnection *%1;").arg(connection));

    for (int i = 0; i < Options.TableNames.size(); ++i) {
        const QString& table = Options.TableNames.at(i);
        const QString suffix = lettersOnly(table);
        // Two tables can shrink to the same letters, such as ITEMS1 and ITEMS2, so the names pass
        // through Take: qryITEMS, then qryITEMS1.
        const QString query = names.Take(QStringLiteral("qry") + suffix);
        const QString resource = names.Take(QStringLiteral("dsr") + suffix);
        // Places five tables across, 100 apart, and starts a new band 96 lower after every fifth.
        // Table index 7 gets left 2 * 100 + 130 = 330 and row 96, so its query sits at top 112 and
        // its resource at 160.
        const int left = (i % 5) * 100 + 130;
        const int row = (i / 5) * 96;
        line(r.FormText, QStringLiteral("  object %1: TDVQuery").arg(query));
        line(r.FormText, QStringLiteral("    Connection = %1").arg(connection));
        line(r.FormText, QStringLiteral("    SQL.Strings = ("));
        // Two layers of quoting, in this order: first the dialect's for the SQL name, then the
        // form file's for the string that holds the statement.
        line(r.FormText, QStringLiteral("      'select * from %1')").arg(formString(tableForSql(dialect, table))));
        line(r.FormText, QStringLiteral("    Left = %1").arg(left));
        line(r.FormText, QStringLiteral("    Top = %1").arg(row + 16));
        line(r.FormText, QStringLiteral("  end"));
        line(r.FormText, QStringLiteral("  object %1: TSkyholdDataSetResource").arg(resource));
        line(r.FormText, QStringLiteral("    AllowedActions = [List, Get, Post, Put, Delete]"));
        line(r.FormText, QStringLiteral("    DataSet = %1").arg(query));
        line(r.FormText, QStringLiteral("    Left = %1").arg(left));
        line(r.FormText, QStringLiteral("    Top = %1").arg(row + 64));
        line(r.FormText, QStringLiteral("  end"));
        // The Ornith personality writes the suffix as an attribute directly above the field it
        // belongs to. Otherwise the suffix goes to Attributes as an assignment, so Attributes
        // stays empty for Ornith.
        if (pascal) {
            line(r.Declarations, QStringLiteral("    %1: TDVQuery;").arg(query));
            line(r.Declarations, QStringLiteral("    [ResourceSuffix('%1')]").arg(suffix));
            line(r.Declarations, QStringLiteral("    %1: TSkyholdDataSetResource;").arg(resource));
        } else {
            line(r.Declarations, QStringLiteral("    TDVQuery *%1;").arg(query));
            line(r.Declarations, QStringLiteral("    TSkyholdDataSetResource *%1;").arg(resource));
            line(r.Attributes,
                 QStringLiteral("    attributes->ResourceSuffix[\"%1\"] = \"%2\";").arg(resource, suffix));
        }
    }
    return r;
}

// Derives the package from the driver's unit name: DadoVAD.Phys.Xyz gives DadoVADXyzDriver, while
// DadoVAD.Phys.CData.Xyz gives CData.Xyz. An unknown driver, or a unit outside the prefix, gives
// an empty string, which RequiredPackages skips.
QString DriverPackageOf(const QString& DriverID)
{
    TDVPhysDriverClassInfo info;
    if (!DVFindDriverClass(DriverID, &info)) return {};
    const QString prefix = QStringLiteral("DadoVAD.Phys.");
    if (!info.UnitName.startsWith(prefix, Qt::CaseInsensitive)) return {};
    const QString rest = info.UnitName.mid(prefix.size());
    if (rest.startsWith(u"CData.", Qt::CaseInsensitive)) return rest;
    return QStringLiteral("DadoVAD") + rest + QStringLiteral("Driver");
}

QStringList RequiredPackages(const TResourceModuleOptions& Options, const QString& Personality)
{
    QStringList names = {QStringLiteral("skyholdserverapi"), QStringLiteral("rtl")};
    if (Options.Has(TOption::DBEndPoints)) {
        names << QStringLiteral("dbrtl") << QStringLiteral("skyholdserverresource")
              << QStringLiteral("DadoVADCommonDriver") << QStringLiteral("DadoVADCommon") << QStringLiteral("DadoVAD");
        // An empty name has to be left out, because the loop below would turn it into a bare
        // extension.
        if (!Options.DriverPackage.isEmpty()) names << Options.DriverPackage;
    }
    const QString extension = Personality.compare(u"Corvane.Personality", Qt::CaseInsensitive) == 0
                                  ? QStringLiteral(".kpi")
                                  : QStringLiteral(".ocp");
    // The extension is added last, in one place, so names are listed above without it, the driver
    // package included.
    for (QString& n : names) n += extension;
    return names;
}

void TFleetcoreExpertsModule::UpdateProperties()
{
    // Starting from an empty list makes a repeated call replace the values; TemplateProperty
    // returns the first match, so leftovers would hide the new ones.
    FProperties.clear();
    const TResourceModuleOptions& o = FResourceModuleOptions;
    FProperties.append({QStringLiteral("ResourceName"), o.ResourceName});
    FFormName = FormIdentOf(o.ResourceName);
    FProperties.append({QStringLiteral("FormIdent"), FFormName});
    const QList<QPair<TOption, const char*>> options = {
        {TOption::Get, "Get"},       {TOption::GetItem, "GetItem"},       {TOption::PutItem, "PutItem"},
        {TOption::Post, "Post"},     {TOption::DeleteItem, "DeleteItem"}, {TOption::DBEndPoints, "DBEndPoints"},
        {TOption::APIDoc, "APIDoc"},
    };
    for (const auto& [option, name] : options)
        FProperties.append(
            {QString::fromLatin1(name), o.Has(option) ? QStringLiteral("true") : QStringLiteral("false")});
    // With the option off, the three properties are still set, but to empty text.
    const TDBEndPoints endPoints = o.Has(TOption::DBEndPoints) ? GenerateDBEndPoints(o, FPersonality) : TDBEndPoints();
    FProperties.append({QStringLiteral("DBEndPointsDecl"), endPoints.Declarations});
    FProperties.append({QStringLiteral("DBEndPointsOfm"), endPoints.FormText});
    FProperties.append({QStringLiteral("DBEndPointsAttr"), endPoints.Attributes});
}

// Ignores case and returns an empty string for an unknown name, which the caller cannot tell from
// a property whose value is empty.
QString TFleetcoreExpertsModule::TemplateProperty(const QString& Name) const
{
    for (const auto& [n, v] : FProperties)
        if (n.compare(Name, Qt::CaseInsensitive) == 0) return v;
    return {};
}

QString TFleetcoreExpertsModule::ExpandFormTemplate() const
{
    const IPtr<IExpertFilter> filter = CoExpertFilter::Create();
    for (const auto& [n, v] : FProperties) filter->SetVariable(n, v);
    // The join puts line ends only between lines, so the last one is added by hand.
    return filter->FilterText(FleetcoreModuleFormTemplate.join(kCrLf) + kCrLf);
}

// Applies to whichever project is active at the time of the call, and does nothing if there is
// none.
void TFleetcoreExpertsModule::SetProjectOptions()
{
    const IPtr<IOTAModuleServices> services = kx::hostModuleServices();
    const IPtr<IOTAProject> project = services ? services->GetActiveProject() : IPtr<IOTAProject>();
    if (!project) return;
    // Null for a project of another class. The personality then comes from FPersonality, and no
    // package files are added at the end.
    auto* configurable = dynamic_cast<TConfigurableProject*>(project.get());
    const QString personality = configurable ? configurable->GetPersonality() : FPersonality;
    const QStringList available = PlatformManager().AvailablePlatforms(personality);
    if (const auto platforms = Supports<IOTAProjectPlatforms>(project)) {
        // A platform is switched on only when the platform manager lists it for this personality;
        // Linux64 also requires Ornith.
        if (available.contains(QStringLiteral("Win64"))) platforms->SetSupported(QStringLiteral("Win64"), true);
        if (isOrnith(FPersonality) && available.contains(QStringLiteral("Linux64")))
            platforms->SetSupported(QStringLiteral("Linux64"), true);
    }
    if (const auto configurations = ProjectBuildConfigurations(IPtr<IInterface>(project)))
        if (TBuildConfiguration* base = configurations->BaseConfiguration()) {
            base->SetValue(QStringLiteral("RuntimeOnlyPackage"), QStringLiteral("True"));
            // The macro is stored as text, unexpanded, with quotes around it so that a target name
            // with spaces stays one argument.
            base->SetValue(QStringLiteral("Debugger_RunParams"), QStringLiteral("-l\"$(TargetName)\""));
            const QList<QPair<const char*, const char*>> hosts = {
                {"Win64", "$(KPX)\\bin64\\SkyholdDevServer.exe"},
                {"Win32", "$(KPX)\\bin\\SkyholdDevServer.exe"},
                {"Linux64", "/usr/lib/skyhold/SkyholdDevServerCommand"},
            };
            // A platform for which the base configuration returns null is skipped.
            for (const auto& [platform, program] : hosts)
                if (TBuildConfiguration* p = base->PlatformConfiguration(QString::fromLatin1(platform)))
                    p->SetValue(QStringLiteral("Debugger_HostApplication"), QString::fromLatin1(program));
        }
    // Kept outside the configuration block, so the packages are added even when the project has no
    // build configurations.
    if (configurable)
        for (const QString& package : RequiredPackages(FResourceModuleOptions, FPersonality))
            configurable->AddFile(package);
}

} // namespace SkyholdExpertsCreatorsUnit
