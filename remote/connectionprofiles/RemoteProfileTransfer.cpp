// The service's file transfers with progress reports: pulling an SDK's
// files into the local file cache, putting and removing remote files, and
// the file listener answers (overwrite questions, byte counts, cancel).
#include "PullFilesProgressForm.h"
#include "RemoteProfileListener.h"

#include "hostcore/Folders.h"
#include "loom/Dialogs.h"
#include "rtl/SysUtils.h"

#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace RemoteProfileManager {

namespace {

// Runs the three kinds of remote file work: pulling an SDK's files, putting files and removing
// them. Each run takes a client for the profile, stores its callbacks in FCallbackParams,
// connects, walks its items one by one, then resets the parameters and releases the client.
// Progress goes out through UpdateProgress or Report; a refused Report sets the abort flag, which
// the loops and the listener answers test through Aborted(). The listener answers read the same
// FCallbackParams, so they make sense only between SetCallbackParams and ResetCallbackParams.
const QString kReceivedMsg = QStringLiteral("Received %1 of %2 bytes");
const QString kCopiedMsg = QStringLiteral("Copied %1 of %2 bytes");

// The byte message ("... %d of %d bytes") with its two numbers.
QString FormatBytes(const QString& Pattern, std::int64_t Copied, std::int64_t Size)
{
    // Both numbers go in as plain digits without group separators: 4096 and 8192 in kReceivedMsg
    // give "Received 4096 of 8192 bytes".
    return Pattern.arg(QString::number(Copied), QString::number(Size));
}

QString DateTimeText(TDateTime Value) { return QLocale().toString(kx::toQDateTime(Value), QLocale::ShortFormat); }

// The file flags of a put item's option bits: 1, 2 and 5 or-ed.
std::int32_t PutFlags(std::uint8_t Options)
{
    // The third option brings two bits of its own (5 is 4 or-ed with 1), so options 0x05 give 5,
    // the same as 0x04 alone, while 0x06 gives 2 | 5 = 7. Option bits above 0x04 are dropped.
    std::int32_t flags = 0;
    if (Options & 0x01) flags |= 1;
    if (Options & 0x02) flags |= 2;
    if (Options & 0x04) flags |= 5;
    return flags;
}

} // namespace

// ---- progress reports -------------------------------------------------------------------------

bool TRemoteProfileManager::UpdateProgress(int ProgressType, int CurPathItem, int TotalPathItemCount,
                                           const QString& StatusMessage, const QString& Path, const QString& FileName,
                                           int FileCurrentPercent)
{
    // Without a callback the answer is "go on", so an operation started without progress reports
    // is not cancelled by its own reports.
    if (!FCallbackParams.ProgressCallback) return true;
    return FCallbackParams.ProgressCallback(ProgressType, CurPathItem, TotalPathItemCount, StatusMessage, Path,
                                            FileName, FileCurrentPercent);
}

// The cancelling form of UpdateProgress: a false answer from the callback sets the abort flag as
// well as being returned. Use it where the user may stop the work; the error, finish and end
// reports call UpdateProgress directly, so their answers do not set the flag.
bool TRemoteProfileManager::Report(int ProgressType, int CurPathItem, int TotalPathItemCount,
                                   const QString& StatusMessage, const QString& Path, const QString& FileName,
                                   int FileCurrentPercent)
{
    if (UpdateProgress(ProgressType, CurPathItem, TotalPathItemCount, StatusMessage, Path, FileName,
                       FileCurrentPercent))
        return true;
    SetAbort();
    return false;
}

