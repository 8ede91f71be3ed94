#include "hostdbdesign/DataSetSprigs.h"

#include "loom/Classes.h"
#include "loom/Component.h"

#include <vector>

const TDesignRecordClassInfo TTransientSprig::Class{QStringLiteral("TTransientSprig"), &TSprig::Class,
                                                    [](TPersistent* item) { return new TTransientSprig(item); }};
const TDesignRecordClassInfo TDataSetSprig::Class{QStringLiteral("TDataSetSprig"), &TComponentSprig::Class,
                                                  [](TPersistent* item) { return new TDataSetSprig(item); }};

IDBSprig::~IDBSprig() = default;

QString CaptionFor(const QString& first, const QString& second)
{
    if (first.isEmpty()) return second;
    if (second.isEmpty()) return first;
    return first + QStringLiteral(" (") + second + u')';
}

QString TDataSetSprig::UniqueName() const { return Component() ? Component()->Name() : QString(); }

TSprig* SprigOfPropertyValue(TRootSprig& root, TPersistent* item, const char* propertyName)
{
    TPersistentClass cls = item ? ClassOf(*item) : nullptr;
    const TPropInfo* info = cls ? cls->FindProperty(propertyName) : nullptr;
    if (!info || info->Kind != pkComponent || !info->Get) return nullptr;
    auto* target = dynamic_cast<TComponent*>(info->Get(*item).value<QObject*>());
    return target ? root.Find(target) : nullptr;
}

namespace {

void collect(TSprig& node, std::vector<TSprig*>& out)
{
    for (int i = 0; i < node.Count(); ++i) {
        out.push_back(node.Items(i));
        collect(*node.Items(i), out);
    }
}

} // namespace

int PlaceSprigs(TRootSprig& root)
{
    std::vector<TSprig*> nodes;
    collect(root, nodes);
    int moved = 0;
    for (TSprig* node : nodes) {
        auto* db = dynamic_cast<IDBSprig*>(node);
        if (!db) continue;
        TSprig* parent = db->ChooseParent(root);
        if (!parent || parent == node->Parent() || node->Contains(parent) || !node->Parent()) continue;
        parent->Add(node->Parent()->Extract(node));
        ++moved;
    }
    return moved;
}
