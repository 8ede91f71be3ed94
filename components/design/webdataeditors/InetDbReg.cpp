// The producers' registrations (InetDbReg.h).
#include "webdataeditors/InetDbReg.h"

#include "webdataeditors/HtColEdt.h"
#include "webdataeditors/NetDBConst.h"

#include "data/DataSet.h"
#include "hostcore/RegistrationList.h"
#include "hostdesign/CollectionEditor.h"
#include "hostdesign/DesignRegistry.h"
#include "hostdesign/PropertyCategories.h"
#include "hostdesign/PropertyFrameworks.h"

namespace InetDbReg {

namespace {

// Holds the undo handle of everything Register adds; finalization resets it once to withdraw the
// lot.
kx::RegistrationList gRegistrations;

// Makes a property editor's class record from its name and a captureless factory. E must be
// constructible from a designer and a count, which the editors here get by inheriting their base
// constructors.
template <class E>
TPropertyEditorClassInfo editorClass(const char* name)
{
    return {QString::fromLatin1(name),
            [](const IPtr<IDesigner>& designer, int count) -> TBasePropertyEditor* { return new E(designer, count); }};
}

} // namespace

// The producer's Editor() link decides between reuse and creation, which keeps it to one window
// per producer. A null producer gives null and opens nothing.
HtColEdt::THTMLTableEditor* ShowHTMLTableEditor(const IPtr<IDesigner>& designer, TDSTableProducer* producer,
                                                const QString& propertyName)
{
    if (!producer) return nullptr;
    // Editor() is typed as the general listener, so the cast picks out a link to a columns window.
    // Without one, or with a link whose window is gone, control falls through to making a new
    // window.
    if (HtColEdt::THTMLDSTableProducerEditor* link =
            dynamic_cast<HtColEdt::THTMLDSTableProducerEditor*>(producer->Editor());
        link && link->FHTMLTableEditor) {
        HtColEdt::THTMLTableEditor* form = link->FHTMLTableEditor;
        form->show();
        form->raise();
        form->activateWindow();
        return form;
    }
    // The static_cast relies on the window for this collection having been made by the factory
    // passed here.
    auto* form = static_cast<HtColEdt::THTMLTableEditor*>(ShowCollectionEditorClass(
        designer, [] { return new HtColEdt::THTMLTableEditor; }, producer, &producer->Columns(), propertyName,
        coAdd | coDelete | coMove));
    // The new link is not kept here: it is handed both form and producer, and the next call finds
    // it again through producer->Editor().
    new HtColEdt::THTMLDSTableProducerEditor(form, producer);
    return form;
}

const TPropertyEditorClassInfo THTMLTableColumnsEditor::Class =
    editorClass<THTMLTableColumnsEditor>("THTMLTableColumnsEditor");

// paMultiSelect is left out, in keeping with Edit, which looks at component 0 alone.
TPropertyAttributes THTMLTableColumnsEditor::GetAttributes() { return {paDialog, paReadOnly, paLoomOnly}; }

void THTMLTableColumnsEditor::Edit()
{
    // A component that is not a table producer becomes null in the cast, and the call then does
    // nothing.
    ShowHTMLTableEditor(Designer(), dynamic_cast<TDSTableProducer*>(GetComponent(0)), GetName());
}

const TComponentEditorClassInfo THTMLDSTableProducerEditor::Class{
    QStringLiteral("THTMLDSTableProducerEditor"), [](TComponent* c, const IPtr<IDesigner>& d) -> TBaseComponentEditor* {
        return new THTMLDSTableProducerEditor(c, d);
    }};

// Shares the menu command's path, so both open the same window.
void THTMLDSTableProducerEditor::Edit() { ExecuteVerb(0); }

// Verb 0 is the single command, matching GetVerbCount; other indexes are ignored.
void THTMLDSTableProducerEditor::ExecuteVerb(int index)
{
    if (index == 0)
        ShowHTMLTableEditor(GetDesigner(), dynamic_cast<TDSTableProducer*>(GetComponent()), QStringLiteral("Columns"));
}

QString THTMLDSTableProducerEditor::GetVerb(int index) { return index == 0 ? NetDBConst::sEditHTMLResult : QString(); }

const TPropertyEditorClassInfo THTMLDSTableColumnFieldEditor::Class =
    editorClass<THTMLDSTableColumnFieldEditor>("THTMLDSTableColumnFieldEditor");

TPropertyAttributes THTMLDSTableColumnFieldEditor::GetAttributes() { return {paValueList, paMultiSelect, paSortList}; }

// Walks from column to producer to data set and offers no names when a link is missing. With
// several columns selected, the list comes from the first one's data set.
void THTMLDSTableColumnFieldEditor::GetValues(const TGetStrProc& proc)
{
    auto* column = dynamic_cast<THTMLTableColumn*>(GetComponent(0));
    TDSTableProducer* producer = column ? column->Producer() : nullptr;
    TDataSet* ds = producer ? producer->DataSet() : nullptr;
    if (!ds) return;
    for (const QString& name : ds->FieldNames()) proc(name);
}

const TDesignRecordClassInfo TDataSetPageProducerSprig::Class{
    QStringLiteral("TDataSetPageProducerSprig"), &TPageProducerSprig::Class,
    [](TPersistent* item) { return new TDataSetPageProducerSprig(item); }};

// For example, a data set with empty HTMLDoc but a file name in HTMLFile is no problem, provided
// PageProducerProblems() is false; without the data set it is one whatever the HTML.
bool TDataSetPageProducerSprig::ItemProblem() const
{
    auto* producer = dynamic_cast<TDataSetPageProducer*>(Component());
    if (!producer) return false;
    return !(producer->DataSet() && (!producer->HTMLDoc.isEmpty() || !producer->HTMLFile.isEmpty())
             && !PageProducerProblems());
}

// The node hangs under whatever the DataSet property refers to, so the parent follows that
// property.
TSprig* TDataSetPageProducerSprig::ChooseParent(TRootSprig& root)
{
    return SprigOfPropertyValue(root, Item(), "DataSet");
}

const TDesignRecordClassInfo TDSTableProducerSprig::Class{
    QStringLiteral("TDSTableProducerSprig"), &TComponentSprig::Class,
    [](TPersistent* item) { return new TDSTableProducerSprig(item); }};

QString TDSTableProducerSprig::UniqueName() const { return Component() ? Component()->Name() : QString(); }

// TDataSetTableProducerSprig inherits this check. A component of another class counts as no
// problem.
bool TDSTableProducerSprig::ItemProblem() const
{
    auto* producer = dynamic_cast<TDSTableProducer*>(Component());
    return producer && !producer->DataSet();
}

// Only the address of the parent record is taken, so the construction order of these statics does
// not matter.
const TDesignRecordClassInfo TDataSetTableProducerSprig::Class{
    QStringLiteral("TDataSetTableProducerSprig"), &TDSTableProducerSprig::Class,
    [](TPersistent* item) { return new TDataSetTableProducerSprig(item); }};

TSprig* TDataSetTableProducerSprig::ChooseParent(TRootSprig& root)
{
    return SprigOfPropertyValue(root, Item(), "DataSet");
}

// The producer classes are registered before the entries that refer to them, and their undo handle
// goes into the same list as the rest.
void Register()
{
    duvevidar::RegisterProducerClasses();
    gRegistrations << kx::RegistrationHandle([] { duvevidar::UnregisterProducerClasses(); });
    const TPersistentClass table = TDSTableProducer::Class();
    gRegistrations << kx::addComponents(NetDBConst::sInternet,
                                        {{TSQLQueryTableProducer::Class(), &typeid(TSQLQueryTableProducer)},
                                         {TDataSetTableProducer::Class(), &typeid(TDataSetTableProducer)},
                                         {TDataSetPageProducer::Class(), &typeid(TDataSetPageProducer)}})
                   << kx::addNonActiveX({TDataSetTableProducer::Class()}, axrIncludeDescendants)
                   << kx::addPropertyEditor(QStringLiteral("TFileName"), TDataSetPageProducer::Class(),
                                            QStringLiteral("HTMLFile"), &THTMLFilePropertyEditor::Class)
                   << kx::addPropertyEditor(QStringLiteral("THTMLTableColumns"), table, QString(),
                                            &THTMLTableColumnsEditor::Class)
                   << kx::addPropertyEditor(QStringLiteral("string"), THTMLTableColumn::Class(),
                                            QStringLiteral("FieldName"), &THTMLDSTableColumnFieldEditor::Class)
                   << kx::addComponentEditor(table, &THTMLDSTableProducerEditor::Class)
                   << kx::addSprigType(TDataSetPageProducer::Class(), &TDataSetPageProducerSprig::Class)
                   << kx::addSprigType(table, &TDSTableProducerSprig::Class)
                   << kx::addSprigType(TDataSetTableProducer::Class(), &TDataSetTableProducerSprig::Class)
                   << kx::addPropertiesInCategory(sLocalizableCategoryName, QStringLiteral("TDSTableProducer"),
                                                  {QStringLiteral("Header"), QStringLiteral("Footer")});
}

// The windows are closed first, while the classes and editors they were opened through are still
// registered; resetting the list first would leave them open over withdrawn registrations.
void finalization()
{
    HtColEdt::CloseAllEditors();
    gRegistrations.reset();
}

} // namespace InetDbReg