// Also reached when one of the opening reports was refused and no connection was tried. The
// client's own error text is preferred, but only if there is a client, it is not connected and it
// has a text; otherwise FailureText words the message from the profile. The finish report follows
// in either case.
void TRemoteProfileManager::ReportConnectFailure(TRAClient* Client, const OTAProfile& Profile)
{
    if (Client && !Client->IsConnected() && !Client->GetLastError().isEmpty())
        UpdateProgress(optError, -1, -1, Client->GetLastError(), QString(), QString(), -1);
    else UpdateProgress(optError, -1, -1, FailureText(nullptr, Profile), QString(), QString(), -1);
    UpdateProgress(optFinished, -1, -1, QString(), QString(), QString(), -1);
}

// ---- pull -------------------------------------------------------------------------------------------

bool TRemoteProfileManager::GetProfileFiles(const OTAProfile& Profile, TOTAFileOverwriteControl OverwriteControl,
                                            const OTAConnectionCallback& ConnectionCallback,
                                            const TOTAGetProfileFilesProgressCallback& ProgressCallback)
{
    const auto osx = Supports<IOTAPlatformSDKOSX>(FPlatformSDK);
    const auto lnx = Supports<IOTAPlatformSDKLinux>(FPlatformSDK);
    // Leaves before a client is taken or callback parameters are set, so there is nothing to reset
    // or release on this path.
    if (!osx && !lnx) return false;
    // Read through the kind's interface: the common one, as the SDK service
    // hands SDKs out, answers no paths and no remote path.
    const IPtr<IOTAPlatformSDK> kind = osx ? IPtr<IOTAPlatformSDK>(osx) : IPtr<IOTAPlatformSDK>(lnx);

    TRAClient* client = ClientFromProfile(Profile, true);
    TOTAGetProfileFilesProgressCallback progress = ProgressCallback;
    // An empty callback means the progress form, unlike in PutFiles and RemoveRemoteFiles, where
    // an empty callback means no reports.
    if (!progress)
        progress = [this](int t, int c, int n, const QString& s, const QString& p, const QString& f, int pc) {
            return UpdateProgressForm(t, c, n, s, p, f, pc);
        };
    // Has to come before the first Report, which reads the callback from these parameters.
    SetCallbackParams(ConnectionCallback, OverwriteControl, kReceivedMsg, RAClientBase::PROGRESS_LISTENER_CONTINUE,
                      progress);

    const TOTARemoteProfilePathArray items = kind->GetPaths();
    // Only an OSX SDK hands its name and remote path to the client; for a Linux one both stay
    // empty in SetSDKPath, though PullItems still uses its remote path to expand SDKROOT.
    const QString sdkName = osx ? kind->GetName() : QString();
    const QString remotePath = osx ? kind->GetRemotePath() : QString();
    const int n = int(items.size());

    // The chain stops at the first refusal: if the start report is refused, the second is not sent
    // and EnsureConnected is not called.
    const bool started = Report(optStart, 0, n, QStringLiteral("Updating Local File Cache"))
                         && Report(optProgress, 0, n, QStringLiteral("Connecting to remote machine"));
    const bool connected = started && EnsureConnected(client);
    if (connected) {
        // For platforms outside this list a patch file is sent to the remote side before the pull.
        // The KPX directory comes from the host's environment list first, then from the process
        // environment; if both are empty the step is skipped. The result of PutFile is not looked
        // at, so a failed send does not stop the pull, and with no listener it shows no progress.
        static const QStringList noPatch = {QStringLiteral("Win32"), QStringLiteral("Win64"),
                                            QStringLiteral("Linux64")};
        if (!noPatch.contains(Profile->GetPlatformName())) {
            QString kpx = EnvironmentList().Value(QStringLiteral("KPX"));
            if (kpx.isEmpty()) kpx = qEnvironmentVariable("KPX");
            if (!kpx.isEmpty())
                client->PutFile(QStringLiteral("..\\..\\"), kpx + QStringLiteral("/Outrider/munger.patch"), 0x01000000,
                                QString(), nullptr);
        }
        // The client gets the SDK path before PullItems runs, because PullItems asks it for
        // SDKPathEx after the last item.
        client->SetSDKPath(remotePath, sdkName);
        // The finish report is left out after a cancel; the optEnd report below is sent in every
        // case. Items that failed do not change the result of this method: they reach the caller
        // only as optError reports.
        if (PullItems(client, kind) && !Aborted())
            UpdateProgress(optFinished, -1, -1, QString(), QString(), QString(), -1);
    } else {
        ReportConnectFailure(client, Profile);
    }
    // Last of all; a cancel answered here still makes the pull fail, as
    // does a connection that could not be made.
    const bool answer = UpdateProgress(optEnd, -1, -1, QString(), QString(), QString(), -1);
    // The callback, which may be the lambda above that captures this object, is dropped before the
    // client is released.
    ResetCallbackParams();
    ReleaseProfileClient(Profile);
    return connected && answer;
}

