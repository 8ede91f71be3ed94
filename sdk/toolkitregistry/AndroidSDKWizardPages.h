// The two pages of the Android SDK wizard and the worker threads of page 2:
// one search thread per tool or folder that is not valid yet, and the
// thread that lists the SDK's targets through the local agent.
#pragma once

#include "toolkitregistry/AndroidSDKWizard.h"
#include "toolkitregistry/SearchManager.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace AndroidSDKWizard {

// The Linux form of the wizard's fixed tool names.
struct TAndroidToolNames {
    static QString ZipAlign() { return QStringLiteral("tools/zipalign"); }
    static QString Android() { return QStringLiteral("tools/android"); }
    static QString Adb() { return QStringLiteral("platform-tools/adb"); }
    static QString Aapt() { return QStringLiteral("platform-tools/aapt"); }
    static QString KeyTool() { return QStringLiteral("bin/keytool"); }
    static QString JarSigner() { return QStringLiteral("bin/jarsigner"); }
    static QString GdbServer() { return QStringLiteral("prebuilt/android-arm/gdbserver/gdbserver"); }
    static QString NDKApi() { return QStringLiteral("platforms/android-19"); }
};

// The page's tests: a file that exists (and whose name passes the name
// check), and a non-empty ";"-list of existing folders.
TOOLKITREGISTRY_EXPORT bool WizardFileTest(const QString& Text);
TOOLKITREGISTRY_EXPORT bool WizardFolderListTest(const QString& Text);

// ---- page 1 -----------------------------------------------------------------------------

class TOOLKITREGISTRY_EXPORT TAndroidSDKWizardPage1 : public TWizardFrame {
public:
    TAndroidSDKWizardPage1(IWizard* AWizard, QWidget* Parent, const QPixmap& aPicture);
    void Show(bool GoingBack) override;
    bool Hide(bool GoingBack) override;
    QString GetTitle() override;
    QString GetDescription() override;
    QString GetHelpLinkText() override { return {}; }
    // Runs the three checks (always all three) and sets Next.
    void UpdateButtons();
    bool SDKRootValid() const;
    bool NDKRootValid() const;
    bool JavaRootValid() const;

    QLineEdit* EdSKDBasePath = nullptr;
    QLineEdit* EdNDKBasePath = nullptr;
    QLineEdit* EdJavaPath = nullptr;
    QPushButton* btnSelectSDKPath = nullptr;
    QPushButton* btnSelectNDKPath = nullptr;
    QPushButton* btnSelectJavaPath = nullptr;
    QLabel* ImageWarn1 = nullptr;
    QLabel* ImageWarn2 = nullptr;
    QLabel* ImageWarn3 = nullptr;
    QLabel* Image1 = nullptr;

private:
    IPtr<IAndroidPlatformSDKWizardInfo> info() const;
    void selectFolder(QLineEdit* Edit, const QString& Caption);
    bool FUpdatingInfo = false;
};

// ---- page 2 threads -----------------------------------------------------------------

// One search run on a worker thread; its result reaches its edit on the
// main thread when it has ended.
class TOOLKITREGISTRY_EXPORT TSearchThread : public QThread {
public:
    explicit TSearchThread(QLineEdit* Edit);
    ~TSearchThread() override;

    void AddFileToFound(const QString& FileName, SearchManager::TProcessingAfterSearchFilesEvent Step = {});
    // Asks the search to stop (without waiting).
    void Stop() { FStop.store(true); }
    bool Stopping() const { return FStop.load(); }

    QLineEdit* Edit() const { return FEdit; }
    // What the run found ("" when nothing); read after it ended.
    QString FoundFilePath() const { return FFoundFilePath; }
    // Set on the main thread once the result was handed to the edit.
    bool Delivered = false;
    // The GNU STL version the library search picked (read after the end).
    QString GnuSTLVersion;

protected:
    void run() override;

private:
    QPointer<QLineEdit> FEdit;
    SearchManager::TSearchManager FSearch;
    QString FFoundFilePath;
    std::atomic<bool> FStop{false};
};

// Lists the Android targets of an android tool through the local agent.
class TOOLKITREGISTRY_EXPORT TGetAndroidTargetsThread : public QThread {
public:
    explicit TGetAndroidTargetsThread(const QString& SDKPath) : FSDKPath(SDKPath) {}
    QStringList APILevelList() const { return FAPILevelList; }
    QString SDKPath() const { return FSDKPath; }

protected:
    void run() override;

private:
    QStringList FAPILevelList;
    QString FSDKPath;
};

