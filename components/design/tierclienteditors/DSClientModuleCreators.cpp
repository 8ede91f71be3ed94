// The client module's code blocks, creator and generation (DSClientModuleCreators.h).
#include "tierclienteditors/DSClientModuleCreators.h"

#include "tierclienteditors/DSClientReg.h"

#include "hostdesign/ModuleCreation.h"
#include "hostdesign/ProjectIntf.h"
#include "hostdesign/ToolsAPI.h"
#include "rtl/Format.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace DSClientModuleCreators {

// Hook that supplies the proxy data for SQL connections. While it is null, GeneratorDSClientModule
// passes over its SQL branch and still creates a module, only without class code blocks.
TGetConnectionStringProc GGetConnectionStringProc;

namespace {

bool isCpp(const QString& personality) { return personality == DSClientReg::sCorvanePersonality; }

QString formatted(const QString& text, const std::vector<TVarRec>& args) { return Format(text, args); }

// Sets a "name=value" entry of the list; an empty value leaves none.
void setValue(QStringList& list, const QString& name, const QString& value)
{
    // The name is whatever stands before the first equals sign, matched without regard to case, so
    // a value may itself contain equals signs. Every match goes before the new entry is appended,
    // which keeps a name from appearing twice.
    list.removeIf(
        [&](const QString& e) { return e.section(QLatin1Char('='), 0, 0).compare(name, Qt::CaseInsensitive) == 0; });
    if (!value.isEmpty()) list << name + QLatin1Char('=') + value;
}

} // namespace

// Builds the source fragments that give the client module one lazily created proxy object per
// class. With no class names all five texts stay empty and the returned list is empty too.
QStringList CodeBlocks(const QString& personality, const QStringList& classNames, bool rest)
{
    const bool cpp = isCpp(personality);
    QString fields, decl, impl, props, frees;
    for (const QString& cls : classNames) {
        // One leading T is dropped here and put back wherever a type is written: TOrdersClient
        // gives n = OrdersClient, hence field FOrdersClient, getter GetOrdersClient and type
        // TOrdersClient.
        const QString n = cls.startsWith(QLatin1Char('T')) ? cls.mid(1) : cls;
        if (cpp) {
            fields += QStringLiteral("\tT") + n + QStringLiteral("* F") + n + QStringLiteral(";\r\n");
            decl += QStringLiteral("\tT") + n + QStringLiteral("* Get") + n + QStringLiteral("(void);\r\n");
            // Reading the property goes through the getter, which creates the object on first use,
            // while writing stores straight into the field.
            props += QStringLiteral("\t__property T") + n + QStringLiteral("* ") + n + QStringLiteral(" = {read=Get")
                     + n + QStringLiteral(", write=F") + n + QStringLiteral("};\r\n");
            // No null test is needed for a proxy that was never requested, since delete accepts a
            // null pointer, as Free accepts nil in the Pascal text below.
            frees += QStringLiteral("\tdelete F") + n + QStringLiteral(";\r\n");
            // The T%1:s in the getter is left for Format, which makeTexts runs later with the form
            // name as argument 1; for ClientModule1 it becomes TClientModule1. REST proxies are
            // constructed on DSRestConnection1, whereas the SQL getter must open SQLConnection1
            // before it hands over RUDConnection.
            if (rest)
                impl += QStringLiteral("T") + n + QStringLiteral("* T%1:s::Get") + n
                        + QStringLiteral("(void)\r\n{\r\n\tif (F") + n + QStringLiteral(" == NULL)\r\n\t\tF") + n
                        + QStringLiteral("= new T") + n
                        + QStringLiteral("(DSRestConnection1, FInstanceOwner);\r\n\treturn F") + n
                        + QStringLiteral(";\r\n};\r\n");
            else
                impl += QStringLiteral("T") + n + QStringLiteral("* T%1:s::Get") + n
                        + QStringLiteral("(void)\r\n{\r\n\tif (F") + n
                        + QStringLiteral(" == NULL)\r\n\t{\r\n\t\tSQLConnection1->Open();\r\n\t\tF") + n
                        + QStringLiteral(" = new T") + n
                        + QStringLiteral("(SQLConnection1->RUDConnection, FInstanceOwner);\r\n\t}\r\n\treturn F") + n
                        + QStringLiteral(";\r\n};\r\n");
        } else {
            fields += QStringLiteral("\t\tF") + n + QStringLiteral(": T") + n + QStringLiteral(";\r\n");
            decl += QStringLiteral("\t\tfunction Get") + n + QStringLiteral(": T") + n + QStringLiteral(";\r\n");
            props += QStringLiteral("\t\tproperty ") + n + QStringLiteral(": T") + n + QStringLiteral(" read Get") + n
                     + QStringLiteral(" write F") + n + QStringLiteral(";\r\n");
            frees += QStringLiteral("\tF") + n + QStringLiteral(".Free;\r\n");
            // Same two getters as in the C++ branch, with the same placeholder and the same
            // open-before-create order for SQL.
            if (rest)
                impl += QStringLiteral("function T%1:s.Get") + n + QStringLiteral(": T") + n
                        + QStringLiteral(";\r\nbegin\r\n\tif F") + n + QStringLiteral(" = nil then\r\n\t\tF") + n
                        + QStringLiteral(":= T") + n
                        + QStringLiteral(".Create(DSRestConnection1, FInstanceOwner);\r\n\tResult := F") + n
                        + QStringLiteral(";\r\nend;\r\n");
            else
                impl += QStringLiteral("function T%1:s.Get") + n + QStringLiteral(": T") + n
                        + QStringLiteral(";\r\nbegin\r\n\tif F") + n
                        + QStringLiteral(" = nil then\r\n\tbegin\r\n\t\tSQLConnection1.Open;\r\n\t\tF") + n
                        + QStringLiteral(":= T") + n
                        + QStringLiteral(
                            ".Create(SQLConnection1.RUDConnection, FInstanceOwner);\r\n\tend;\r\n\tResult := F")
                        + n + QStringLiteral(";\r\nend;\r\n");
        }
    }
    QStringList blocks;
    // Holds pointers to the texts so that the loop can change them in place before they are
    // stored.
    const std::pair<const char*, QString*> named[] = {{"Fields", &fields},
                                                      {"MethodsDecl", &decl},
                                                      {"MethodsImpl", &impl},
                                                      {"Properties", &props},
                                                      {"FreeFields", &frees}};
    for (const auto& [name, text] : named) {
        // Pascal text is indented with two spaces per tab; C++ text keeps its tabs.
        if (!cpp) text->replace(QLatin1Char('\t'), QStringLiteral("  "));
        setValue(blocks, QString::fromLatin1(name), *text);
    }
    return blocks;
}

