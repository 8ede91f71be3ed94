// The host's resolution of a deployment file's effective values: the
// file's own value for the platform key, else its class's.
#include "hostdesign/DeploymentAPI.h"

namespace {
// Resolves a deployment file's remote directory, operation and required flag. The file's own
// answer wins, and classOf supplies the class to ask when that answer is unset. Empty text and
// doNotSpecified mean unset, so a file cannot use them to override its class.
IPtr<IProjectDeploymentClass> classOf(const IPtr<IProjectDeploymentFile>& file, const IPtr<IProjectDeployment>& d)
{
    return d ? d->GetClass(file->GetDeploymentClass()) : IPtr<IProjectDeploymentClass>();
}
} // namespace

QString GetDeploymentRemoteDir(const IPtr<IProjectDeploymentFile>& File, const QString& K,
                               const IPtr<IProjectDeployment>& Deployment)
{
    if (!File) return {};
    const QString own = File->GetRemoteDir(K);
    if (!own.isEmpty()) return own;
    const auto c = classOf(File, Deployment);
    return c ? c->GetRemoteDir(K) : QString();
}

TDeployOperation GetDeploymentOperation(const IPtr<IProjectDeploymentFile>& File, const QString& K,
                                        const IPtr<IProjectDeployment>& Deployment)
{
    if (!File) return doNotSpecified;
    const TDeployOperation own = File->GetOperation(K);
    if (own != doNotSpecified) return own;
    const auto c = classOf(File, Deployment);
    return c ? c->GetOperation(K) : doNotSpecified;
}

bool GetDeploymentRequired(const IPtr<IProjectDeploymentFile>& File, const QString& K,
                           const IPtr<IProjectDeployment>& Deployment)
{
    Q_UNUSED(K);
    if (!File) return false;
    // A plain bool has no unset state, so the two answers are joined by or: a file answering false
    // does not cancel its class's true.
    if (File->GetRequired()) return true;
    const auto c = classOf(File, Deployment);
    return c && c->GetRequired();
}
