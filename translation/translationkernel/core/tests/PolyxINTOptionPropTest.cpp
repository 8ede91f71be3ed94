// The option store: exact key layout and defaults read back from the store,
// the sets of the IDE only inside it, the default repository and changes.
#include "translationkernel/PolyxINTOptionProp.h"
#include "translationkernel/PolyxStrs.h"

#include "hostcore/Settings.h"

#include "KernelTestSupport.h"

using kx::SettingsStore;
using kx::SettingsValue;

namespace {

// Checks the options from two sides: through a TPolyxINTOptionProps object and straight in the
// settings store behind it. Options are loaded when such an object is built and saved when it is
// destroyed, so the tests use inner blocks to force a save and then query the store or build a
// second object. The constructor argument is a tag mask: with 1 the options of the IDE take part,
// with 2 they are neither read nor written. The fixture resets the shared store before each test
// and keeps the base path under which the lookups are made.
class PolyxINTOptionPropTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SettingsStore::instance().reset();
        base_ = PolyxBaseRegKey().mid(1); // the store's path has no leading "\"
    }
    // Reads past the option object and gives an empty optional when the name is absent. An empty
    // subKey means the base key itself; otherwise both parts are joined by one backslash, so "Pas"
    // is looked up at base_ followed by "\Pas".
    std::optional<SettingsValue> stored(const QString& subKey, const QString& name) const
    {
        return SettingsStore::instance().value(subKey.isEmpty() ? base_ : base_ + QLatin1Char('\\') + subKey, name);
    }
    QString base_;
};

} // namespace

TEST_F(PolyxINTOptionPropTest, SavesEveryValueUnderItsKeyWithItsDefault)
{
    {
        // Mask 1 is needed here, because the table below also lists options that are saved inside
        // the IDE only, such as "Automatically Compile Projects".
        TPolyxINTOptionProps props(1);
    } // destroying saves
    // The lookups come after this reset, so the saved values have to survive it.
    SettingsStore::instance().reset();
    struct Row {
        const char* key;
        const char* name;
        SettingsValue value;
    };
    const auto i = [](int v) { return SettingsValue::integerValue(v); };
    // Both the spelling of the names and the stored type count: flags are integers 0 and 1, not
    // strings, and the file names are strings. A new option with a default needs a row here, or
    // the count per key at the end no longer matches.
    const Row rows[] = {
        {"", "Automatically Compile Projects", i(0)},
        {"", "Show Translation Manager After RDW", i(1)},
        {"", "EditorFilename", SettingsValue::string(QStringLiteral("notepad.exe"))},
        {"", "Automatically Query Repository", i(1)},
        {"", "Automatically Quote Strings", i(1)},
        {"", "Automatically Save Files", i(0)},
        {"", "UseNewlyTranslated", i(0)},
        {"", "HideEmptyItems", i(0)},
        {"Form\\Form Design", "Display Grid", i(1)},
        {"Form\\Form Design", "Snap to Grid", i(1)},
        {"Form\\Form Design", "Grid Size X", i(8)},
        {"Form\\Form Design", "Grid Size Y", i(8)},
        {"AddToRepository", "Translated", i(1)},
        {"AddToRepository", "Untranslated", i(1)},
        {"AddToRepository", "NewlyTranslated", i(1)},
        {"AddToRepository", "Hold", i(0)},
        {"AddToRepository", "DoNotTranslate", i(0)},
        {"AddToRepository", "Unused", i(0)},
        {"AddToRepository", "DuplicateAction", i(4)},
        {"AddToRepository", "IncludeContext", i(0)},
        {"AddToRepository", "Value", i(2)},
        {"AddToRepository", "Comment", i(0)},
        {"AddToRepository", "CommentAction", i(1)},
        {"ChangeStatus", "Untranslated", i(1)},
        {"ChangeStatus", "Translated", i(1)},
        {"ChangeStatus", "AutoTranslated", i(1)},
        {"ChangeStatus", "NewlyTranslated", i(1)},
        {"ChangeStatus", "Hold", i(1)},
        {"ChangeStatus", "DoNotTranslate", i(0)},
        {"ChangeStatus", "NewStatus", i(0)},
        {"ChangeStatus", "RevertToOriginal", i(0)},
        {"ChangeStatus", "UseRepository", i(0)},
        {"ChangeStatus", "UseContext", i(0)},
        {"ChangeStatus", "Comment", i(0)},
        {"ChangeStatus", "CommentAction", i(1)},
        {"GetFromRepository", "Untranslated", i(1)},
        {"GetFromRepository", "Translated", i(0)},
        {"GetFromRepository", "AutoTranslated", i(0)},
        {"GetFromRepository", "NewlyTranslated", i(0)},
        {"GetFromRepository", "Hold", i(0)},
        {"GetFromRepository", "DoNotTranslate", i(0)},
        {"GetFromRepository", "NewStatus", i(1)},
        {"GetFromRepository", "UseContext", i(0)},
        {"GetFromRepository", "Comment", i(0)},
        {"GetFromRepository", "MultipleFindAction", i(1)},
        {"GetFromRepository", "CommentAction", i(1)},
        {"Pas", "GenerateXlat", i(0)},
        {"Repository", "Filename", SettingsValue::string(PolyxBinDir() + QStringLiteral("default.tmx"))},
        {"Repository", "TextLabels", i(1)},
        {"Repository", "LanguagesToolBarExpanded", i(1)},
        {"Repository", "FormattedXML", i(0)},
        {"Repository\\Search", "Case Sensitive", i(0)},
        {"Repository\\Search", "Search Forward", i(1)},
        {"Repository\\Search", "Whole Words", i(0)},
    };
    // Runs parallel to keys: perKey[n] counts the rows of keys[n]. The table has 8 distinct keys,
    // so 16 slots are enough; with more than 16 keys the increment below would write past the
    // array.
    int perKey[16] = {};
    QStringList keys;
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.key) + " / " + r.name);
        // An absent value is an empty optional, which never equals a SettingsValue, so a missing
        // name fails here just as a wrong value does.
        EXPECT_EQ(stored(QString::fromLatin1(r.key), QString::fromLatin1(r.name)), r.value);
        const QString key = QString::fromLatin1(r.key);
        if (!keys.contains(key)) keys << key;
        ++perKey[keys.indexOf(key)];
    }
    // Nothing else is written: integers without a default (the window
    // places) stay out until they hold a value.
    for (int k = 0; k < keys.size(); ++k) {
        const QString path = keys[k].isEmpty() ? base_ : base_ + QLatin1Char('\\') + keys[k];
        // Comparing the counts catches surplus names, which the row checks cannot see. For
        // "Form\Form Design" the table has 4 rows, so a fifth name under that key fails.
        EXPECT_EQ(SettingsStore::instance().valueNames(path).size(), perKey[k]) << keys[k].toStdString();
    }
}