// Returns false only for an abort. An item that fails is reported and the loop goes on with the
// next, so true does not mean that every file arrived.
bool TRemoteProfileManager::PullItems(TRAClient* Client, const IPtr<IOTAPlatformSDK>& SDK)
{
    const TOTARemoteProfilePathArray items = SDK->GetPaths();
    const QString remotePath = SDK->GetRemotePath();
    const int n = int(items.size());
    // One listener object is used through two interfaces: as the filter of the file walk and as
    // the receiver of the copy reports.
    const IPtr<TServiceListener> listener = Listener();
    const IPtr<RAClientBase::IFileIteration> filter(listener);
    const IPtr<RAClientBase::IFileListener> fileListener(listener);
    // Counts from 1 because i is also the item number shown in the reports, hence items.at(i - 1):
    // with three items the reports read 1 of 3 to 3 of 3.
    for (int i = 1; i <= n; ++i) {
        if (Aborted()) return false;
        const TOTARemoteProfilePathItem& item = items.at(i - 1);
        if (!Report(optProgress, i, n, QStringLiteral("Updating files from remote machine"))) return false;
        // A path that uses the SDKROOT macro is resolved against the SDK's remote path before it
        // goes to the client.
        const QString path = ::ExpandRootMacro(item.Path, QStringLiteral("SDKROOT=") + remotePath);
        bool ok;
        if (item.PathType == rpptFramework) {
            ok = Client->GetFrameworkFiles(path, item.Mask, item.IncludeSubDir, filter, fileListener);
        } else {
            QString dir = path;
            bool subDirs = item.IncludeSubDir;
            // The compiler version directory is not known here, so the path is cut before the
            // macro and the search goes through all subdirectories instead, whatever the item
            // asked for. For example "/usr/lib/gcc/%GCCVERSION%/include" becomes "/usr/lib/gcc/"
            // with subDirs true; the part behind the macro is dropped.
            const int gcc = dir.indexOf(QStringLiteral("%GCCVERSION%"));
            if (gcc >= 0) {
                dir = dir.left(gcc);
                subDirs = true;
            }
            ok = Client->GetFiles(item.DestinationDir, dir, subDirs, item.Mask, filter, fileListener);
        }
        if (!ok) {
            const int errNo = Client->GetLastErrNo();
            // A missing remote file or directory is passed over without a message if the item
            // names a destination directory. Other errors, and a missing path for an item without
            // a destination, are reported.
            const bool quiet = !item.DestinationDir.isEmpty()
                               && (errNo == RAClientBase::RAErrFileNotFound || errNo == RAClientBase::RAErrDirNotFound);
            if (!quiet) UpdateProgress(optError, i, n, Client->GetLastError(), QString(), QString(), -1);
        }
        // The transfer itself may have set the abort flag through the listener answers, so it is
        // tested before success is announced.
        if (Aborted()) return false;
        if (ok && !Report(optProgress, i, n, QStringLiteral("Updated files from remote path '%1'").arg(path)))
            return false;
    }
    // The client's additional SDK path is pulled last, with subdirectories and an empty mask. A
    // failure caused by a cancel is not reported as an error.
    if (!Client->SDKPathEx().isEmpty()) {
        if (!Client->GetFiles(Client->SDKPathEx(), true, QString(), filter, fileListener) && !Aborted())
            UpdateProgress(optError, n, n, Client->GetLastError(), QString(), QString(), -1);
    }
    return !Aborted();
}