// Target listings still alive (their handler has not run yet).
TOOLKITREGISTRY_EXPORT int LiveListingCount();

// ---- page 2 -----------------------------------------------------------------------------

class TOOLKITREGISTRY_EXPORT TAndroidSDKWizardPage2 : public TWizardFrame {
public:
    TAndroidSDKWizardPage2(IWizard* AWizard, QWidget* Parent, const QPixmap& aPicture);
    ~TAndroidSDKWizardPage2() override;
    void Show(bool GoingBack) override;
    bool Hide(bool GoingBack) override;
    QString GetTitle() override;
    QString GetDescription() override;
    QString GetHelpLinkText() override { return {}; }

    void StopSearchThreads();
    void UpdateButtons();
    void ValidateEdits(QLineEdit* Edit);
    // The page's own check: every tool and folder valid and a target listed.
    bool CheckAll() const;
    void OpenFileLocation(QObject* Sender);
    void SelectNDKApiClick();
    void SelectLibraryPathClick(QLineEdit* Edit);
    // The wizard closed: a target listing that ends later is dropped.
    void WizardClosed() { FClosed = true; }

    // Search threads of the current showing, and whether any still runs.
    int SearchThreadCount() const { return int(FThreadList.size()); }
    bool SearchesRunning() const;
    bool ListingRunning() const { return !FGetAndroidTargetsThread.isNull(); }
    QString GnuSTLVersion() const { return FGnuSTLVersion; }
    QLabel* WarningOf(QLineEdit* Edit) const { return FEditWarning.value(Edit); }

    QScrollArea* ContainerProperties = nullptr;
    QLineEdit* edZipAlignLocation = nullptr;
    QLineEdit* edAndroidLocation = nullptr;
    QLineEdit* edAdbLocation = nullptr;
    QLineEdit* edAaptLocation = nullptr;
    QLineEdit* edJavaKeyToolLocation = nullptr;
    QLineEdit* edJarSignerLocation = nullptr;
    QLineEdit* edExtLinkerLocation = nullptr;
    QLineEdit* edArmLinuxAndroidStripLocation = nullptr;
    QLineEdit* edGdbServerLocation = nullptr;
    QLineEdit* edNDKApiPath = nullptr;
    QLineEdit* edOrnithNDKLibraryPath = nullptr;
    QLineEdit* edCorvaneNDKLibraryPath = nullptr;
    QPushButton* btnSelectZipAlign = nullptr;
    QPushButton* btnSelectAndroid = nullptr;
    QPushButton* btnSelectAdb = nullptr;
    QPushButton* btnSelectAapt = nullptr;
    QPushButton* btnSelectJavaKeyTool = nullptr;
    QPushButton* btnSelectJarSigner = nullptr;
    QPushButton* btnSelectExtLinker = nullptr;
    QPushButton* btnSelectAndroidLinuxStrip = nullptr;
    QPushButton* btnSelectGdbServer = nullptr;
    QPushButton* btnSelectNDKApi = nullptr;
    QPushButton* btnSelectLibraryPath = nullptr;
    QPushButton* btnCorvaneNDKLibraryPath = nullptr;
    QComboBox* cbSDKApiLevel = nullptr;
    QLabel* SDKApiLevelImageWarning = nullptr;
    QLabel* ImageWarning = nullptr;

private:
    IPtr<IAndroidPlatformSDKWizardInfo> info() const;
    QLineEdit* addEdit(const QString& Label, const QString& Hint, QPushButton*& Button, int Tag,
                       const QString& ButtonHint);
    bool editValid(QLineEdit* Edit) const;
    TSearchThread* addSearch(QLineEdit* Edit, bool AndroidTool);
    void threadEnded(TSearchThread* Thread, bool AndroidTool);
    void ThreadTerminateEvent();
    void RunGetAndroidTargets();
    void PopulateAPILevels(const QStringList& Levels);
    void CommitProperties();
    void clearThreads();

    QString FSDKBasePath;
    QString FNDKBasePath;
    QString FJavaBasePath;
    QString FGnuSTLVersion;
    bool FCursorSet = false;
    bool FClosed = false;
    std::vector<std::unique_ptr<TSearchThread>> FThreadList;
    QHash<QLineEdit*, QLabel*> FEditWarning;
    QList<QLineEdit*> FEdits;
    QPointer<TGetAndroidTargetsThread> FGetAndroidTargetsThread;
};

} // namespace AndroidSDKWizard