TEST_F(PolyxINTOptionPropTest, IdeOnlyOptionsAreNeitherLoadedNorSavedOutsideTheIde)
{
    // One option of the IDE and one general option are both stored as 1, the opposite of their
    // default 0, so it shows which of them is really loaded.
    SettingsStore::instance().setValue(base_, QStringLiteral("Automatically Compile Projects"),
                                       SettingsValue::integerValue(1));
    SettingsStore::instance().setValue(base_, QStringLiteral("Automatically Save Files"),
                                       SettingsValue::integerValue(1));
    {
        TPolyxINTOptionProps outside(2);
        EXPECT_FALSE(outside.AutomaticallyCompileProjects.Value()); // not loaded
        EXPECT_TRUE(outside.AutomaticSaveFiles.Value());
        // The default is true, so false is a real change that a save would have to write if the
        // mask let it through.
        outside.ShowTranslationManagerAfterRDW.SetValue(false);
    }
    EXPECT_FALSE(stored(QString(), QStringLiteral("Show Translation Manager After RDW"))); // not saved
    // Built after the outer object has saved. That the compile option is still 1 shows that saving
    // with mask 2 leaves the stored value of a skipped option alone; the other option was never
    // stored and so shows its default.
    TPolyxINTOptionProps inside(1);
    EXPECT_TRUE(inside.AutomaticallyCompileProjects.Value());
    EXPECT_TRUE(inside.ShowTranslationManagerAfterRDW.Value());
}