bool TRemoteProfileManager::GetProfileFilesWithProgress(const OTAProfile& Profile)
{
    // The empty callback makes GetProfileFiles use the progress form, and focAsk makes Overwrite
    // ask about files that already exist.
    return GetProfileFiles(Profile, focAsk, nullptr, {});
}

// ---- put and remove ---------------------------------------------------------------------------------

bool TRemoteProfileManager::PutFiles(const OTAProfile& Profile, const TOTAPutFileArray& Files,
                                     TOTAFileOverwriteControl OverwriteControl,
                                     const OTAConnectionCallback& ConnectionCallback,
                                     const TOTAGetProfileFilesProgressCallback& ProgressCallback)
{
    // Becomes false if the connection fails or any file fails. A failed file does not end the
    // loop; the later ones are still tried. With an empty list the connection is still made and
    // the finish report sent.
    bool result = true;
    TRAClient* client = ClientFromProfile(Profile);
    SetCallbackParams(ConnectionCallback, OverwriteControl, kCopiedMsg, RAClientBase::PROGRESS_LISTENER_CONTINUE,
                      ProgressCallback);
    const int n = int(Files.size());
    const bool connected = Report(optStart, 0, n, QStringLiteral("Updating Remote Files"))
                           && Report(optProgress, 0, n, QStringLiteral("Connecting to remote machine"))
                           && EnsureConnected(client);
    // A refused opening report ends here too, so a cancel before connecting also returns false.
    if (!connected) {
        ReportConnectFailure(client, Profile);
        result = false;
    } else {
        const IPtr<RAClientBase::IFileListener> listener(Listener());
        for (int i = 1; i <= n && !Aborted(); ++i) {
            const TOTAPutFileItem& item = Files.at(i - 1);
            if (!Report(optProgress, i, n, QStringLiteral("Updating files on remote machine"))) break;
            const bool ok =
                client->PutFile(item.RemoteDir, item.LocalPath, PutFlags(item.Options), item.RemoteName, listener);
            if (!ok) {
                UpdateProgress(optError, i, n, client->GetLastError(), QString(), QString(), -1);
                result = false;
            }
            // Tested before the "Copying" line, so that no further progress is sent once the
            // listener has set the abort flag.
            if (Aborted()) break;
            if (ok && !Report(optProgress, i, n, QStringLiteral("Copying '%1' to remote machine").arg(item.LocalPath)))
                break;
        }
        if (!Aborted()) UpdateProgress(optFinished, -1, -1, QString(), QString(), QString(), -1);
    }
    ResetCallbackParams();
    ReleaseProfileClient(Profile);
    return result;
}

bool TRemoteProfileManager::PutFilesWithProgress(const OTAProfile& Profile, const TOTAPutFileArray& Files)
{
    // PutFiles has no form of its own to fall back on, so the form is passed in here. Existing
    // files are replaced without a question.
    return PutFiles(Profile, Files, focOverwriteAlways, nullptr,
                    [this](int t, int c, int n, const QString& s, const QString& p, const QString& f, int pc) {
                        return UpdateProgressForm(t, c, n, s, p, f, pc);
                    });
}

