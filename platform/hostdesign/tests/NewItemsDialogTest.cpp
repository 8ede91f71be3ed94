// The New Items dialog: the categories that list items, the items of the
// chosen one, OK only with an item chosen, and the chosen item run when a
// person (here a script) answers OK on the dialog's widgets.
#include "hostdesign/NewItemsDialog.h"

#include "hostdesign/IDERegistry.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

using namespace Qt::StringLiterals;

namespace {
// Checks what the New Items dialog lists and runs. The fixture builds a small gallery, and each
// item's or wizard's Execute appends to this one list, so a test sees exactly what ran and how
// often. Most tests build the dialog themselves, choose a category and then an item, and pass the
// result of TakeItem to DoSelect; the last one goes through kx::runNewItemsDialog with a scripted
// answer. Because the list is shared, it is cleared before each test and before each new round
// within a test.
QStringList gNewItemsRan;

class TNewItemsNamedItem : public TGalleryItem {
public:
    explicit TNewItemsNamedItem(QString Id) : id_(std::move(Id)) {}
    void Execute() override { gNewItemsRan << id_; }

private:
    QString id_;
};

class TNewItemsWizard : public TInterfacedObject, public IOTARepositoryWizard {
public:
    KX_INTERFACES(IOTARepositoryWizard)
    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}
    TNewItemsWizard(QString Id, QString Page) : id_(std::move(Id)), page_(std::move(Page)) {}
    QString GetIDString() override { return id_; }
    // Differs from the id, so that a caption ("Wizard Importer") cannot be mistaken for an entry's
    // id ("wizard:Importer").
    QString GetName() override { return QStringLiteral("Wizard ") + id_; }
    TWizardState GetState() override { return 0; }
    void Execute() override { gNewItemsRan << id_; }
    QString GetAuthor() override { return {}; }
    QString GetComment() override { return QStringLiteral("Runs ") + id_; }
    // Decides the category in which the dialog lists the wizard; a page the gallery lacks appears
    // as a category of its own.
    QString GetPage() override { return page_; }
    QString GetGlyph() override { return {}; }

private:
    QString id_, page_;
};

// A wizard registered once per personality under one id.
class TNewItemsPersonalWizard : public TInterfacedObject, public IOTARepositoryWizard80 {
public:
    KX_INTERFACES(IOTARepositoryWizard80)
    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}
    explicit TNewItemsPersonalWizard(QString Personality, QString Category = QStringLiteral("Files"))
        : personality_(std::move(Personality)), category_(std::move(Category))
    {}
    // The same for every instance, which creates the clash of ids that the personality test needs.
    QString GetIDString() override { return QStringLiteral("Shared.PackageWizard"); }
    QString GetName() override { return QStringLiteral("Package"); }
    TWizardState GetState() override { return 0; }
    // Logs the personality, since the shared id could not tell which instance ran.
    void Execute() override { gNewItemsRan << personality_; }
    QString GetAuthor() override { return {}; }
    QString GetComment() override { return {}; }
    QString GetPage() override { return category_; }
    QString GetGlyph() override { return {}; }
    QString GetDesigner() override { return {}; }
    QString GetGalleryCategory() override { return category_; }
    QString GetPersonality() override { return personality_; }

private:
    QString personality_, category_;
};

class NewItemsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The gallery is emptied first, so the lists expected below contain only what this fixture
        // and the test itself add.
        kx::resetGallery();
        kx::DialogScript::clear();
        gNewItemsRan.clear();
        auto m = GalleryCategoryManager();
        const auto top = m->AddCategory(nullptr, QStringLiteral("Top"), QStringLiteral("Top"));
        const auto apps = m->AddCategory(top, QStringLiteral("Apps"), QStringLiteral("Applications"));
        const auto files = m->AddCategory(top, QStringLiteral("Files"), QStringLiteral("Files"));
        // Stays without items, to show that the dialog leaves such a category out.
        m->AddCategory(top, QStringLiteral("Empty"), QStringLiteral("Nothing here"));
        // A lambda without a result, as ASSERT_TRUE requires; a failure ends this call but not
        // SetUp. The inner factory captures id by value because it runs later, when the argument
        // is gone.
        auto add = [](const QString& id, const IPtr<IOTAGalleryCategory>& cat) {
            ASSERT_TRUE(RegisterNewHandler(
                id, QStringLiteral("T"), [id] { return std::unique_ptr<TGalleryItem>(new TNewItemsNamedItem(id)); },
                {cat}, QString(), QStringLiteral("Caption ") + id, true, QString()));
        };
        add(QStringLiteral("Console"), apps);
        add(QStringLiteral("Page"), files);
        add(QStringLiteral("Sheet"), files);
    }
    void TearDown() override
    {
        kx::DialogScript::clear();
        kx::resetGallery();
    }
};
} // namespace