TEST_F(PolyxINTOptionPropTest, StoredValuesComeBackAndUnusableOnesGiveDefaults)
{
    {
        TPolyxINTOptionProps props(2);
        props.GridSizeX.SetValue(32);
        // A window place may be negative, so the sign has to survive the way through the store.
        props.QDKLeft.SetValue(-5);
        props.GetFromRepositoryNewStatus.SetValue(6);
        props.RepositoryFilename.SetValue(QStringLiteral("/data/shared.tmx"));
        props.PolyxHistoryManager.Add(hlRepositoryFilename, QStringLiteral("/data/a.tmx"));
    }
    // Written after the block has ended, because the save of the destroyed object would otherwise
    // replace these values. 129 is not accepted as a grid size and gives the default 8.
    SettingsStore::instance().setValue(base_ + QStringLiteral("\\Form\\Form Design"), QStringLiteral("Grid Size Y"),
                                       SettingsValue::integerValue(129));
    SettingsStore::instance().setValue(base_ + QStringLiteral("\\ChangeStatus"), QStringLiteral("NewStatus"),
                                       SettingsValue::integerValue(3)); // "Unused" is no choice
    // A string where a flag stored as integer is expected; it must give the default instead of an
    // error.
    SettingsStore::instance().setValue(base_, QStringLiteral("HideEmptyItems"),
                                       SettingsValue::string(QStringLiteral("maybe")));
    // These values were set directly in the store, not by a saving option object, so they are
    // flushed before the reset.
    SettingsStore::instance().flush();
    SettingsStore::instance().reset();

    TPolyxINTOptionProps props(2);
    EXPECT_EQ(props.GridSizeX.Value(), 32);
    EXPECT_EQ(props.GridSizeY.Value(), 8);
    EXPECT_EQ(props.QDKLeft.Value(), -5);
    EXPECT_EQ(props.GetFromRepositoryNewStatus.Value(), 6);
    EXPECT_EQ(props.ChangeStatusNewStatus.Value(), 0);
    EXPECT_FALSE(props.HideEmptyItems.Value());
    EXPECT_EQ(props.RepositoryFilename.Value(), QStringLiteral("/data/shared.tmx"));
    EXPECT_EQ(props.PolyxHistoryManager.Items(hlRepositoryFilename), QStringList{QStringLiteral("/data/a.tmx")});
    // A history list has its own key below "History Lists", named after the list, with numbered
    // names starting at Item0.
    EXPECT_EQ(stored(QStringLiteral("History Lists\\hlRepositoryFilename"), QStringLiteral("Item0")),
              SettingsValue::string(QStringLiteral("/data/a.tmx")));
    // Falling back to defaults for the three unusable values does not count as a change by the
    // user.
    EXPECT_FALSE(props.GetIsModified());
}

TEST_F(PolyxINTOptionPropTest, AnEmptyRepositoryNameIsRefilledWithTheDefault)
{
    // The name exists but its text is empty, which is a different case from a missing value; both
    // must end at the default file.
    SettingsStore::instance().setValue(base_ + QStringLiteral("\\Repository"), QStringLiteral("Filename"),
                                       SettingsValue::string(QString()));
    TPolyxINTOptionProps props(2);
    EXPECT_EQ(props.RepositoryFilename.Value(), PolyxBinDir() + QStringLiteral("default.tmx"));
    // The constructor has covered the first load; now the field is emptied by hand and an explicit
    // reload has to fill it again.
    props.RepositoryFilename.SetValue(QString());
    props.LoadOptions();
    EXPECT_EQ(props.RepositoryFilename.Value(), PolyxBinDir() + QStringLiteral("default.tmx"));
}

TEST_F(PolyxINTOptionPropTest, OnlyTheReportingFieldsMarkTheStoreModified)
{
    TPolyxINTOptionProps props(2);
    struct Case {
        const char* what;
        std::function<void()> change;
        bool modifies;
    };
    // The changes capture props by reference and run later in the loop. Each one sets its own
    // field to a value other than the default, so it is a real change even though earlier cases
    // have already been saved. The compile case reports a change although mask 2 keeps that option
    // from being loaded and saved.
    const Case cases[] = {
        {"editor", [&] { props.EditorFilename.SetValue(QStringLiteral("vi")); }, true},
        {"hide empty", [&] { props.HideEmptyItems.SetValue(true); }, true},
        {"duplicates", [&] { props.AddToRepositoryDuplicateAction.SetValue(daReplace); }, true},
        {"multiple finds", [&] { props.GetFromRepositoryMultipleFindAction.SetValue(mfSkip); }, true},
        {"repository", [&] { props.RepositoryFilename.SetValue(QStringLiteral("x.tmx")); }, true},
        {"compile", [&] { props.AutomaticallyCompileProjects.SetValue(true); }, true},
        {"grid", [&] { props.GridSizeX.SetValue(16); }, false},
        {"status", [&] { props.ChangeStatusHold.SetValue(false); }, false},
        {"labels", [&] { props.RepositoryTextLabels.SetValue(false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Loading clears the modified flag, so each case starts from false and the outcome depends
        // on its own change alone.
        props.LoadOptions();
        EXPECT_FALSE(props.GetIsModified());
        c.change();
        EXPECT_EQ(props.GetIsModified(), c.modifies);
        // Saving has to clear the flag as well; for the last three cases it was never set.
        props.SaveOptions();
        EXPECT_FALSE(props.GetIsModified());
    }
}

TEST_F(PolyxINTOptionPropTest, TheProcessStoreRunsWithTheMaskOfWhereItRuns)
{
    // Asserted rather than expected, since the next line dereferences the pointer.
    ASSERT_NE(PolyxINTOptionProps, nullptr);
    EXPECT_EQ(PolyxINTOptionProps->TagMask(), InIDE ? 1 : 2);
}
