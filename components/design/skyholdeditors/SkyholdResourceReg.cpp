// The application server's resource components and their field-list
// editor (SkyholdResourceReg.h).
#include "skyholdeditors/SkyholdResourceReg.h"

#include "dadovad/GUIxFormsFieldList.h"
#include "hostcore/RegistrationList.h"
#include "hostdesign/DesignRegistry.h"
#include "skyhold/Resources.h"

namespace SkyholdResourceReg {

namespace {
// Collects what Register adds, so that finalization can undo it in one step.
kx::RegistrationList gRegistrations;
} // namespace

const TPropertyEditorClassInfo TFieldsProp::Class{
    QStringLiteral("TFieldsProp"),
    [](const IPtr<IDesigner>& d, int n) -> TBasePropertyEditor* { return new TFieldsProp(d, n); }};

TPropertyAttributes TFieldsProp::GetAttributes() { return {paDialog, paMultiSelect}; }

// Only the first selected component supplies the data set whose fields are offered. Without a data
// set there is nothing to choose from, so no dialog opens, and the property is written only when
// the dialog reports success.
void TFieldsProp::Edit()
{
    auto* resource = dynamic_cast<TSkyholdDataSetResource*>(GetComponent(0));
    if (!resource || !resource->DataSet()) return;
    QString value = GetValue();
    if (TfrmDVGUIxFormsFieldList::Execute(sSelectFieldNames, value, resource->DataSet())) SetValue(value);
}

// The resource classes are registered before the components and editors that refer to them.
// KeyFields and ValueFields share one editor class, attached to the data-set resource only.
void Register()
{
    skyhold::RegisterResourceClasses();
    gRegistrations << kx::RegistrationHandle([] { skyhold::UnregisterResourceClasses(); });
    const TPersistentClass dataSet = TSkyholdDataSetResource::Class();
    gRegistrations
        << kx::addComponents(QStringLiteral("Skyhold"), {{TSkyholdFileResource::Class(), &typeid(TSkyholdFileResource)},
                                                         {dataSet, &typeid(TSkyholdDataSetResource)}})
        << kx::addPropertyEditor(QStringLiteral("string"), dataSet, QStringLiteral("KeyFields"), &TFieldsProp::Class)
        << kx::addPropertyEditor(QStringLiteral("string"), dataSet, QStringLiteral("ValueFields"), &TFieldsProp::Class);
}

// Releases the handles gathered by Register, including the one that unregisters the resource
// classes.
void finalization() { gRegistrations.reset(); }

} // namespace SkyholdResourceReg
