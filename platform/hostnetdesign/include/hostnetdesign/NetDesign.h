// The host's design-time pieces for the internet components: the structure
// view's node of a page producer and the property editor of an HTML file
// name.
//
// A page producer's node marks a problem when the producer's HTML file is
// named but cannot be read; a producer with neither HTML lines nor a file
// produces nothing, which its node marks too.
#pragma once

#include "hostnetdesign/Export.h"

#include "hostdbdesign/DataSetSprigs.h"
#include "hostdesign/PropertyEditors.h"

#include <QStringList>

// The 16 colour names of HTML ("Black", "Silver", ... "Aqua").
HOSTNETDESIGN_EXPORT const QStringList& HTMLColors();
// The question before customized columns are replaced by all fields (Yes),
// kept with all fields appended (No), or left alone (Cancel).
HOSTNETDESIGN_EXPORT extern const QString sDeleteColumnsQuestion;

class HOSTNETDESIGN_EXPORT TPageProducerSprig : public TComponentSprig, public IDBSprig {
public:
    using TComponentSprig::TComponentSprig;
    static const TDesignRecordClassInfo Class;
    TSprigClass SprigClass() const override { return &Class; }
    QString UniqueName() const override;
    // The producer has something to produce and passes the checks.
    bool ItemProblem() const override;

protected:
    // The host's checks of a page producer: a named HTML file must be a
    // readable file.
    bool PageProducerProblems() const;
};

// An HTML file name: the value as text, and a dialog that picks an HTML
// file ("HTML files (*.htm;*.html)").
class HOSTNETDESIGN_EXPORT THTMLFilePropertyEditor : public TStringProperty {
public:
    using TStringProperty::TStringProperty;
    static const TPropertyEditorClassInfo Class;
    TPropertyAttributes GetAttributes() override;
    void Edit() override;
};
