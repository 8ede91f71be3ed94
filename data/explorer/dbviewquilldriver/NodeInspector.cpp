// The node classes as the Object Inspector reads them, and the value-list
// editor of a connection's parameters.
#include "dbviewquilldriver/NodeInspector.h"

#include "dbviewquilldriver/VeVizerivObjects.h"
#include "dbviewservices/NodeClasses.h"

#include "hostdesign/PropertyEditors.h"

namespace NodeInspector {

using namespace VeVizerivObjects;

namespace {

// GetValue and SetValue both take the mask from here, so what is shown and what is compared cannot
// differ. No length is given, so kMaskedValue has to end with a zero.
QString maskedValue() { return QString::fromUtf16(kMaskedValue); }

using NodeClasses::Published;
using NodeClasses::SubObject;

// An ancestor is passed by address, so each class entry has to stand above the ones that build on
// it.
const TPersistentClassInfo kSimpleObject = NodeClasses::Class("TSimpleObject", nullptr, {});
const TPersistentClassInfo kDriver =
    NodeClasses::Class("TDriverObject", &kSimpleObject,
                       {Published("DriverName", pkString, false), Published("DisplayName", pkString, false)});
// The functions below cast without a run-time check, so they may be called only with a
// TConnectionObject.
const TPersistentClassInfo kConnection = NodeClasses::Class(
    "TConnectionObject", &kSimpleObject,
    {Published("ConnectionName", pkString, true),
     SubObject("Driver", "TDriverObject",
               [](TPersistent& o) -> TPersistent* { return static_cast<TConnectionObject&>(o).Driver(); }),
     SubObject("Properties", "TStrings",
               [](TPersistent& o) -> TPersistent* {
                   // The cast goes to TConnectionProperties, the class that TValueListProperty
                   // later looks for with dynamic_cast before it offers rows.
                   return static_cast<TConnectionProperties*>(static_cast<TConnectionObject&>(o).PropertiesObject());
               }),
     Published("Connected", pkBoolean, false)});
// Publishes nothing of its own; the rows seen below "Properties" are made by TValueListProperty
// from the connection's parameter lines.
const TPersistentClassInfo kProperties = NodeClasses::Class("TConnectionProperties", nullptr, {});
const TPersistentClassInfo kEntity =
    NodeClasses::Class("TEntityObject", &kSimpleObject,
                       {Published("EntityName", pkString, false), Published("SchemaName", pkString, false)});
const TPersistentClassInfo kTable =
    NodeClasses::Class("TTableObject", &kEntity, {Published("TableName", pkString, false)});
const TPersistentClassInfo kView =
    NodeClasses::Class("TViewObject", &kEntity, {Published("ViewName", pkString, false)});
const TPersistentClassInfo kIndex =
    NodeClasses::Class("TIndexObject", &kEntity, {Published("IndexName", pkString, false)});
const TPersistentClassInfo kField = NodeClasses::Class("TFieldObject", &kSimpleObject, {});
const TPersistentClassInfo kMethod =
    NodeClasses::Class("TMethodObject", &kSimpleObject,
                       {Published("DbMethodName", pkString, false), Published("SchemaName", pkString, false)});
const TPersistentClassInfo kProcedure = NodeClasses::Class("TProcedureObject", &kMethod, {});
const TPersistentClassInfo kServerMethod = NodeClasses::Class("TServerMethodObject", &kMethod, {});
const TPersistentClassInfo kParameter = NodeClasses::Class("TParameterObject", &kSimpleObject, {});

// One parameter of a connection as a row below "Properties": its name and
// value; the value of a secret parameter reads as the mask, and the mask
// written back leaves the stored value as it is.
class TParameterRow : public TInterfacedObject, public IProperty {
public:
    KX_INTERFACES(IProperty)
    TParameterRow(TConnectionObject* connection, QString name) : connection_(connection), name_(std::move(name)) {}

