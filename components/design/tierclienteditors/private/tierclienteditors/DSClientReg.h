// The multi-tier client components' design-time face and the generation of
// client classes ("client proxy units") at design time.
//
// Register puts the proxy generator, the two metadata providers and the
// REST connection on the palette page "RezaVeza Server", with the writer
// and protocol value lists, the units their forms need, and the commands
// "Generate RezaVeza client classes" and "Test Connection".
//
// Generation runs the class library's proxy generator with its streams
// caught in memory and hands the texts to the host's proxy module manager,
// which writes the unit and adds it to the project.
#pragma once

#include "tierclienteditors/Export.h"

#include "hostdbdesign/ProxyModules.h"
#include "hostdesign/PropertyEditors.h"
#include "rezaveza/ProxyGenerator.h"
#include "rezaveza/RestClient.h"

#include <QBuffer>
#include <QHash>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

namespace DSClientReg {

inline const QString sOrnithPersonality = QStringLiteral("Ornith.Personality");
inline const QString sCorvanePersonality = QStringLiteral("Corvane.Personality");
inline const QString sGenerateClientClasses = QStringLiteral("Generate RezaVeza client classes");
inline const QString sTestConnection = QStringLiteral("Test Connection");
inline const QString sTestConnectionSucceeded = QStringLiteral("Test connection succeeded");
inline const QString sInvalidProtocol = QStringLiteral("%s is not a valid protocol");
inline const QString sUnknownProxyWriterStream = QStringLiteral("Unknown proxy writer stream");
inline const QString sClientClassesUnitPrefix = QStringLiteral("ClientClassesUnit");
inline const QString sPalettePage = QStringLiteral("RezaVeza Server");

// Makes the metadata provider of a veVizeriv connection (a connection
// component of the data-access layer); installed by another package.
using TGetMetaDataProviderProc = std::function<TDSCustomMetaDataProvider*(TComponent* connection)>;
TIERCLIENTEDITORS_EXPORT extern TGetMetaDataProviderProc GGetMetaDataProviderProc;

class TIERCLIENTEDITORS_EXPORT TDSProxyGeneratorWriterProperty : public TStringProperty {
public:
    using TStringProperty::TStringProperty;
    static const TPropertyEditorClassInfo Class;
    TPropertyAttributes GetAttributes() override;
    void GetValues(const TGetStrProc& proc) override;
};

class TIERCLIENTEDITORS_EXPORT TDSRestProtocolProperty : public TStringProperty {
public:
    using TStringProperty::TStringProperty;
    static const TPropertyEditorClassInfo Class;
    TPropertyAttributes GetAttributes() override;
    void GetValues(const TGetStrProc& proc) override;
    // Empty stays empty; another value takes the registered protocol's own
    // text, or raises EPropertyError "<value> is not a valid protocol".
    void SetValue(const QString& value) override;
};

class TIERCLIENTEDITORS_EXPORT TDSProxyGeneratorSelectionEditor : public TSelectionEditor {
public:
    using TSelectionEditor::TSelectionEditor;
    static const TSelectionEditorClassInfo Class;
    void RequiresUnits(const TGetStrProc& proc) override;
};

class TIERCLIENTEDITORS_EXPORT TDSRestConnectionSelectionEditor : public TSelectionEditor,
                                                                  public ISelectionPropertyFilter {
public:
    KX_INTERFACES(ISelectionEditor, ISelectionPropertyFilter)
    using TSelectionEditor::TSelectionEditor;
    static const TSelectionEditorClassInfo Class;
    void RequiresUnits(const TGetStrProc& proc) override;
    void FilterProperties(const IPtr<IDesignerSelections>& selection, TPropertyList& properties) override;
};

class TIERCLIENTEDITORS_EXPORT TDSProxyGeneratorEditor : public TComponentEditor {
public:
    using TComponentEditor::TComponentEditor;
    static const TComponentEditorClassInfo Class;
    void Edit() override {}
    void ExecuteVerb(int index) override;
    QString GetVerb(int index) override;
    int GetVerbCount() override;
};

class TIERCLIENTEDITORS_EXPORT TDSRestConnectionEditor : public TComponentEditor {
public:
    using TComponentEditor::TComponentEditor;
    static const TComponentEditorClassInfo Class;
    void ExecuteVerb(int index) override;
    QString GetVerb(int index) override;
    int GetVerbCount() override;
};

// One generation with the writer's streams caught in memory.
class TIERCLIENTEDITORS_EXPORT TDesignTimeProxyGenerator {
public:
    TDesignTimeProxyGenerator(TDSCustomProxyGenerator* proxyGenerator, const QString& projectDirectory);
    // Runs a copy of the generator; raises what the generation raises and
    // EDSProxyException "Unknown proxy writer stream" for a third stream id.
    void Run();

    QString HeaderAsString() const { return FHeaderAsString; }
    QString IntfFileName() const { return FIntfFileName; }
    QString CodeAsString() const { return FCodeAsString; }
    QString ImplFileName() const { return FImplFileName; }
    QStringList ClassNames() const { return FClassNames; }

private:
    std::map<QString, QString> FFileNamesByID;
    std::map<QString, std::unique_ptr<QBuffer>> FStreamsByID;
    QStringList FStreamOrder;
    TDSCustomProxyGenerator* FProxyGenerator;
    QString FHeaderAsString, FIntfFileName;
    QString FCodeAsString, FImplFileName;
    QString FProjectDirectory;
    QStringList FClassNames;
};

class TIERCLIENTEDITORS_EXPORT TDSDesigntimeProxyGenerator {
public:
    // Generation for a proxy-generator component naming its own target.
    static void GenerateProxyWithTargetPath(const IPtr<IOTAProject>& project, const QString& targetDirectory,
                                            const QString& targetUnitName, TDSCustomProxyGenerator* generator,
                                            QString& unitName, QStringList& classNames);
    // Generation for a connection with a unique id.
    static void GenerateProxyWithUniqueID(const IPtr<IOTAProject>& project, const QString& uniqueId,
                                          TDSCustomProxyGenerator* generator, const QString& proposedUnitName,
                                          QString& unitName, QStringList& classNames);
};

// REST client classes for a REST connection: the final unit name and the
// class names.
TIERCLIENTEDITORS_EXPORT void GenerateProxy(const IPtr<IOTAProject>& project, TDSCustomRestConnection* connection,
                                            QString& unitName, QStringList& classNames);
// Client classes for a veVizeriv connection to a RezaVeza server (through
// GGetMetaDataProviderProc).
TIERCLIENTEDITORS_EXPORT void GenerateProxy(const IPtr<IOTAProject>& project, TComponent* connection, QString& unitName,
                                            QStringList& classNames);

// The project's personality, or the Pascal one without a project.
TIERCLIENTEDITORS_EXPORT QString ProjectPersonality(const IPtr<IOTAProject>& project);
// The next free "ClientClassesUnit<n>" unit name.
TIERCLIENTEDITORS_EXPORT QString NewClientClassesUnitName();
// A new GUID in its braced text form.
TIERCLIENTEDITORS_EXPORT QString NewGuidText();

TIERCLIENTEDITORS_EXPORT void Register();
TIERCLIENTEDITORS_EXPORT void finalization();

} // namespace DSClientReg