bool TRemoteProfileManager::RemoveRemoteFiles(const OTAProfile& Profile, const QStringList& Files,
                                              const OTAConnectionCallback& ConnectionCallback,
                                              const TOTAGetProfileFilesProgressCallback& ProgressCallback)
{
    bool result = true;
    TRAClient* client = ClientFromProfile(Profile);
    // The byte message is empty because a removal copies nothing; the overwrite control is given
    // only to fill the parameter.
    SetCallbackParams(ConnectionCallback, focOverwriteAlways, QString(), RAClientBase::PROGRESS_LISTENER_CONTINUE,
                      ProgressCallback);
    const int n = int(Files.size());
    const bool connected = Report(optStart, 0, n, QStringLiteral("Removing Remote Files"))
                           && Report(optProgress, 0, n, QStringLiteral("Connecting to remote machine"))
                           && EnsureConnected(client);
    if (!connected) {
        ReportConnectFailure(client, Profile);
        result = false;
    } else {
        const IPtr<RAClientBase::IFileListener> listener(Listener());
        for (int i = 1; i <= n && !Aborted(); ++i) {
            const QString& file = Files.at(i - 1);
            if (!Report(optProgress, i, n, QStringLiteral("Removing files on remote machine"))) break;
            const bool ok = client->RemoveRemoteFile(file, listener);
            if (!ok) {
                UpdateProgress(optError, i, n, client->GetLastError(), QString(), QString(), -1);
                result = false;
            } else {
                // Sent for each removed file at once, before the abort test: the file is gone even
                // if the user cancelled meanwhile, and the subscribers still learn of it.
                Events().RemoteFileRemoved.Send(Profile, file);
            }
            if (Aborted()) break;
            if (ok && !Report(optProgress, i, n, QStringLiteral("Removed file '%1'").arg(file))) break;
        }
        if (!Aborted()) UpdateProgress(optFinished, -1, -1, QString(), QString(), QString(), -1);
    }
    ResetCallbackParams();
    ReleaseProfileClient(Profile);
    return result;
}

bool TRemoteProfileManager::RemoveRemoteFilesWithProgress(const OTAProfile& Profile, const QStringList& Files)
{
    // As with PutFiles, the progress form has to be passed in, since an empty callback would give
    // no reports.
    return RemoveRemoteFiles(Profile, Files, nullptr,
                             [this](int t, int c, int n, const QString& s, const QString& p, const QString& f, int pc) {
                                 return UpdateProgressForm(t, c, n, s, p, f, pc);
                             });
}

// ---- file listener answers -----------------------------------------------------------------------

std::uint8_t TRemoteProfileManager::Accept(const QString&, const QString&, bool, std::int32_t&)
{
    // Looks at none of its arguments: the answer changes only with the abort flag.
    return Aborted() ? 3 : 1;
}

bool TRemoteProfileManager::Overwrite(const QString& Name, TDateTime OldDate, std::int64_t OldSize, TDateTime NewDate,
                                      std::int64_t NewSize)
{
    if (Aborted()) return false;
    // Settles the question without a dialog unless the control is focAsk. Any value other than
    // focNeverOverwrite and focAsk allows the overwrite.
    switch (FCallbackParams.OverwriteControl) {
    case focNeverOverwrite: return false;
    case focAsk: break;
    default: return true;
    }
    // A new size of -1 means it is not known, and then neither size is shown. All values go in
    // with one arg call, so a file name that itself contains "%2" is left as it is.
    const QString text =
        NewSize == -1
            ? QStringLiteral("File '%1' already exists.\r\nReplace file modified on %2\r\nwith file modified on %3?")
                  .arg(Name, DateTimeText(OldDate), DateTimeText(NewDate))
            : QStringLiteral("File '%1' already exists.\r\nReplace %2 byte(s) file modified on %3\r\nwith %4 "
                             "byte(s) file modified on %5?")
                  .arg(Name, QString::number(OldSize), DateTimeText(OldDate), QString::number(NewSize),
                       DateTimeText(NewDate));
    switch (MessageDlg(text, mtConfirmation, mbYes | mbNo | mbCancel | mbNoToAll | mbYesToAll)) {
    case mrYes: return true;
    // The two "to all" answers change the stored control, so the next calls return from the switch
    // above without asking. This lasts for the running operation, as each one passes its own
    // control to SetCallbackParams.
    case mrYesToAll: FCallbackParams.OverwriteControl = focOverwriteAlways; return true;
    case mrNoToAll: FCallbackParams.OverwriteControl = focNeverOverwrite; return false;
    // Cancel refuses this file and sets the abort flag, which ends the whole operation; No, or any
    // other answer, refuses only this file.
    case mrCancel: SetAbort(); return false;
    default: return false;
    }
}

