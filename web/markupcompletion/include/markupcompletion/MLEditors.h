// Attribute value editors: what completion runs when a marker entry
// ("uri...", "color...") or an ordinary value of an attribute is chosen, and
// the process-wide registry that makes them from editor ids.  Each
// registered editor exists once per process; an unknown id gets a new
// default editor each time.
#pragma once

#include "markupcompletion/Export.h"
#include "markupcompletion/MLParserUtils.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <mutex>

struct IOTAMLEditor : IInterface {
    KX_INTERFACE(IOTAMLEditor, IInterface, "{78A18929-8C73-4EDF-AFC3-FA1221615D64}");
    // Runs the editor for the attribute MLItem at value position Index; true
    // when a value was produced (GetValue).
    virtual bool Execute(const IPtr<IInterface>& MLItem, int Index) = 0;
    virtual int RelativeMoveCaretPos() = 0;
    virtual bool InvokeCodeCompletion() = 0;
    virtual QString GetValue() = 0;
    virtual QString GetEditorId() = 0;
};

// Makes an editor object; it is kept when it answers IOTAMLEditor.
using TMLEditorClass = std::function<IPtr<IInterface>()>;

struct IOTAMLEditorRegistry : IInterface {
    KX_INTERFACE(IOTAMLEditorRegistry, IInterface, "{DF289F91-482F-4369-87A0-1BB2F643BEAB}");
    virtual bool RegisterEditor(const QString& EditorId, const TMLEditorClass& EditorClass) = 0;
    virtual IPtr<IOTAMLEditor> GetEditor(const QString& EditorId) = 0;
};

// The base of the three editors: the last value and the fixed answers.
class MARKUPCOMPLETION_EXPORT TMLAttributeEditor : public TInterfacedObject, public IOTAMLEditor {
public:
    KX_INTERFACES(IOTAMLEditor)
    int RelativeMoveCaretPos() override { return 0; }
    bool InvokeCodeCompletion() override { return false; }
    QString GetValue() override { return FValue; }

protected:
    QString FValue;
};

// "default": the attribute's value at the window position.
class MARKUPCOMPLETION_EXPORT TDefaultAttributeEditor : public TMLAttributeEditor {
public:
    bool Execute(const IPtr<IInterface>& MLItem, int Index) override;
    QString GetEditorId() override { return QStringLiteral("default"); }
};

// "color": the host's web colour dialog; the value is the colour text
// chosen, empty when the dialog is cancelled.
class MARKUPCOMPLETION_EXPORT THTMLColorAttributeEditor : public TMLAttributeEditor {
public:
    bool Execute(const IPtr<IInterface>& MLItem, int Index) override;
    QString GetEditorId() override { return QStringLiteral("color"); }
};

// "uri": the Select-URL dialog, starting in the current module's folder;
// the value is the dialog's preview URL, empty when it is cancelled.
class MARKUPCOMPLETION_EXPORT THTMLURIAttributeEditor : public TMLAttributeEditor {
public:
    bool Execute(const IPtr<IInterface>& MLItem, int Index) override;
    QString GetEditorId() override { return QStringLiteral("uri"); }
};

class MARKUPCOMPLETION_EXPORT TMLEditorResgistry : public TInterfacedObject, public IOTAMLEditorRegistry {
public:
    KX_INTERFACES(IOTAMLEditorRegistry)
    bool RegisterEditor(const QString& EditorId, const TMLEditorClass& EditorClass) override;
    IPtr<IOTAMLEditor> GetEditor(const QString& EditorId) override;

private:
    // Schemas load on the parse threads as well as on the main thread.
    std::mutex FLock;
    QList<IPtr<IOTAMLEditor>> FAttributeEditors;
    QHash<QString, TMLEditorClass> FEditorIdToClassMap;
};

// The process-wide registry, made on first call; released by the unit's
// finalization.
MARKUPCOMPLETION_EXPORT IOTAMLEditorRegistry* GetMLEditorRegistry();

namespace MLEditors {
// Registers "default", "color" and "uri".
MARKUPCOMPLETION_EXPORT void initialization();
MARKUPCOMPLETION_EXPORT void finalization();
} // namespace MLEditors
