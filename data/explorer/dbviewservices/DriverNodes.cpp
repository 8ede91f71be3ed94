/*
 * Passes connection changes on to the explorer and supplies names and streams for components. A
 * connection node compares a change notice with its own driver and connection name before raising
 * its event, while the driver node's handler asks the host to refresh the sender's node.
 * WriteDropStream writes the components of a root as one stream.
 */
#include "dbviewservices/DriverNodes.h"

#include "hostdesign/ComponentRoot.h"
#include "hostdesign/DataExplorerAPI.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Classes.h"
#include "rtl/ObjectStream.h"

#include <climits>

namespace DriverNodes {

TNodeList::~TNodeList() = default;
TSimpleObject::~TSimpleObject() = default;
TDriverNode::~TDriverNode() = default;
TConnectionNode::~TConnectionNode() = default;

bool TNodeComponentStream::GetStreamForObject(QObject* AObject, QIODevice* AStream)
{
    auto* node = qobject_cast<TSimpleObject*>(AObject);
    return node && node->GetComponentStream(AStream);
}

void TDriverNode::OnConnectedChanged(QObject* Sender)
{
    if (const auto service = Supports<IOTADataExplorerService>(KestrixIDEServices()))
        service->RefreshNode(Sender, nullptr, false);
}

void TConnectionNode::DoOnConnectedChanged(QObject*, const QString& ADriverName, const QString& AConnectionName)
{
    if (ADriverName.compare(FDriverNode->GetName(), Qt::CaseInsensitive) == 0
        && AConnectionName.compare(FConnectionName, Qt::CaseInsensitive) == 0 && OnConnectedChanged)
        OnConnectedChanged(this);
}

// Makes a valid identifier of a free name: "my-db 2" gives Mydb2, "2 go" gives _2go, and a name
// without usable characters gives a single underscore.
QString CleanComponentName(const QString& AName)
{
    QString s;
    for (const QChar c : AName) {
        if (c.isLetterOrNumber() || c == u'_') s += c;
    }
    s = s.toLower();
    if (!s.isEmpty()) s[0] = s[0].toUpper();
    if (s.isEmpty() || !(s[0].isLetter() || s[0] == u'_')) s.prepend(u'_');
    return s;
}

TComponent* DesignedForm(const std::function<TComponent*()>& chosen)
{
    // A chooser that is given decides alone; even its null result does not fall back to the active
    // root.
    if (chosen) return chosen();
    IRoot* root = ActiveRoot();
    return root ? root->GetRootComponent() : nullptr;
}

void WriteDropStream(QIODevice* out, TComponent& root, TComponent* leftOut)
{
    TWriter header;
    for (qint64 v : {qint64(0), qint64(0), qint64(INT_MAX), qint64(INT_MAX)}) header.WriteInteger(v);
    // Everything is gathered in memory first, so an error while writing a component leaves the
    // output device untouched.
    QByteArray bytes = header.Data();
    for (int i = 0; i < root.ComponentCount(); ++i) {
        TComponent* component = root.Components(i);
        if (component == leftOut) continue;
        bytes.append(kFilerSignature, 4);
        WriteComponent(bytes, *component, &root);
    }
    // Closes the component list; it is written even when no component was added.
    bytes += char(vaNull);
    if (out->write(bytes) != bytes.size())
        throw EStreamError(QStringLiteral("The component stream could not be written: %1").arg(out->errorString()));
}

} // namespace DriverNodes
