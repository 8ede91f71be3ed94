// Shared set-up of the localized-project wizard tests: projects of the
// group with stored translation options, a small language list, and the
// messages the wizard showed.
#pragma once

#include "translationstudio/PolyxLocalizedProjectWizardForm.h"
#include "translationstudio/PolyxOpts.h"

#include "translationkernel/PolyxControls.h"
#include "translationkernel/PolyxGrid.h"
#include "translationkernel/PolyxIntlUtils.h"

#include "loom/Dialogs.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include "StudioTestSupport.h"

class WizardTest : public StudioTest {
protected:
    void SetUp() override
    {
        PolyxOptionsList = &list_;
        savedErrorFunc_ = ShowErrorFunc;
        ShowErrorFunc = nullptr; // errors go to the (recorded) error box
        kx::DialogScript::clear();
    }
    void TearDown() override
    {
        wizard_.reset();
        PolyxOptionsList = nullptr;
        ShowErrorFunc = savedErrorFunc_;
        kx::DialogScript::clear();
        StudioTest::TearDown();
    }
    // An open project `relative` whose options hold languages (LCID, ext)
    // in directories "<root>/<ext>"; the root is the project's directory.
    TPolyxOptions* addProject(const QString& relative, const QList<QPair<std::uint32_t, QString>>& langs)
    {
        const auto p = makeProject(relative);
        open(p);
        projects_.append(p);
        auto fresh = std::make_unique<TPolyxOptions>(p->GetFileName());
        int index = -1;
        EXPECT_TRUE(list_.Add(fresh, index));
        return fillOptions(list_.PolyxOptionsFromIndex(index), p, langs);
    }
    // `o`, the options of project `p`, rooted at its directory, with the
    // languages as addProject gives them.
    static TPolyxOptions* fillOptions(TPolyxOptions* o, const IPtr<TDocumentProject>& p,
                                      const QList<QPair<std::uint32_t, QString>>& langs)
    {
        o->SetBaseDir(ExtractFilePath(p->GetFileName()));
        o->SetProjLang(0x409);
        for (const auto& [lcid, ext] : langs) {
            TLang l;
            l.FName = LCIDToLangName(lcid);
            l.FLCID = lcid;
            l.FExt = ext;
            l.FPath = ext;
            o->AddLang(l);
        }
        return o;
    }
    // A wizard for the mode with its pages, opened (FormShow).
    TfrmLocalizedProjectWizard& start(TResDLLMode mode)
    {
        wizard_ = std::make_unique<TfrmLocalizedProjectWizard>();
        wizard_->CreatorLanguages = [](const QString&) {
            std::vector<TfrmLocalizedProjectWizard::TCreatorLanguage> r;
            for (auto [lcid, ext] : {std::pair{0x407u, "DEU"}, std::pair{0x409u, "ENU"}, std::pair{0x40Cu, "FRA"}})
                r.push_back({QString::fromLatin1(ext) + QChar(4) + LCIDToLangName(lcid), lcid});
            return r;
        };
        wizard_->SetRun(mode, PolyxWizardPagesFor(mode));
        wizard_->FormShow();
        return *wizard_;
    }
    static QTreeWidgetItem* row(QTreeWidget* view, const QString& caption)
    {
        for (int i = 0; i < view->topLevelItemCount(); ++i)
            if (view->topLevelItem(i)->text(0) == caption) return view->topLevelItem(i);
        return nullptr;
    }
    // The texts of the message boxes shown so far; forgets them.
    static QStringList messages()
    {
        QStringList r;
        for (const kx::DialogRecord& d : kx::DialogScript::asked()) r << d.text;
        kx::DialogScript::clearAsked();
        return r;
    }
    void next() { wizard_->NextBtn->click(); }

    TPolyxOptionsList list_;
    QList<IPtr<TDocumentProject>> projects_;
    std::unique_ptr<TfrmLocalizedProjectWizard> wizard_;
    std::function<void(const QString&)> savedErrorFunc_;
};
