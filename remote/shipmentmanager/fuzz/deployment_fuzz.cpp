// libFuzzer harness of the deployment readers: the first byte chooses what
// the rest is taken as.
//
//   0  a project file (MSBuild XML) whose "Deployment" extension node the
//      storage manager reads into a fresh list; a list that reads is
//      written, read back and written again, and from the first write on
//      the bytes must stay the same
//   1  a defaults template: the template filter fills it in and the result
//      is read as a "Deployment" node
//
// Errors by which the readers refuse bad input (the class library's and the
// XML functions' exceptions) are expected; anything else is a finding.
#include "shipmentmanager/DeploymentModel.h"
#include "shipmentmanager/DeploymentStorage.h"

#include "hostdesign/ExpertFilter.h"
#include "hostdesign/MSBuild.h"
#include "rtl/Exceptions.h"
#include "rtl/Xml.h"

#include <cstdint>
#include <cstdlib>

namespace {

QByteArray writeNode(TDeploymentStorageManager& storage, const IPtr<IProjectDeployment>& d)
{
    QDomDocument doc;
    QDomElement node = doc.createElement(QStringLiteral("Deployment"));
    doc.appendChild(node);
    storage.Write(d, node);
    return MSBuildNodeText(node, 1).toUtf8();
}

// Reads a written node into a fresh list and writes that.
QByteArray rewrite(TDeploymentStorageManager& storage, const QByteArray& written)
{
    IPtr<TDeploymentModuleHandler> list(new TDeploymentModuleHandler);
    QDomDocument doc;
    if (!kx::xmlParse(written, &doc, nullptr, false)) std::abort();
    try {
        storage.Read(IPtr<IProjectDeployment>(list.get()), doc.documentElement());
    } catch (const Exception&) {
        std::abort();
    }
    return writeNode(storage, IPtr<IProjectDeployment>(list.get()));
}

QDomElement deploymentNode(const QDomDocument& doc)
{
    const QDomElement root = doc.documentElement();
    if (root.tagName() == QLatin1String("Deployment")) return root;
    return root.firstChildElement(QStringLiteral("ProjectExtensions"))
        .firstChildElement(QStringLiteral("KestrixProject"))
        .firstChildElement(QStringLiteral("Deployment"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const std::uint8_t mode = data[0] % 2;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    IPtr<TDeploymentStorageManager> storage(new TDeploymentStorageManager);
    IPtr<TDeploymentModuleHandler> first(new TDeploymentModuleHandler);
    try {
        QDomDocument doc;
        if (mode == 0) {
            if (!kx::xmlParse(bytes, &doc, nullptr, false)) return 0;
        } else {
            const IPtr<IExpertFilter> filter = CoExpertFilter::Create();
            filter->SetVariable(QStringLiteral("PROJECTNAME"), QStringLiteral("Project1"));
            filter->SetVariable(QStringLiteral("APPTYPE"), QStringLiteral("Application"));
            if (!kx::xmlParse(filter->FilterText(QString::fromUtf8(bytes)).toUtf8(), &doc, nullptr, false)) return 0;
        }
        storage->Read(IPtr<IProjectDeployment>(first.get()), deploymentNode(doc));
    } catch (const Exception&) {
        return 0;
    }
    // What was read writes, and from the first write on, reading and
    // writing again gives the same bytes (the first write may still differ
    // from the input: white space, keys made from the sorted platforms).
    const QByteArray once = writeNode(*storage, IPtr<IProjectDeployment>(first.get()));
    const QByteArray twice = rewrite(*storage, once);
    if (rewrite(*storage, twice) != twice) std::abort();
    return 0;
}
