// The project manager's nodes of diagram files (see TessalyContainer.h).
#include "modelbridge/TessalyContainer.h"

#include "modelbridge/Tessaly.h"

#include "hostcore/RegistrationList.h"
#include "hostdesign/FileOpenHandlers.h"
#include "hostdesign/IDEUtils.h"

#include <QFileInfo>

namespace {

// Puts diagram files into the project manager and opens them from there. The registered creator
// asks the modeling engine whether a name is a diagram and which extensions count, then builds a
// TTessalyContainer node for the file. Opening a node goes through the file-open handlers first
// and falls back to the standard file node. One creator is shared through gCreator from
// registration until unregistration; without an engine it claims no files.
IPtr<TTessalyContainerCreator> gCreator;
kx::RegistrationHandle gRegistration;

} // namespace

TTessalyContainer::TTessalyContainer(const QString& FileName, const IPtr<IModelContainer>& Parent,
                                     const IPtr<IInterface>& Project, const QString& Location)
    : TStdFileContainer(FileName, Parent, Project, Location)
{}

bool TTessalyContainer::HandleCommand(const QString& Command)
{
    // Answering true here ends these three commands without any action, so the standard node does
    // not get to see them.
    if (Command == QLatin1String("Rename") || Command == QLatin1String("RemoveItem")
        || Command == QLatin1String("SaveAs"))
        return true;
    return TStdFileContainer::HandleCommand(Command);
}

int TTessalyContainer::GetImageIndex()
{
    // The dot is put back because suffix() leaves it out: "plan.v2.abc" gives "abc" and is looked
    // up as ".abc". A name without a suffix passes an empty string instead of a lone dot.
    const QString suffix = QFileInfo(FileName()).suffix();
    return DefaultImageIndex(suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

bool TTessalyContainer::OpenItem()
{
    if (FileName().isEmpty()) return true;
    if (!kx::openFileWithHandlers(FileName(), true)) return TStdFileContainer::OpenItem();
    return true;
}

bool TTessalyContainerCreator::CanHandle(const QString& FileName)
{
    const IPtr<ITessalyInterop2> interop = TslInterop();
    bool diagram = false;
    if (interop) TslCheck(interop->IsDiagramFile(FileName, diagram), "IsDiagramFile");
    return diagram;
}

void TTessalyContainerCreator::DefaultFor(QStringList& Extensions)
{
    const IPtr<ITessalyInterop2> interop = TslInterop();
    if (!interop) return;
    int count = 0;
    TslCheck(interop->DiagramFileExtensionCount(count), "DiagramFileExtensionCount");
    // Extension indexes run from 0 to count - 1, unlike the engine's option pages, which start at
    // 1.
    for (int i = 0; i < count; ++i) {
        QString extension;
        TslCheck(interop->DiagramFileExtension(i, extension), "DiagramFileExtension");
        Extensions << extension;
    }
}

std::unique_ptr<TCustomFileEntry> TTessalyContainerCreator::CreateFileEntry(const QString& FileName,
                                                                            const IPtr<IInterface>& Project)
{
    Q_UNUSED(Project);
    return std::make_unique<TCustomFileEntry>(FileName, sTessalyContainerId, QStringLiteral("None"));
}

bool TTessalyContainerCreator::HaveAHome(const IPtr<IModelContainer>& Container)
{
    Q_UNUSED(Container);
    return false;
}

IPtr<IModelContainer> TTessalyContainerCreator::ThisIsHome(const IPtr<IModelContainer>& Container)
{
    Q_UNUSED(Container);
    return {};
}

IPtr<IModelContainer> TTessalyContainerCreator::CreateContainer(const QString& FileName, const QString& Path,
                                                                const IPtr<IInterface>& Project,
                                                                const IPtr<IModelContainer>& Parent,
                                                                const QString& Location)
{
    // Only a file named directly gets a node; a request with a Path, or without a file name, gets
    // an empty pointer.
    if (!Path.isEmpty() || FileName.isEmpty()) return {};
    return IPtr<IModelContainer>(new TTessalyContainer(FileName, Parent, Project, Location));
}

void TTessalyContainerCreator::Open(const IPtr<IModelContainer>& Container)
{
    // The cast gives null for an empty pointer or a node of another type, and then nothing
    // happens.
    if (auto* node = dynamic_cast<TTessalyContainer*>(Container.get())) node->OpenItem();
}

IPtr<TTessalyContainerCreator> TessalyContainerCreator() { return gCreator; }

void RegisterTessalyContainerCreator()
{
    if (gCreator) return;
    gCreator = IPtr<TTessalyContainerCreator>(new TTessalyContainerCreator);
    gRegistration = kx::addItemContainerCreator(IPtr<IItemContainerCreator>(gCreator.get()));
}

void UnregisterTessalyContainerCreator()
{
    // The host's registration goes before the pointer held here, and clearing gCreator lets a
    // later registration start anew.
    gRegistration.reset();
    gCreator = nullptr;
}