// ---- creators -----------------------------------------------------------------------------------------

IPtr<IInterface> TModuleCreator::GetOwner()
{
    if (auto services = Supports<IOTAModuleServices>(KestrixIDEServices()))
        return IPtr<IInterface>(services->GetActiveProject());
    return {};
}

void TModuleCreator::GetNewModuleAndClassName()
{
    // The flag is set before any work, so the host is asked at most once and the file name and
    // form name come from the same answer. An empty prefix or a host without the service also
    // counts as done, leaving both names empty.
    if (FHaveNames) return;
    FHaveNames = true;
    const QString prefix = GetModuleAndClassNamePrefix();
    if (prefix.isEmpty()) return;
    auto creation = Supports<IOTAModuleCreation>(KestrixIDEServices());
    if (!creation) return;
    QString unitIdent, className;
    creation->GetNewModuleAndClassName(prefix + QStringLiteral("Unit"), unitIdent, className, FImplFileName);
    // The form takes the prefix and the unit's number.
    static const QRegularExpression number(QStringLiteral("(\\d+)$"));
    const QRegularExpressionMatch m = number.match(unitIdent);
    // With prefix ClientModule and unit ClientModuleUnit12 the trailing digits 12 give the form
    // name ClientModule12. If the unit has no trailing number, the class name without its leading
    // T is used.
    FFormName =
        m.hasMatch() ? prefix + m.captured(1) : (className.startsWith(QLatin1Char('T')) ? className.mid(1) : className);
}

QString TModuleCreator::GetImplFileName()
{
    GetNewModuleAndClassName();
    return FImplFileName;
}

QString TModuleCreator::GetFormName()
{
    GetNewModuleAndClassName();
    return FFormName;
}

TRezaVezaModuleCreator::TRezaVezaModuleCreator(QString APersonality, TClientModuleDescription AModuleDescription,
                                               QStringList ACodeBlocks, const IPtr<IDSWizardEx>&)
    : FModuleDescription(std::move(AModuleDescription)), FPersonality(std::move(APersonality)),
      FCodeBlocks(std::move(ACodeBlocks))
{}

// Produces all texts on the first call and keeps them; identifiers passed by later calls are
// ignored.
void TRezaVezaModuleCreator::makeTexts(const QString& ModuleIdent, const QString& FormIdent,
                                       const QString& AncestorIdent)
{
    if (FHaveText) return;
    FHaveText = true;
    const TSourceFlags flags =
        FModuleDescription.ModuleType == mtRestProxyModule ? sfDSRestConnection : sfSqlConnection;
    // Positions matter, because the templates and the getter blocks refer to these by index: 0 is
    // the module, 1 the form, 2 the ancestor.
    const std::vector<TVarRec> five{TVarRec(ModuleIdent), TVarRec(FormIdent), TVarRec(AncestorIdent),
                                    TVarRec(QString()), TVarRec(QString())};
    // The template is expanded with the code blocks first and formatted second, so percent
    // sequences inside a block are interpreted by Format as well.
    FModuleText = formatted(
        GetSourceFromTemplate(FPersonality, stRezaVezaModuleSource, FModuleDescription, FCodeBlocks, flags), five);
    // For other personalities the text stays empty and NewIntfSource returns null.
    if (isCpp(FPersonality))
        FIntfText = formatted(
            GetSourceFromTemplate(FPersonality, stRezaVezaModuleIntf, FModuleDescription, FCodeBlocks, flags), five);
    // The form template has its own argument list, with the form name at index 0 instead of 1.
    // Trimming turns a blank result into an empty string, which is what NewFormFile tests for.
    FFormText = formatted(GetSourceFromTemplate(FPersonality, stRezaVezaModuleOFMSource, FModuleDescription,
                                                FCodeBlocks, flags),
                          {TVarRec(FormIdent), TVarRec(QString()), TVarRec(QString())})
                    .trimmed();
}