    void Activate() override {}
    bool AllEqual() override { return true; }
    bool AutoFill() override { return false; }
    void Edit() override {}
    // A row answers for the connection itself, not for the properties object it is listed under.
    bool HasInstance(TPersistent* instance) override { return instance == connection_; }
    TPropertyAttributes GetAttributes() override { return {paRevertable}; }
    int GetEditLimit() override { return 255; }
    bool GetEditValue(QString& value) override
    {
        // Goes through GetValue, so the edit box of a secret parameter holds the mask as well.
        value = GetValue();
        return true;
    }
    QString GetName() override { return name_; }
    void GetProperties(const TGetPropProc&) override {}
    // No published property stands behind a row; it exists only as a line of the connection's
    // parameters.
    const TPropInfo* GetPropInfo() override { return nullptr; }
    QString GetPropType() override { return QStringLiteral("string"); }
    QString GetValue() override
    {
        if (IsSecretParameter(name_)) return maskedValue();
        return static_cast<TConnectionProperties*>(connection_->PropertiesObject())->Values(name_);
    }
    void GetValues(const TGetStrProc&) override {}
    void Revert() override {}
    // Changes one line and gives the connection its whole list back, so the other parameters and
    // their order are kept.
    void SetValue(const QString& value) override
    {
        // Only secret parameters treat the mask specially; for others the same text is stored like
        // any value.
        if (IsSecretParameter(name_) && value == maskedValue()) return;
        QStringList lines = connection_->GetConnectionProperties();
        bool found = false;
        for (QString& line : lines) {
            // With name_ "Port" and value "211", the line "Port=80" has eq 4; left(5) keeps
            // "Port=" as it was written and the result is "Port=211". Names are compared trimmed
            // and without case, and only the first match is changed.
            const qsizetype eq = line.indexOf(u'=');
            if (eq >= 0 && line.left(eq).trimmed().compare(name_, Qt::CaseInsensitive) == 0) {
                line = line.left(eq + 1) + value;
                found = true;
                break;
            }
        }
        // A parameter with no name=value line yet is added at the end.
        if (!found) lines << name_ + QLatin1Char('=') + value;
        connection_->SetConnectionProperties(lines);
    }
    bool ValueAvailable() override { return true; }

private:
    // Not owned: the connection has to outlive the rows the inspector holds.
    TConnectionObject* connection_;
    QString name_;
};

// The value-list editor: "(TStrings)" with one row per parameter.
class TValueListProperty : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;
    TPropertyAttributes GetAttributes() override { return {paSubProperties, paReadOnly, paVolatileSubProperties}; }
    void GetProperties(const TGetPropProc& proc) override
    {
        // A row writes to one connection, so none are offered unless exactly one object is
        // selected.
        if (PropCount() != 1) return;
        const TPropInfo* info = GetPropInfo();
        TPersistent* owner = GetComponent(0);
        // Fetches the object through the function declared with the property. If it is missing or
        // of another class the cast gives null, and no rows are offered.
        auto* props =
            owner && info && info->Object ? dynamic_cast<TConnectionProperties*>(info->Object(*owner)) : nullptr;
        if (!props || !props->Connection()) return;
        for (const QString& line : props->Connection()->GetConnectionProperties()) {
            const qsizetype eq = line.indexOf(u'=');
            // The name is what stands before the first equals sign, or the whole line if there is
            // none. Empty lines and lines such as "=x" yield no row.
            const QString name = (eq >= 0 ? line.left(eq) : line).trimmed();
            if (!name.isEmpty()) proc(IPtr<IProperty>(new TParameterRow(props->Connection(), name)));
        }
    }
};

const TPropertyEditorClassInfo kValueListProperty{
    QStringLiteral("TValueListProperty"), [](const IPtr<IDesigner>& designer, int propCount) -> TBasePropertyEditor* {
        return new TValueListProperty(designer, propCount);
    }};

} // namespace

// Case and surrounding spaces do not matter, so " password " counts as secret. Reading and writing
// a row both decide here, so a name added to this test is masked on display and protected on
// write-back alike.
bool IsSecretParameter(const QString& name)
{
    const QString n = name.trimmed();
    return n.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0
           || n.compare(QLatin1String("DSAuthenticationPassword"), Qt::CaseInsensitive) == 0;
}

// Register in RUDExplorerNodes passes this class when it adds the value-list editor for
// "Properties".
TPersistentClass SimpleObjectClass() { return &kSimpleObject; }

const TPropertyEditorClassInfo& ValueListProperty() { return kValueListProperty; }

// Ties each C++ class to its description. kSimpleObject is not registered itself and serves only
// as an ancestor. A class added here has to be added to UnRegisterNodeClasses too.
void RegisterNodeClasses()
{
    RegisterClass<TDriverObject>(&kDriver);
    RegisterClass<TConnectionObject>(&kConnection);
    RegisterClass<TConnectionProperties>(&kProperties);
    RegisterClass<TEntityObject>(&kEntity);
    RegisterClass<TTableObject>(&kTable);
    RegisterClass<TViewObject>(&kView);
    RegisterClass<TIndexObject>(&kIndex);
    RegisterClass<TFieldObject>(&kField);
    RegisterClass<TMethodObject>(&kMethod);
    RegisterClass<TProcedureObject>(&kProcedure);
    RegisterClass<TServerMethodObject>(&kServerMethod);
    RegisterClass<TParameterObject>(&kParameter);
}

void UnRegisterNodeClasses()
{
    // Names the same descriptions that RegisterNodeClasses registered, by the same addresses.
    for (TPersistentClass c : {&kDriver, &kConnection, &kProperties, &kEntity, &kTable, &kView, &kIndex, &kField,
                               &kMethod, &kProcedure, &kServerMethod, &kParameter})
        UnRegisterClass(c);
}

} // namespace NodeInspector