TEST_F(NewItemsDialogTest, ListsTheCategoriesWithItemsAndTheItemsOfTheChosenOne)
{
    TNewItemsDialog d;
    // Top has no items of its own and is listed for the sake of Apps and Files below it.
    EXPECT_EQ(d.CategoryIds(), (QStringList{QStringLiteral("Top"), QStringLiteral("Apps"), QStringLiteral("Files")}))
        << "a category without items is not listed";
    EXPECT_EQ(d.CategoryId(), QStringLiteral("Apps")) << "the first category with items of its own shows";
    EXPECT_EQ(d.Browser->ItemIds(), QStringList{QStringLiteral("Console")});
    EXPECT_FALSE(d.OKButton->isEnabled()) << "nothing chosen yet";
    ASSERT_TRUE(d.SelectCategory(QStringLiteral("Files")));
    EXPECT_EQ(d.Browser->ItemIds(), (QStringList{QStringLiteral("Page"), QStringLiteral("Sheet")}));
    // A category that is not listed cannot be selected, and the call reports this by returning
    // false.
    EXPECT_FALSE(d.SelectCategory(QStringLiteral("Empty")));
    ASSERT_TRUE(d.Browser->SelectItem(QStringLiteral("Sheet")));
    EXPECT_TRUE(d.OKButton->isEnabled());
    EXPECT_FALSE(d.Browser->InheritOption->isEnabled()) << "a New item makes what it makes";
}

TEST_F(NewItemsDialogTest, GalleryWizardsAreListedInTheirCategoryAndRunOnOk)
{
    // The index is kept because the test itself has to remove the wizard at the end.
    const int inFiles = RegisterPackageWizard(
        IPtr<IOTAWizard>(new TNewItemsWizard(QStringLiteral("Importer"), QStringLiteral("Files"))));
    const int ownPage = RegisterPackageWizard(
        IPtr<IOTAWizard>(new TNewItemsWizard(QStringLiteral("Expert"), QStringLiteral("Kestrix.Test.Experts"))));
    {
        // The inner scope destroys the dialog before the wizards it lists are removed.
        TNewItemsDialog d;
        EXPECT_TRUE(d.CategoryIds().contains(QStringLiteral("Kestrix.Test.Experts")))
            << "a page the gallery does not know";
        ASSERT_TRUE(d.SelectCategory(QStringLiteral("Files")));
        // The gallery's own items come first, then the wizards, whose entries are the wizard id
        // behind a "wizard:" prefix.
        EXPECT_EQ(d.Browser->ItemIds(),
                  (QStringList{QStringLiteral("Page"), QStringLiteral("Sheet"), QStringLiteral("wizard:Importer")}));
        EXPECT_EQ(d.Browser->ItemList->item(2)->text(), QStringLiteral("Wizard Importer"));
        ASSERT_TRUE(d.SelectCategory(QStringLiteral("Kestrix.Test.Experts")));
        ASSERT_TRUE(d.Browser->SelectItem(QStringLiteral("wizard:Expert")));
        EXPECT_TRUE(d.OKButton->isEnabled());
        int option = -1;
        // The caller owns the item from here on, and DoSelect runs it once; the log then holds a
        // single "Expert".
        const std::unique_ptr<TGalleryItem> item = d.TakeItem(option);
        ASSERT_TRUE(item);
        DoSelect(item.get(), option);
        EXPECT_EQ(gNewItemsRan, QStringList{QStringLiteral("Expert")});
    }
    RemovePackageWizard(ownPage);
    RemovePackageWizard(inFiles);
}

