// The host's platform folder nodes and the project manager's hidden root.
#include "hostdesign/PlatformContainers.h"

// Keeps the values a platform node is made with and finds a container to serve as parent.
// PlatformParentContainer returns the given parent if it is a model container, otherwise the
// hidden root shared by all such callers.
TPlatformNode::TPlatformNode(const QString& kind, const IPtr<IModelContainer>& parent, const IPtr<IInterface>& project,
                             const QString& platform, const QString& location, int number)
    : kind_(kind), parent_(parent), project_(project), platform_(platform), location_(location), number_(number)
{}

TPlatformNode::~TPlatformNode() = default;

namespace {
class THiddenRoot : public TInterfacedObject, public IModelContainer {
public:
    KX_INTERFACES(IModelContainer)
    QString GetDisplayName() override { return QStringLiteral("Projects"); }
};
} // namespace

IPtr<IModelContainer> ProjectManagerHiddenRoot()
{
    // The pointer is never deleted, so the root outlasts static destructors that may still use it.
    static IPtr<IModelContainer>* root = new IPtr<IModelContainer>(new THiddenRoot); // lives until exit
    return *root;
}

IPtr<IModelContainer> PlatformParentContainer(const IPtr<IInterface>& parent)
{
    if (auto c = Supports<IModelContainer>(parent)) return c;
    return ProjectManagerHiddenRoot();
}
