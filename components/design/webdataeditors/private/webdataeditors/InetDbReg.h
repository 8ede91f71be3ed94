// The producers' registrations: the palette, the columns editor's property
// and component editors, the column field-name list and the producers'
// structure-view nodes.
#pragma once

#include "webdataeditors/Export.h"

#include "duvevidar/Producers.h"
#include "hostdesign/PropertyEditors.h"
#include "hostnetdesign/NetDesign.h"

namespace HtColEdt {
class THTMLTableEditor;
}

namespace InetDbReg {

// The producer's open columns editor brought forward, or a new one for the
// designer, the producer's columns and the property (add, delete, move).
WEBDATAEDITORS_EXPORT HtColEdt::THTMLTableEditor*
ShowHTMLTableEditor(const IPtr<IDesigner>& designer, TDSTableProducer* producer, const QString& propertyName);

// The columns property: opens the columns editor.
class WEBDATAEDITORS_EXPORT THTMLTableColumnsEditor : public TClassProperty {
public:
    using TClassProperty::TClassProperty;
    static const TPropertyEditorClassInfo Class;
    TPropertyAttributes GetAttributes() override;
    void Edit() override;
};

// "Response Editor..." and double click open the columns editor.
class WEBDATAEDITORS_EXPORT THTMLDSTableProducerEditor : public TComponentEditor {
public:
    using TComponentEditor::TComponentEditor;
    static const TComponentEditorClassInfo Class;
    void Edit() override;
    void ExecuteVerb(int index) override;
    QString GetVerb(int index) override;
    int GetVerbCount() override { return 1; }
};

// A column's "FieldName": the field names of its producer's data set.
class WEBDATAEDITORS_EXPORT THTMLDSTableColumnFieldEditor : public TStringProperty {
public:
    using TStringProperty::TStringProperty;
    static const TPropertyEditorClassInfo Class;
    TPropertyAttributes GetAttributes() override;
    void GetValues(const TGetStrProc& proc) override;
};

// A data-set page producer, under its data set; a problem unless it has a
// data set, HTML lines or a file, and passes the page producer's checks.
class WEBDATAEDITORS_EXPORT TDataSetPageProducerSprig : public TPageProducerSprig {
public:
    using TPageProducerSprig::TPageProducerSprig;
    static const TDesignRecordClassInfo Class;
    TSprigClass SprigClass() const override { return &Class; }
    bool ItemProblem() const override;
    TSprig* ChooseParent(TRootSprig& root) override;
};

// A table producer; a problem without a data set.
class WEBDATAEDITORS_EXPORT TDSTableProducerSprig : public TComponentSprig, public IDBSprig {
public:
    using TComponentSprig::TComponentSprig;
    static const TDesignRecordClassInfo Class;
    TSprigClass SprigClass() const override { return &Class; }
    QString UniqueName() const override;
    bool ItemProblem() const override;
};

// A data-set table producer, under its data set.
class WEBDATAEDITORS_EXPORT TDataSetTableProducerSprig : public TDSTableProducerSprig {
public:
    using TDSTableProducerSprig::TDSTableProducerSprig;
    static const TDesignRecordClassInfo Class;
    TSprigClass SprigClass() const override { return &Class; }
    TSprig* ChooseParent(TRootSprig& root) override;
};

WEBDATAEDITORS_EXPORT void Register();
WEBDATAEDITORS_EXPORT void finalization();

} // namespace InetDbReg
