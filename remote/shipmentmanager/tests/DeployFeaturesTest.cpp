// The featured files: the list reader over fixture lists, the record of
// handled classes, the tri-state tree, and ModifyFeaturedFiles with its
// dialog driven offscreen through the dialog service.
#include "ReconcileTestSupport.h"

#include "shipmentmanager/DeployFeatureForm.h"
#include "shipmentmanager/DeployFeatures.h"

#include "loom/Dialogs.h"
#include "rtl/Exceptions.h"

#include <QCheckBox>

namespace {

// A fixture list: two classes for this product, one for another, four
// features (one of another product).
QByteArray fixtureList()
{
    // The markup mixes the case of element names, repeats Extensions and Title, and pads lists
    // with blanks; the reading test relies on each of these. Every %1 becomes the product name, so
    // those entries pass the product filter while the ones marked Other do not.
    return QString(R"(<?xml version="1.0"?>
<FeaturedFiles>
  <FeatureClass ProductName="%1" Name="Sound"><Extensions>.MP3</Extensions><EXTENSIONS> .wav;.ogg </EXTENSIONS></FeatureClass>
  <featureclass productname="ignored" ProductName="%1" Name="Maps"><Extensions>.kml</Extensions></featureclass>
  <FeatureClass ProductName="Other" Name="Video"><Extensions>.wav</Extensions></FeatureClass>
  <Feature ProductName="%1" FeatureClass="Sound">
    <Title>Old title</Title><Title>Sound support</Title>
    <DeployFile LocalName="$(KPX)\redist\snd.so" Class="File">
      <Platform Name="Android"><RemoteDir>library\lib</RemoteDir></Platform>
      <Platform Name="iOSDevice64"><RemoteDir>.\</RemoteDir></Platform>
    </DeployFile>
    <DeployFile LocalName="$(KPX)\redist\codec.so" Class="File"><Platform Name="Android"/></DeployFile>
  </Feature>
  <Feature ProductName="%1" FeatureClass="maps ;Unknown"><Title>Maps</Title>
    <DeployFile LocalName="maps.db" Class="File"><Platform Name="Android"><RemoteDir>assets</RemoteDir></Platform></DeployFile>
  </Feature>
  <Feature ProductName="%1"><Title>Extras</Title>
    <DeployFile LocalName="extra.txt" Class="File"><Platform Name="Android"/></DeployFile>
  </Feature>
  <Feature ProductName="Other" FeatureClass="Sound"><Title>Not ours</Title></Feature>
</FeaturedFiles>)")
        .arg(CoreProductName)
        .toUtf8();
}

QStringList titles(const TFeatures& f)
{
    QStringList r;
    for (const auto& x : f.List) r << x.Title;
    return r;
}

TEST(FeaturedFiles, ReadingFiltersByProductAndExtension)
{
    // An empty extension means no filter. The last argument is only a name for the list, used in
    // error messages.
    const TFeatures all = TFeatures::FromData(fixtureList(), "", "fixture.xml");
    EXPECT_EQ(titles(all), QStringList({"Sound support", "Maps", "Extras"}));
    // Classes are keyed by lower-case name, and Video is absent because it belongs to the other
    // product.
    EXPECT_EQ(all.FeaturesClasses.keys(), QStringList({"maps", "sound"}));
    EXPECT_EQ(all.FeaturesClasses.value("sound").Extensions, QStringList({".wav", ".ogg"})) << "the last list counts";
    const TDeployFile& snd = all.List[0].DeployFile[0];
    EXPECT_EQ(snd.Platforms, QStringList({"Android", "iOSDevice64"}));
    EXPECT_EQ(snd.GetRemoteDir("Android"), "library\\lib\\");
    EXPECT_EQ(snd.GetRemoteDir("iOSDevice64"), ".\\");
    EXPECT_EQ(snd.GetRemoteDir("Linux64"), "");
    EXPECT_EQ(all.List[0].DeployFile[1].GetRemoteDir("Android"), "") << "a platform without a remote folder";
    EXPECT_TRUE(snd.ConfigDesc.isEmpty());

    // The filter trims and ignores case, so ".WAV " finds Sound. The .mp3 case finds nothing
    // because the second Extensions list replaced the first, and .txt finds nothing although
    // Extras deploys a .txt file: class extensions are compared, not deployed files.
    struct Case {
        const char* extension;
        QStringList titles;
    } cases[] = {{".WAV ", {"Sound support"}}, {".kml", {"Maps"}}, {".txt", {}}, {".mp3", {}}};
    for (const auto& c : cases)
        EXPECT_EQ(titles(TFeatures::FromData(fixtureList(), c.extension, "f")), c.titles) << c.extension;
    // Unlike the keys of FeaturesClasses, the keys here keep the name as the list spells it.
    EXPECT_EQ(all.GetFeaturesClassesByExtension(".ogg").keys(), QStringList("Sound"));
    // A feature's class entry may name several classes: it is split at the semicolon, and each
    // part is trimmed and matched ignoring case.
    EXPECT_TRUE(all.ExtensionInFeatureClass("x; MAPS", ".kml"));
    EXPECT_FALSE(all.ExtensionInFeatureClass("Unknown", ".kml"));
}

TEST(FeaturedFiles, BadListsNameTheFile)
{
    QByteArray twice = fixtureList();
    // After trimming and lower-casing, " SOUND" equals the existing key sound, so the list defines
    // one class twice, which is an error.
    twice.replace("Name=\"Maps\"", "Name=\" SOUND\"");
    for (const QByteArray& data : {twice, QByteArray("<FeaturedFiles><Feature>"), QByteArray("")}) {
        try {
            TFeatures::FromData(data, "", "/x/featuredfiles.xml");
            ADD_FAILURE() << "accepted: " << data.left(40).toStdString();
        } catch (const EConvertError& e) {
            EXPECT_TRUE(e.Message().contains("/x/featuredfiles.xml")) << e.Message().toStdString();
        }
    }
    // A list file that doesn't exist counts as a list without features, whereas empty data, as in
    // the loop above, raises an error.
    EXPECT_TRUE(TFeatures("", "/no/such/featuredfiles.xml").List.isEmpty()) << "no list: nothing";
    // The product's own list names no feature.
    EXPECT_TRUE(TFeatures("").List.isEmpty());
}

TEST(FeaturedFiles, DelimitedText)
{
    // Each pair is checked in both directions. An entry is quoted when it holds a semicolon or a
    // quote, and inner quotes are doubled: x;y is written as "x;y". A blank alone, as in b c,
    // needs no quotes.
    struct Case {
        QStringList entries;
        const char* text;
    } cases[] = {
        {{"a"}, "a"}, {{"a", "b c"}, "a;b c"}, {{"x;y", "z"}, "\"x;y\";z"}, {{"say \"hi\""}, "\"say \"\"hi\"\"\""}};
    for (const auto& c : cases) {
        EXPECT_EQ(JoinDelimitedText(c.entries), QString(c.text));
        EXPECT_EQ(SplitDelimitedText(c.text), c.entries) << c.text;
    }
    EXPECT_TRUE(SplitDelimitedText("").isEmpty());
}

TEST(FeaturedFiles, TriStateTree)
{
    // Three levels: the feature, its platforms, and the files of each platform. Find takes a path
    // of the nodes' texts joined by slashes.
    TFeatureTreeModel m;
    auto* feature = m.AddNode(nullptr, {"F", "", "", "", "", "", ""});
    auto* android = m.AddNode(feature, {"", "", "", "", "Android", "", ""});
    auto* a = m.AddNode(android, {"", "", "a.so", "", "Android", "", ""});
    auto* b = m.AddNode(android, {"", "", "b.so", "", "Android", "", ""});
    auto* ios = m.AddNode(feature, {"", "", "", "", "iOSDevice64", "", ""});
    auto* c = m.AddNode(ios, {"", "", "c.so", "", "iOSDevice64", "", ""});
    // Setting State directly changes this node alone, so UpdateParentStates has to follow. One of
    // two files checked makes the platform partial, and that makes the feature partial too.
    a->State = Qt::Checked;
    m.UpdateParentStates();
    EXPECT_EQ(android->State, Qt::PartiallyChecked);
    EXPECT_EQ(feature->State, Qt::PartiallyChecked);
    EXPECT_EQ(m.Find("F/Android/b.so"), b);
    m.setData(m.IndexOf(android), int(Qt::Checked), Qt::CheckStateRole); // a click on the platform
    // The click went down to both files and up to the feature, which stays partial because
    // iOSDevice64 is still unchecked.
    EXPECT_EQ(b->State, Qt::Checked);
    EXPECT_EQ(feature->State, Qt::PartiallyChecked);
    // Checking the only file of iOSDevice64 checks that platform, and with both platforms checked
    // the feature becomes checked.
    m.SetCheckState(c, Qt::Checked);
    EXPECT_EQ(feature->State, Qt::Checked);
    m.SetCheckState(feature, Qt::Unchecked);
    for (auto* n : {android, a, b, ios, c}) EXPECT_EQ(n->State, Qt::Unchecked);
    EXPECT_EQ(m.data(m.IndexOf(a), Qt::DisplayRole).toString(), "a.so");
}

// A project with a list whose root holds the fixture list.
class FeaturedFilesTest : public ReconcileTest {
protected:
    // Read when the fixture is constructed, before SetUp replaces the variable, so TearDown has
    // the former value to write back.
    QByteArray oldRoot = qgetenv("KPX_ROOT_DIR");
    void SetUp() override
    {
        ReconcileTest::SetUp();
        // The list file and the root variable are in place before the project is opened, so what
        // is read from then on comes from the fixture list.
        writeText(dir.filePath("root/ObjRepos/Deploy/featuredfiles.xml"), fixtureList());
        qputenv("KPX_ROOT_DIR", dir.filePath("root").toUtf8());
        kx::DialogScript::clear();
        open("Android");
    }
    void TearDown() override
    {
        qputenv("KPX_ROOT_DIR", oldRoot);
        kx::DialogScript::clear();
        ReconcileTest::TearDown();
    }
    // Answers the next form with `result` after `act` ran on it.
    static void answerForm(TModalResult result, std::function<void(TFeatureFileForm&)> act)
    {
        kx::DialogAnswer a;
        a.result = result;
        // The lambda keeps its own copy of act, since the form opens after this function has
        // returned. Locals that act captures by reference must live until then. The next form must
        // be a TFeatureFileForm, as the cast is used unchecked.
        a.onForm = [act](QWidget* w) { act(*dynamic_cast<TFeatureFileForm*>(w)); };
        kx::DialogScript::push(a);
    }
    // Counts the forms asked for since the script was last cleared. The count is a running total,
    // so a test that expects no further form compares with the previous number.
    int formsAsked()
    {
        int n = 0;
        for (const auto& r : kx::DialogScript::asked()) n += r.kind == kx::DialogKind::Form ? 1 : 0;
        return n;
    }
    QString record() { return ReadFeatureFilesAdded(module()); }
};

TEST_F(FeaturedFilesTest, CheckedPlatformAddsItsFilesForEveryConfiguration)
{
    bool show = true;
    QStringList shown;
    answerForm(mrOk, [&](TFeatureFileForm& f) {
        EXPECT_EQ(f.windowTitle(), "Featured Files");
        // The walk visits a node before its children, which gives the order of the expected texts
        // below.
        f.Model()->Walk([&](TFeatureTreeModel::Node& n) { shown << n.Data.Text(); });
        // Checking the platform node checks both files under it; the same feature's iOSDevice64
        // branch stays unchecked.
        f.Model()->SetCheckState(f.Model()->Find("Sound support/Android"), Qt::Checked);
    });
    ModifyFeaturedFiles(module(), show, "");
    // snd.so is listed twice, once under each platform its entry names.
    EXPECT_EQ(shown, QStringList({"Sound support", "Android", "$(KPX)\\redist\\snd.so", "$(KPX)\\redist\\codec.so",
                                  "iOSDevice64", "$(KPX)\\redist\\snd.so", "Maps", "Android", "maps.db", "Extras",
                                  "Android", "extra.txt"}));
    ASSERT_EQ(formsAsked(), 1);
    EXPECT_EQ(kx::DialogScript::asked().first().helpContext, 13602);
    // One checked node stands for an entry in each configuration other than Base.
    for (const char* config : {"Debug", "Release"}) {
        const auto snd = list->GetFile(config, "Android", "$(KPX)\\redist\\snd.so");
        ASSERT_TRUE(snd) << config;
        EXPECT_EQ(snd->GetDeploymentClass(), "File");
        EXPECT_EQ(snd->GetRemoteDir("Android"), "library\\lib\\");
        EXPECT_TRUE(snd->GetEnabled("Android"));
        EXPECT_TRUE(list->GetFile(config, "Android", "$(KPX)\\redist\\codec.so"));
        EXPECT_FALSE(list->GetFile(config, "iOSDevice64", "$(KPX)\\redist\\snd.so"));
    }
    EXPECT_FALSE(list->GetFile("Base", "Android", "$(KPX)\\redist\\snd.so"));
    EXPECT_EQ(record(), "Sound") << "the classes of the files added";
    EXPECT_TRUE(show);
}

TEST_F(FeaturedFilesTest, DeployedFilesShowCheckedAndUncheckingRemovesThem)
{
    // Entries made directly in the list, not through the dialog, are enough for the tree to show
    // the file as checked.
    for (const char* config : {"Debug", "Release"}) {
        const auto f = list->CreateFile(config, "Android", "maps.db");
        f->SetEnabled("Android", true);
    }
    bool show = true;
    answerForm(mrOk, [&](TFeatureFileForm& f) {
        auto* maps = f.Model()->Find("Maps");
        EXPECT_EQ(maps->State, Qt::Checked);
        EXPECT_EQ(f.Model()->Find("Sound support")->State, Qt::Unchecked);
        EXPECT_EQ(f.Model()->Find("Maps/Android/maps.db")->Data.Configuration, "Release") << "the last one examined";
        // Unchecking the feature reaches maps.db below it. The node names only Release, yet the
        // entries of both configurations are removed.
        f.Model()->SetCheckState(maps, Qt::Unchecked);
        f.cbShowAuto()->setChecked(false);
    });
    // Creating the entries may already have marked the project, so the flag is cleared for the
    // later check to show the dialog's own change.
    project->SetModified(false);
    ModifyFeaturedFiles(module(), show, "");
    EXPECT_FALSE(list->GetFile("Debug", "Android", "maps.db"));
    EXPECT_FALSE(list->GetFile("Release", "Android", "maps.db"));
    EXPECT_FALSE(show) << "the box was cleared";
    EXPECT_TRUE(project->GetModified());
    // Only added files put classes in the record here; removing files leaves it empty.
    EXPECT_TRUE(record().isEmpty());
}

TEST_F(FeaturedFilesTest, AutomaticOfferOncePerClass)
{
    bool show = true;
    ModifyFeaturedFiles(module(), show, ".txt"); // no class lists it
    EXPECT_EQ(formsAsked(), 0);
    // Cancelling still counts as handling the class, so Sound is recorded although no file was
    // added.
    ModifyFeaturedFiles(module(), show, ".wav"); // headless, unscripted: Cancel
    EXPECT_EQ(formsAsked(), 1);
    EXPECT_EQ(record(), "Sound");
    // The extension is a different one, but .ogg belongs to Sound as .wav does, and the record is
    // kept by class.
    ModifyFeaturedFiles(module(), show, ".ogg"); // the class was handled
    EXPECT_EQ(formsAsked(), 1);
    answerForm(mrOk, [](TFeatureFileForm& f) {
        // rowCount without a parent counts the top-level nodes, which are the features.
        EXPECT_EQ(f.Model()->rowCount(), 1) << "only the features of the class";
        f.Model()->SetCheckState(f.Model()->Find("Maps"), Qt::Checked);
    });
    ModifyFeaturedFiles(module(), show, ".kml");
    EXPECT_EQ(formsAsked(), 2);
    // The record is split with the quoting rules because its second entry holds a semicolon
    // itself; cutting at every semicolon would give three parts instead of two.
    EXPECT_EQ(SplitDelimitedText(record()), QStringList({"Sound", "maps ;Unknown"}))
        << "the added classes as one entry (Unknown is not known, so it stays)";
    EXPECT_TRUE(list->GetFile("Debug", "Android", "maps.db"));
}

TEST_F(FeaturedFilesTest, ABadListReachesTheCallerAndChangesNothing)
{
    // Overwrites the list after the project was opened; the error below shows that it is read when
    // the features are asked for.
    writeText(dir.filePath("root/ObjRepos/Deploy/featuredfiles.xml"), "<FeaturedFiles><Feature>");
    bool show = true;
    try {
        ModifyFeaturedFiles(module(), show, "");
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_TRUE(e.Message().contains("featuredfiles.xml"));
    }
    // The error comes before the dialog and before any change to the deployment list, so neither
    // shows a trace of the call.
    EXPECT_EQ(formsAsked(), 0);
    EXPECT_TRUE(list->GetFiles().isEmpty());
}

TEST_F(FeaturedFilesTest, ProjectFilesOfferTheFeaturesWhileTheSettingIsOn)
{
    traits->deploys = false;
    // Reconciling offers the features for the new file's extension. No answer is scripted, so the
    // form is cancelled; the reconcile still succeeds and the class is recorded.
    project->AddFile(dir.filePath("proj/song.wav"));
    ASSERT_EQ(reconcile(), rrSuccess);
    EXPECT_EQ(formsAsked(), 1);
    EXPECT_EQ(record(), "Sound");

    WriteShowFeaturedFormAuto(false);
    // Maps has not been handled yet, so only the setting can keep the form from appearing here.
    project->AddFile(dir.filePath("proj/world.kml"));
    ASSERT_EQ(reconcile(), rrSuccess);
    EXPECT_EQ(formsAsked(), 1) << "switched off";
    WriteShowFeaturedFormAuto(true);
    // OK with nothing checked, so the cleared box is the only choice this answer makes.
    answerForm(mrOk, [](TFeatureFileForm& f) { f.cbShowAuto()->setChecked(false); });
    // Another .kml file, added with the setting on again, brings up the second form.
    project->AddFile(dir.filePath("proj/more.kml"));
    ASSERT_EQ(reconcile(), rrSuccess);
    EXPECT_EQ(formsAsked(), 2);
    EXPECT_FALSE(ReadShowFeaturedFormAuto()) << "the dialog's box is written back";
}

} // namespace