namespace {
QString JoinPath(const QString& Parent, const QString& Dir)
{
    // Empty parts are returned early so that no stray separator appears. "/usr" and "lib" give
    // "/usr/lib"; a parent ending in either kind of slash, such as "/usr/", gets no second one.
    if (Parent.isEmpty()) return Dir;
    if (Dir.isEmpty()) return Parent;
    const bool sep = Parent.endsWith(QLatin1Char('/')) || Parent.endsWith(QLatin1Char('\\'));
    return sep ? Parent + Dir : Parent + QLatin1Char('/') + Dir;
}
} // namespace

void TRemoteProfileManager::PreCopy(const QString& Parent, const QString& Dir, const QString& Name, std::int64_t)
{
    if (Aborted()) return;
    // The item numbers and the percentage are -1 because the listener does not know which item of
    // the loop the file belongs to and nothing has been copied yet.
    Report(optProgress, -1, -1, QStringLiteral("Copying file"), JoinPath(Parent, Dir), Name, -1);
}

std::uint8_t TRemoteProfileManager::BytesCopied(const QString& Parent, const QString& Dir, const QString& Name,
                                                std::int64_t Copied, std::int64_t Total, QIODevice*)
{
    if (!Aborted()) {
        // Fewer than 4096 bytes copied, or a total that is not positive, counts as 100, which also
        // keeps the division from a zero total. Otherwise the share is rounded: 8192 of 24576
        // bytes is 33.3 and gives 33. Working in double avoids an integer overflow for very large
        // files.
        const int percent =
            (Copied < 4096 || Total <= 0) ? 100 : int(std::lround(double(Copied) * 100.0 / double(Total)));
        Report(optProgress, -1, -1, FormatBytes(FCallbackParams.FileProgressMsg, Copied, Total), JoinPath(Parent, Dir),
               Name, percent);
    }
    // Read after the Report above, so whatever a refusal leaves in the control is what the caller
    // gets for this same block.
    return std::uint8_t(FCallbackParams.ListenerControl);
}

bool TRemoteProfileManager::ContinueOnError(const QString&, const QString& ErrorMessage)
{
    // The walk goes on past a file that failed (a name the agent sent that
    // would lead outside the local folder, one that could not be written):
    // the failure becomes a log line of its own.
    const bool go = FCallbackParams.ListenerControl == RAClientBase::PROGRESS_LISTENER_CONTINUE;
    // The answer was fixed before this report, and UpdateProgress does not set the abort flag, so
    // refusing the log line does not stop the walk.
    if (go && !ErrorMessage.isEmpty()) UpdateProgress(optError, -1, -1, ErrorMessage, QString(), QString(), -1);
    return go;
}

// Nothing to do: RemoveRemoteFiles sends the event and the progress line for each file itself.
void TRemoteProfileManager::Deleted(const QString&, const QString&) {}

bool TRemoteProfileManager::UpdateProgressForm(int ProgressType, int CurPathItem, int TotalPathItemCount,
                                               const QString& StatusMessage, const QString& Path,
                                               const QString& FileName, int FileCurrentPercent)
{
    // The form's answer goes back through UpdateProgress, so where Report asked, false from the
    // form cancels the operation.
    return PullFilesProgressForm::UpdateProgress(ProgressType, CurPathItem, TotalPathItemCount, StatusMessage, Path,
                                                 FileName, FileCurrentPercent, FAutoCloseProgressDialog);
}

} // namespace RemoteProfileManager