IPtr<IOTAFile> TRezaVezaModuleCreator::NewImplFile(const QString& ModuleIdent, const QString& FormIdent,
                                                   const QString& AncestorIdent)
{
    makeTexts(ModuleIdent, FormIdent, AncestorIdent);
    return StringToIOTAFile(FModuleText);
}

QString TRezaVezaModuleCreator::NewImplSource(const QString& ModuleIdent, const QString& FormIdent,
                                              const QString& AncestorIdent)
{
    makeTexts(ModuleIdent, FormIdent, AncestorIdent);
    return FModuleText;
}

IPtr<IOTAFile> TRezaVezaModuleCreator::NewIntfSource(const QString& ModuleIdent, const QString& FormIdent,
                                                     const QString& AncestorIdent)
{
    makeTexts(ModuleIdent, FormIdent, AncestorIdent);
    if (FIntfText.trimmed().isEmpty()) return {};
    return StringToIOTAFile(FIntfText);
}

IPtr<IOTAFile> TRezaVezaModuleCreator::NewFormFile(const QString&, const QString&)
{
    // This method does not build the texts itself, so it returns a form only after one of the
    // source methods above has run.
    if (FFormText.isEmpty()) return {};
    return StringToIOTAFile(FFormText);
}

// ---- generation ---------------------------------------------------------------------------------------

void GeneratorDSClientModule(const QString& personality, const TClientModuleDescription& description)
{
    QString uniqueId, proxyUnit, connectionString;
    QStringList classNames;
    QStringList blocks;
    // REST is tried first; if neither kind of connection applies, the module is still created,
    // with no class blocks.
    if (auto rest = Supports<IRestConnectionComponentProperties>(description.ConnectionProperties)) {
        TDSRestConnection connection;
        // Must match the component name written into the REST getters by CodeBlocks.
        connection.SetName(QStringLiteral("DSRestConnection1"));
        connection.LoginPrompt = false;
        connection.LoginProperties.LoginPrompt = false;
        connection.Port = rest->GetPort();
        connection.Host = rest->GetHost();
        connection.Password = rest->GetPassword();
        connection.UserName = rest->GetUserName();
        connection.UrlPath = rest->GetUrlPath();
        connection.Context = rest->GetContext();
        connection.RESTContext = rest->GetRESTContext();
        connection.Protocol = rest->GetProtocol();
        IPtr<IOTAProject> project;
        // Without the module services the project stays null and is passed on that way.
        if (auto services = Supports<IOTAModuleServices>(KestrixIDEServices())) project = services->GetActiveProject();
        DSClientReg::GenerateProxy(project, &connection, proxyUnit, classNames);
        // Read after GenerateProxy, which receives the connection by pointer, so an id assigned
        // during that call is picked up.
        uniqueId = connection.UniqueId;
        blocks = CodeBlocks(personality, classNames, true);
    } else if (auto sql = Supports<ISQLConnectionComponentProperties>(description.ConnectionProperties);
               sql && GGetConnectionStringProc) {
        GGetConnectionStringProc(sql, uniqueId, proxyUnit, classNames, connectionString);
        blocks = CodeBlocks(personality, classNames, false);
    }
    // Entries with an empty value are left out, for example the proxy unit when neither branch
    // ran.
    setValue(blocks, QStringLiteral("ProxyUnit"), proxyUnit);
    setValue(blocks, QStringLiteral("UniqueID"), uniqueId);
    setValue(blocks, QStringLiteral("ConnectionString"), TemplateValue(connectionString));
    auto creation = Supports<IOTAModuleCreation>(KestrixIDEServices());
    // By now the proxy step has already run, and this exception does not undo it.
    if (!creation) throw Exception(QStringLiteral("The host cannot create modules"));
    creation->CreateModule(IPtr<IOTACreator>(
        static_cast<IOTAModuleCreatorFiles*>(new TRezaVezaModuleCreator(personality, description, blocks))));
}

// Drops the hook so that later generation cannot call into it.
void finalization() { GGetConnectionStringProc = nullptr; }

} // namespace DSClientModuleCreators
