// A component with published properties of every kind, for the tests of
// the property editors and the Object Inspector.
#pragma once

#include "hostdesign/PropertyEditors.h"
#include "loom/Classes.h"

namespace designtest {

// A sub-object with published properties of its own.
class TPeScale : public TPersistent {
public:
    qint64 Min = 0, Max = 100;
};

// Plain fields behind the published properties. Scale is held by value, so it lives exactly as
// long as its gauge.
class TPeGauge : public TComponent {
public:
    using TComponent::TComponent;
    QString Caption;
    qint64 Position = 0;
    int Style = 0;
    bool Active = false;
    QString OnChange, OnClick;
    TPeScale Scale;
};

// Wraps a getter and a setter written for TPeGauge in the TPersistent signatures of TPropInfo. The
// casts are unchecked, so the result may only be used on a TPeGauge or a class derived from it.
template <class F, class S>
inline TPropInfo makeProp(const char* name, TPropKind kind, F get, S set)
{
    TPropInfo p;
    p.Name = name;
    p.Kind = kind;
    // Captured by value, because the record outlives this call.
    p.Get = [get](TPersistent& o) { return get(static_cast<TPeGauge&>(o)); };
    p.Set = [set](TPersistent& o, const QVariant& v) { set(static_cast<TPeGauge&>(o), v); };
    return p;
}

// Builds the class record. Without a parent it gets the full property list; with one it carries
// just its name, parent and creator, and Create still makes a TPeGauge.
inline TPersistentClassInfo gaugeClass(const char* name, TPersistentClass parent)
{
    TPersistentClassInfo c;
    c.ClassName = name;
    c.Parent = parent;
    c.Create = [](TComponent* owner) -> TComponent* { return new TPeGauge(owner); };
    if (parent) return c;
    c.Properties.push_back(makeProp(
        "Caption", pkString, [](TPeGauge& g) { return QVariant(g.Caption); },
        [](TPeGauge& g, const QVariant& v) { g.Caption = v.toString(); }));
    c.Properties.push_back(makeProp(
        "Position", pkInteger, [](TPeGauge& g) { return QVariant(g.Position); },
        [](TPeGauge& g, const QVariant& v) { g.Position = v.toLongLong(); }));
    // Style is a plain int in the gauge, so the names and the type name have to be supplied here
    // as data.
    TPropInfo style = makeProp(
        "Style", pkEnumeration, [](TPeGauge& g) { return QVariant(g.Style); },
        [](TPeGauge& g, const QVariant& v) { g.Style = v.toInt(); });
    style.Names = {"gsBar", "gsDial", "gsText"};
    style.TypeName = "TGaugeStyle";
    style.Default = 0;
    c.Properties.push_back(style);
    c.Properties.push_back(makeProp(
        "Active", pkBoolean, [](TPeGauge& g) { return QVariant(g.Active); },
        [](TPeGauge& g, const QVariant& v) { g.Active = v.toBool(); }));
    // The events are ordinary string properties; what marks them is the prefix On, which
    // TNoEventsFilter below relies on.
    c.Properties.push_back(makeProp(
        "OnChange", pkString, [](TPeGauge& g) { return QVariant(g.OnChange); },
        [](TPeGauge& g, const QVariant& v) { g.OnChange = v.toString(); }));
    c.Properties.push_back(makeProp(
        "OnClick", pkString, [](TPeGauge& g) { return QVariant(g.OnClick); },
        [](TPeGauge& g, const QVariant& v) { g.OnClick = v.toString(); }));
    // A sub-object has no Get or Set here: Object returns the address of the member inside the
    // gauge, which the caller must not delete.
    TPropInfo scale;
    scale.Name = "Scale";
    scale.Kind = pkClass;
    scale.TypeName = "TPeScale";
    scale.Object = [](TPersistent& o) -> TPersistent* { return &static_cast<TPeGauge&>(o).Scale; };
    c.Properties.push_back(scale);
    return c;
}

// Being inline, this is one object for all sources that include the header, so its address can
// serve to register and unregister the class.
inline const TPersistentClassInfo gGauge = gaugeClass("TPeGauge", nullptr);

inline TPersistentClassInfo scaleClass()
{
    TPersistentClassInfo c;
    c.ClassName = "TPeScale";
    for (const char* name : {"Min", "Max"}) {
        // The second letter tells the names apart: i in Min, a in Max. The flag is captured by
        // value since it ends with the loop pass.
        const bool min = name[1] == 'i';
        TPropInfo p;
        p.Name = name;
        p.Kind = pkInteger;
        p.Get = [min](TPersistent& o) {
            auto& s = static_cast<TPeScale&>(o);
            return QVariant(min ? s.Min : s.Max);
        };
        p.Set = [min](TPersistent& o, const QVariant& v) {
            (min ? static_cast<TPeScale&>(o).Min : static_cast<TPeScale&>(o).Max) = v.toLongLong();
        };
        c.Properties.push_back(p);
    }
    return c;
}
inline const TPersistentClassInfo gScale = scaleClass();

// Registers both classes for a test's time.
struct GaugeClasses {
    GaugeClasses()
    {
        RegisterClass<TPeGauge>(&gGauge);
        RegisterClass<TPeScale>(&gScale);
    }
    // Takes back the same addresses the constructor registered, so a test keeps one GaugeClasses
    // alive for as long as it needs the classes.
    ~GaugeClasses()
    {
        UnRegisterClass(&gGauge);
        UnRegisterClass(&gScale);
    }
};

// A property filter that hides the event rows ("On...") of a selection and
// names one unit.
class TNoEventsFilter : public TSelectionEditor, public ISelectionPropertyFilter {
public:
    KX_INTERFACES(ISelectionEditor, ISelectionPropertyFilter)
    using TSelectionEditor::TSelectionEditor;
    void RequiresUnits(const TGetStrProc& proc) override { proc(QStringLiteral("Gauges")); }
    // Removes rows from the caller's list in place. The prefix test minds case: OnChange and
    // OnClick go, Caption stays.
    void FilterProperties(const IPtr<IDesignerSelections>&, TPropertyList& properties) override
    {
        std::erase_if(properties,
                      [](const IPtr<IProperty>& p) { return p->GetName().startsWith(QLatin1String("On")); });
    }
};
inline const TSelectionEditorClassInfo gNoEvents{
    "TNoEventsFilter", [](const IPtr<IDesigner>& d) -> TBaseSelectionEditor* { return new TNoEventsFilter(d); }};

} // namespace designtest
