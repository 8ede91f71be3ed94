// The host's experts wizards: a wizard UI module (TCustomExpertsWizard)
// holds the answers of a project wizard and runs its pages in the host's
// wizard form (TExpertsWizard over hostdesign/SimpleWizard.h); when the user
// finishes, the module calls the completion procedure it was run with.
//
//     TMyUIModule ui;                  // DataModuleCreate adds and enables its pages
//     ui.ShowPlatformsPage(true);
//     ui.Execute([&] { creators.PlatformTypes = ui.PlatformTypes; ... });
//
// Each page is a TExpertsFrame made when first shown; it shows the
// module's answers and writes them back when it is left.  Tests answer
// the form through the dialog service's script (onForm sets the pages'
// widgets by object name and presses Next and Finish).
#pragma once

#include "hostwizardui/Export.h"

#include "hostdesign/SimpleWizard.h"
#include "loom/Component.h"

#include <QPixmap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TCustomExpertsWizard;

// A page of an experts wizard.
class HOSTWIZARDUI_EXPORT TExpertsFrame : public TWizardFrame {
public:
    TExpertsFrame(IWizard* wizard, QWidget* parent, TCustomExpertsWizard* module, QString title);
    TCustomExpertsWizard* Module() const { return module_; }
    QString GetTitle() override { return title_; }
    // Shows the module's answers and sets the wizard's buttons: Finish on
    // the last page, Next before it, Back after the first.
    // Writes the page's values into the module; refuses to be left when
    // WriteAnswers answers false.
    bool Hide(bool goingBack) override;
    void Show(bool goingBack) override;
    // Shows the module's answers in the page's widgets.
    virtual void ReadAnswers() {}
    virtual bool WriteAnswers() { return true; }

private:
    TCustomExpertsWizard* module_;
    QString title_;
};

// The platforms page: one check box per platform ("cb" + platform name).
class HOSTWIZARDUI_EXPORT TExpertsPlatformsFrame : public TExpertsFrame {
public:
    TExpertsPlatformsFrame(IWizard* wizard, QWidget* parent, TCustomExpertsWizard* module);
    void ReadAnswers() override;
    // At least one platform must stay ticked.
    bool WriteAnswers() override;
};

// The wizard form's object: the module's enabled pages in the order added.
class HOSTWIZARDUI_EXPORT TExpertsWizard : public TWizard {
public:
    explicit TExpertsWizard(TCustomExpertsWizard* module);
    TWizardFrame* GetFirstPage() override;
    TWizardFrame* GetNextPage(TWizardFrame* page) override;
    QString GetTitle() override;
    // Whether an enabled page follows the page, and whether it is the first shown.
    bool HasNextPage(TWizardFrame* page) const;
    bool IsFirstPage(TWizardFrame* page) const;

private:
    int indexOf(TWizardFrame* page) const;
    TWizardFrame* pageAt(int index);
    TCustomExpertsWizard* module_;
    std::vector<std::pair<int, TWizardFrame*>> made_;
};

using TExpertsFrameFactory = std::function<TExpertsFrame*(IWizard* wizard, QWidget* parent)>;

class HOSTWIZARDUI_EXPORT TCustomExpertsWizard : public TComponent {
public:
    explicit TCustomExpertsWizard(TComponent* owner = nullptr);
    ~TCustomExpertsWizard() override;
    // A module of class T with its creation run (DataModuleCreate).
    template <class T>
    static std::unique_ptr<T> Create(TComponent* owner = nullptr)
    {
        auto m = std::make_unique<T>(owner);
        m->DataModuleCreate();
        return m;
    }

    // The wizard's caption and help context.
    QString Caption;
    int HelpContext = 0;
    // The answers every experts wizard gives.
    QString Personality;
    QString FrameworkType;
    QStringList PlatformTypes{QStringLiteral("Win32")};
    // The platforms the platforms page offers.
    QStringList OfferedPlatforms{QStringLiteral("Win32"), QStringLiteral("Win64")};

    // Adds the pages and enables them (the module's creation; derived
    // modules call the inherited one first).
    virtual void DataModuleCreate();
    // Enables the pages the module shows.
    virtual void EnablePages();
    void ShowPlatformsPage(bool show);
    bool PlatformsPageShown() const;

    // Runs the pages; on Finish calls completion and answers true.
    bool Execute(const std::function<void()>& completion);
    // The image the form shows (set by derived modules' image event).
    std::function<bool(QPixmap& image)> OnLoadImage;

    // The pages: added in order, shown while enabled.
    int AddPage(const QString& id, TExpertsFrameFactory factory);
    void EnablePage(const QString& id, bool enabled);
    bool PageEnabled(const QString& id) const;
    QStringList EnabledPages() const;
    int PageCount() const { return int(pages_.size()); }
    bool PageEnabledAt(int index) const { return pages_[index].enabled; }
    TExpertsFrame* MakePage(int index, IWizard* wizard, QWidget* parent) const
    {
        return pages_[index].factory(wizard, parent);
    }

private:
    struct Page {
        QString id;
        TExpertsFrameFactory factory;
        bool enabled = false;
    };
    std::vector<Page> pages_;
    bool created_ = false;
};

// The platforms page's id.
inline const QString sPlatformsPageId = QStringLiteral("Platforms");