// The same wizard for two personalities in one category: an entry and a
// caption of each personality's own, and each entry runs its own wizard.
// In a category of its own the same id keeps its plain entry, and runs the
// wizard of that category.
TEST_F(NewItemsDialogTest, AWizardOfOneIdForTwoPersonalitiesIsListedOncePerPersonality)
{
    // Ornith is registered before Corvane, and the dialog is expected to list the two in that
    // order.
    const int ornith = RegisterPackageWizard(IPtr<IOTAWizard>(new TNewItemsPersonalWizard(u"Ornith.Personality"_s)));
    const int corvane = RegisterPackageWizard(IPtr<IOTAWizard>(new TNewItemsPersonalWizard(u"Corvane.Personality"_s)));
    const int single = RegisterPackageWizard(IPtr<IOTAWizard>(new TNewItemsWizard(u"Importer"_s, u"Files"_s)));
    const int apps =
        RegisterPackageWizard(IPtr<IOTAWizard>(new TNewItemsPersonalWizard(u"Other.Personality"_s, u"Apps"_s)));
    // Runs against the order of registration, so that always picking the first or the last wizard
    // with this id would fail one of the rounds.
    for (const QString& personality : {u"Corvane.Personality"_s, u"Ornith.Personality"_s}) {
        SCOPED_TRACE(qPrintable(personality));
        TNewItemsDialog d;
        ASSERT_TRUE(d.SelectCategory(u"Files"_s));
        // The "@personality" suffix is given only where an id occurs twice in the category;
        // Importer keeps its plain entry.
        EXPECT_EQ(d.Browser->ItemIds(),
                  (QStringList{u"Page"_s, u"Sheet"_s, u"wizard:Shared.PackageWizard@Ornith.Personality"_s,
                               u"wizard:Shared.PackageWizard@Corvane.Personality"_s, u"wizard:Importer"_s}));
        // The caption adds the part of the personality before the dot: "Ornith.Personality" gives
        // "Package (Ornith)".
        EXPECT_EQ(d.Browser->ItemList->item(2)->text(), u"Package (Ornith)"_s);
        EXPECT_EQ(d.Browser->ItemList->item(3)->text(), u"Package (Corvane)"_s);
        EXPECT_EQ(d.Browser->ItemList->item(4)->text(), u"Wizard Importer"_s) << "an id of its own keeps its name";
        gNewItemsRan.clear();
        ASSERT_TRUE(d.Browser->SelectItem(u"wizard:Shared.PackageWizard@"_s + personality));
        int option = -1;
        const std::unique_ptr<TGalleryItem> item = d.TakeItem(option);
        ASSERT_TRUE(item);
        DoSelect(item.get(), option);
        EXPECT_EQ(gNewItemsRan, QStringList{personality});
    }
    TNewItemsDialog d;
    ASSERT_TRUE(d.SelectCategory(u"Apps"_s));
    // Three wizards share this id by now, but just one of them is in Apps, so entry and caption
    // stay plain.
    EXPECT_EQ(d.Browser->ItemIds(), (QStringList{u"Console"_s, u"wizard:Shared.PackageWizard"_s}));
    EXPECT_EQ(d.Browser->ItemList->item(1)->text(), u"Package"_s);
    gNewItemsRan.clear();
    ASSERT_TRUE(d.Browser->SelectItem(u"wizard:Shared.PackageWizard"_s));
    int option = -1;
    const std::unique_ptr<TGalleryItem> item = d.TakeItem(option);
    ASSERT_TRUE(item);
    DoSelect(item.get(), option);
    // Looking the id up across all categories could have found the Ornith or Corvane wizard, so
    // this shows that the category takes part in the choice.
    EXPECT_EQ(gNewItemsRan, QStringList{u"Other.Personality"_s});
    RemovePackageWizard(apps);
    RemovePackageWizard(single);
    RemovePackageWizard(corvane);
    RemovePackageWizard(ornith);
}

TEST_F(NewItemsDialogTest, OkOnTheDialogRunsTheChosenItemAndCancelRunsNothing)
{
    struct Case {
        const char* press;
        bool chooses;
        // Serves two checks: the expected log, and through its being empty or not, the expected
        // result of runNewItemsDialog.
        QStringList ran;
    };
    const Case cases[] = {
        {"OK", true, {QStringLiteral("Page")}},
        {"Cancel", true, {}},
        {"OK", false, {}}, // OK does nothing without an item; the answer's Cancel ends it
    };
    for (const Case& c : cases) {
        gNewItemsRan.clear();
        kx::DialogAnswer answer;
        // The fallback for a press that does not close the dialog, as when OK is pressed while
        // nothing is chosen.
        answer.result = mrCancel;
        // Prepares the dialog before the button is pressed. The lambda refers to c, which is valid
        // because the dialog runs and ends within the same iteration.
        answer.onForm = [&](QWidget* form) {
            auto* d = dynamic_cast<TNewItemsDialog*>(form);
            ASSERT_TRUE(d);
            ASSERT_TRUE(d->SelectCategory(QStringLiteral("Files")));
            // The category is selected in every case, so the third one shows that a category
            // without a chosen item is not enough for OK.
            if (c.chooses) {
                ASSERT_TRUE(d->Browser->SelectItem(QStringLiteral("Page")));
            }
        };
        answer.press = {QString::fromLatin1(c.press)};
        // The answer must be queued before the dialog runs, as no person is there to close it.
        kx::DialogScript::push(answer);
        EXPECT_EQ(kx::runNewItemsDialog(), !c.ran.isEmpty()) << c.press;
        EXPECT_EQ(gNewItemsRan, c.ran) << c.press;
        // Guards the last() call below, which needs a list that is not empty.
        ASSERT_FALSE(kx::DialogScript::asked().isEmpty());
        EXPECT_EQ(kx::DialogScript::asked().last().caption, QStringLiteral("New Items"));
    }
}
