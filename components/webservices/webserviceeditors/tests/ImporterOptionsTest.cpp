// The importer's options table, sorted options and the renaming file.
#include "webserviceeditors/WSDLImpWriter.h"

#include "kxtest/PackageUnits.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using F = WSDLGenFlags;

// One expected row per option. The strings are plain Latin-1 literals, and an empty one means that
// the option has no such text, not that the check is left out.
struct OptionCase {
    F flag;
    // Whether the option is in Default_WSDLGenFlags.
    bool on;
    const char* key;
    // The command-line switch. Its length matters too: the options page handles exactly those
    // options whose switch is a single letter.
    const char* switchText;
    bool hidden;
    // The caption with its & marks. The command-line help text is derived from it by taking the
    // marks out, so it needs no column of its own.
    const char* pageText;
};

// The whole table as the importer's options page and settings see it.
const OptionCase kTable[] = {
    {F::wfDebug, false, "", "debug", true, ""},
    {F::wfVerbose, true, "VerboseMode", "v", false, "Generate &verbose information about types and interfaces"},
    {F::wfSkipHttpBindings, true, "SkipHttpBindings", "", true, "Process only SOAP binding types"},
    {F::wfOneOutIsReturn, true, "OneParamIsResult", "o", false, "&One out parameter is return value"},
    {F::wfServer, false, "GenServerImpl", "s", false, "Generate &server implementation instead of client proxies"},
    {F::wfUseXMLBindingManager, false, "", "", true, ""},
    {F::wfAmbiguousComplexTypesAsArray, false, "AmbiguousTypesAsArray", "", true,
     "Ambiguous Complex Types are considered arrays"},
    {F::wfUnwindLiteralParameters, true, "UnwindLitParams", "u", false,
     "&Unwrap wrapper elements (wrapped doc|lit services)"},
    {F::wfOutputLiteralTypes, false, "GenLitTypes", "l", false, "&Emit wrapper element Types"},
    {F::wfMapStringsToWideStrings, false, "MapStringToWS", "w", false, "&Map String to WideString"},
    {F::wfIgnoreSchemaErrors, false, "IgnoreSchemaErrors", "", true, "Ignore Schema Errors"},
    {F::wfAutoInitMembers, false, "", "", true, ""},
    {F::wfAutoDestroyMembers, true, "GenDestructors", "d", false, "Generate &destructors for remotable types"},
    {F::wfQuietMode, false, "", "", true, ""},
    {F::wfSelectiveCodeGen, false, "", "", true, ""},
    {F::wfGenerateWarnings, true, "GenWarnings", "i", false, "Generate &warning comments"},
    {F::wfMapArraysToClasses, false, "MapPureCollToClass", "k", false, "Map pure collections to wrapper class t&ypes"},
    {F::wfTypesInNamespace, true, "DeclaredNamespace", "", true, ""},
    {F::wfSkipUnusedTypes, true, "SkipUnusedTypes", "t", false, "Do not emit unused &types"},
    {F::wfUseSerializerClassForAttrs, true, "UseClassForAttr", "", true, ""},
    {F::wfValidateEnumMembers, true, "ValidateEnumMembers", "j", true, "Validate Enumeration members"},
    {F::wfProcessFaults, true, "ProcessFaults", "f", false, "Import Fau&lt Types"},
    {F::wfProcessHeaders, true, "ProcessHeaders", "h", false, "Import &Header Types"},
    {F::wfGenTrueGUIDs, false, "GenerateTrueGUIDs", "g", false, "Generate interface GUIDs using &COM API"},
    {F::wfProcessRefSchemas, true, "ProcessRefSchemas", "p", false, "Process included &and imported schemas"},
    {F::wfStrongClassAliases, true, "StrongClassAliases", "x", false, "Gene&rate class aliases as class types"},
    {F::wfAllowOutParameters, false, "AllowMultipleOutParams", "m", false, "Allow out &parameters"},
    {F::wfUseSettersAndGetters, false, "UseSettersAndGetters", "b", false, "Use Setters a&nd Getters for properties"},
    {F::wfProcessOptionalNillable, true, "ProcessNillableOptional", "a", false,
     "Process n&illable and optional elements"},
    {F::wfUseXSTypeForSimpleNillable, false, "UseXSForSimpleNillable", "z", false,
     "Use T&XSxxxx classes for simple nillable types"},
    {F::wfUseScopedEnumeration, true, "UseScopedEnumerations", "e", false, "&Generate scoped enumerations"},
    {F::wfForceSOAP11, false, "ForceSOAP11", "SOAP11", false,
     "&Process only WSDL Binding extensions for the SOAP 1.1 Protocol"},
    {F::wfForceSOAP12, false, "ForceSOAP12", "SOAP12", false,
     "Process &only WSDL Binding extensions for the SOAP 1.2 Protocol"},
    {F::wfCreateArrayElemTypeAlias, false, "CreateArrayElemTypeAlias", "r", true,
     "Generate alias for the element of pure collections"},
    {F::wfLastOption, false, "", "", true, ""},
};

// Compares each lookup function with the table, row by row. A new option needs a row at the
// position of its enum value, or the size check or the position check fails.
TEST(ImporterOptions, EveryOptionAsTabled)
{
    // Stops the case on a mismatch, since the loop goes by the table's size. The closing
    // wfLastOption row counts as well, so the flag count is one more than that flag's value.
    ASSERT_EQ(std::size(kTable), std::size_t(WSDLGenFlagCount));
    for (std::size_t i = 0; i < std::size(kTable); ++i) {
        const OptionCase& c = kTable[i];
        // Adds the row number to a failure, as the checks below do not name the option.
        SCOPED_TRACE(i);
        // Ties the row's position to the enum value, so swapped or missing rows are found here and
        // not as a puzzling text difference.
        EXPECT_EQ(static_cast<std::size_t>(c.flag), i);
        EXPECT_EQ(Default_WSDLGenFlags.contains(c.flag), c.on);
        EXPECT_EQ(WSDLImpConst::OptStrings(c.flag), QString::fromLatin1(c.key));
        EXPECT_EQ(WSDLImpConst::OptCommandLineFlags(c.flag), QString::fromLatin1(c.switchText));
        EXPECT_EQ(WSDLImpConst::OptHiddenOptions(c.flag), c.hidden);
        EXPECT_EQ(WSDLImpConst::OptDescriptions(c.flag), QString::fromLatin1(c.pageText));
        EXPECT_EQ(WSDLImpConst::OptDescriptionsForCommandLineHelp(c.flag),
                  QString::fromLatin1(c.pageText).remove(QLatin1Char('&')));
        // "v" gives true, while "debug", "SOAP11" and an empty switch give false. Being hidden
        // plays no part: "j" and "r" are hidden options and still count as handled by the page.
        EXPECT_EQ(WSDLImpWriter::IsOptionHandledByOptionsPage(c.flag), std::strlen(c.switchText) == 1);
    }
    // The mark can stand inside a word: "Import Fau&lt Types" must come out whole and not be cut
    // or read as an entity.
    EXPECT_EQ(WSDLImpConst::OptDescriptionsForCommandLineHelp(F::wfProcessFaults), "Import Fault Types");
}

// Reads process-wide variables, so it holds only while cases that ran earlier in the same process
// have put back what they changed.
TEST(ImporterOptions, ProcessVariablesStartFromTheDefaults)
{
    EXPECT_EQ(Global_WSDLGenFlags, Default_WSDLGenFlags);
    EXPECT_TRUE(Global_WSDLGenFlags_Specified.isEmpty());
    EXPECT_EQ(DefaultReturnParamNames, "Result;Return");
    EXPECT_FALSE(NoDateStamp);
    // wfLastOption closes the enum and has a row in the table, but it is not switched on.
    EXPECT_FALSE(Default_WSDLGenFlags.contains(F::wfLastOption));
    // The importer's flags fit one byte.
    EXPECT_LT(static_cast<int>(ImporterFlag::ifImportXMLSchema), 8);
}

// The order ignores case, which is what puts "SOAP11" between "s" and "t". By character code the
// capital S would come before "a". Where one switch begins another, the shorter goes first, as "d"
// before "debug".
TEST(ImporterOptions, SortedBySwitchWithoutCase)
{
    const auto sorted = WSDLImpWriter::GetSortedWSDLGenFlags();
    // Gives the index of a flag in the sorted list. A flag that is not there gets the list's
    // length.
    auto pos = [&](F f) { return std::find(sorted.begin(), sorted.end(), f) - sorted.begin(); };
    // every option once
    for (int i = 0; i < WSDLGenFlagCount; ++i) EXPECT_LT(pos(static_cast<F>(i)), WSDLGenFlagCount);
    EXPECT_LT(pos(F::wfProcessOptionalNillable), pos(F::wfUseSettersAndGetters)); // a < b
    EXPECT_LT(pos(F::wfAutoDestroyMembers), pos(F::wfDebug));                     // d < debug
    EXPECT_LT(pos(F::wfServer), pos(F::wfForceSOAP11));                           // s < SOAP11
    EXPECT_LT(pos(F::wfForceSOAP11), pos(F::wfForceSOAP12));
    EXPECT_LT(pos(F::wfForceSOAP12), pos(F::wfSkipUnusedTypes)); // SOAP12 < t
    // options without a switch come first
    int noSwitch = 0;
    // Adds one for each option with an empty switch. By the table above that makes 10, so the loop
    // below looks at positions 0 to 9 and "a" follows at position 10.
    for (F f : sorted) noSwitch += WSDLImpConst::OptCommandLineFlags(f).isEmpty();
    for (int i = 0; i < noSwitch; ++i) EXPECT_TRUE(WSDLImpConst::OptCommandLineFlags(sorted[i]).isEmpty()) << i;
    // Checks neighbours over the whole list. Equal is allowed, because the options without a
    // switch all compare as the same empty text.
    for (int i = 1; i < WSDLGenFlagCount; ++i)
        EXPECT_LE(WSDLImpConst::OptCommandLineFlags(sorted[i - 1])
                      .compare(WSDLImpConst::OptCommandLineFlags(sorted[i]), Qt::CaseInsensitive),
                  0);
    EXPECT_EQ(sorted.back(), F::wfUseXSTypeForSimpleNillable); // "z"
}

// Cases for the file of renaming rules. The loaded rules and ExcludedFromRenameList are shared by
// the whole process, so each case loads its own file and the fixture unloads it afterwards.
class RenamingFile : public ::testing::Test {
protected:
    // Loading an empty name leaves no rules in force, so the next case does not see names from a
    // file in a folder that is already deleted.
    void TearDown() override { WSDLImpWriter::LoadSymFile(QString()); }
    // Writes the text under the file name the importer looks for, making the folder if needed, and
    // returns the path for LoadSymFile or for comparing with LocateSymFile.
    QString write(const QString& folder, const QByteArray& text)
    {
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(WSDLImpWriter::SymFileName);
        // Closed when the function returns, so the text is on disk before a caller loads it.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
    QTemporaryDir tmp_;
};

// Neither folder is ever created. The lookup must still give a path, and loading that path must
// end with no rules and no error.
TEST_F(RenamingFile, MissingEverywhereAnswersFalse)
{
    const QString bin = tmp_.filePath("bin");
    const QString found = WSDLImpWriter::LocateSymFile(bin, tmp_.filePath("cwd"));
    // With no file in either place the answer is the one in the bin folder. The expected text goes
    // up and back into "bin", which cleaning reduces to bin/WSDLImp.sym.
    EXPECT_EQ(found, QDir::cleanPath(bin + "/../bin/WSDLImp.sym"));
    WSDLImpWriter::LoadSymFile(found);
    // Starts with another text, to show that the name is written even when the answer is false:
    // the caller then gets back the name it asked about.
    QString renamed = "x";
    EXPECT_FALSE(WSDLImpWriter::IsReservedNameInSymFile("type", 0, &renamed));
    EXPECT_EQ(renamed, "type");
    EXPECT_FALSE(WSDLImpWriter::IsReservedNameInSymFile("class", 1, &renamed));
    EXPECT_TRUE(ExcludedFromRenameList.isEmpty());
}

// Runs the lookup first with a file in the current folder alone, then with one in both, so the
// second result shows which folder goes first.
TEST_F(RenamingFile, LookedUpInBinFolderThenCurrentFolder)
{
    const QString bin = tmp_.filePath("bin");
    const QString cwd = tmp_.filePath("cwd");
    // Names under [NoRename] end up in ExcludedFromRenameList, so a different name in each file
    // tells which one was loaded.
    const QString inCwd = write(cwd, "[NoRename]\nFromCwd\n");
    EXPECT_EQ(WSDLImpWriter::LocateSymFile(bin, cwd), inCwd);
    const QString inBin = write(bin, "[NoRename]\nFromBin\n");
    EXPECT_EQ(WSDLImpWriter::LocateSymFile(bin, cwd), inBin);
    WSDLImpWriter::LoadSymFile(inBin);
    // Only the bin folder's name is there: the two files are not merged, although the one in the
    // current folder still exists.
    EXPECT_EQ(ExcludedFromRenameList, QStringList{"FromBin"});
}

// Runs the unit's end and start again by hand, with the host's folder pointing at a file made for
// this case.
TEST_F(RenamingFile, UnitStartReadsTheHostProgramsFolder)
{
    const QString bin = tmp_.filePath("host");
    write(bin, "[Reserved:Pascal]\ntype=type_\n");
    // Must be set before initialization runs, because that is when the folder is read.
    qputenv("KPX_BIN_DIR", bin.toUtf8());
    WSDLImpWriter::finalization();
    WSDLImpWriter::initialization();
    // Removed before the checks, so later cases do not inherit the folder. What was loaded stays
    // loaded.
    qunsetenv("KPX_BIN_DIR");
    EXPECT_EQ(WSDLImpWriter::LoadedSymFile(), QDir(bin).filePath("WSDLImp.sym"));
    QString renamed;
    // The key is "type" and the question is "Type". The match ignores case, and the new name is
    // taken from the file as it is written there.
    EXPECT_TRUE(WSDLImpWriter::IsReservedNameInSymFile("Type", 0, &renamed));
    EXPECT_EQ(renamed, "type_");
}

// Language 0 reads the Pascal section and 1 the C++ section. The answer is true only where the
// section gives a different name.
TEST_F(RenamingFile, SectionsPerLanguage)
{
    WSDLImpWriter::LoadSymFile(write(tmp_.path(), "[Reserved:Pascal]\ntype=type_\nSame=Same\n\n"
                                                  "[Reserved:C++]\nclass=class_\n\n"
                                                  "[NoRename]\nURL\nHTTPRIO\n"));
    struct Case {
        const char* name;
        int language;
        bool answer;
        const char* newName;
    } cases[] = {
        {"Type", 0, true, "type_"}, // keys compare without regard to case
        {"Type", 1, false, "Type"}, // the C++ section has no such key
        {"Same", 0, false, "Same"}, // an entry equal to its key
        {"class", 1, true, "class_"}, {"class", 0, false, "class"}, {"Other", 0, false, "Other"},
    };
    for (const Case& c : cases) {
        // A new empty string for each row, so the expected text must come from this call. Where
        // the answer is false that is the name as asked, "Type" with its capital included.
        QString renamed;
        EXPECT_EQ(WSDLImpWriter::IsReservedNameInSymFile(c.name, c.language, &renamed), c.answer) << c.name;
        EXPECT_EQ(renamed, QString::fromLatin1(c.newName)) << c.name;
    }
    // The names keep the order and the capitals of the file.
    EXPECT_EQ(ExcludedFromRenameList, (QStringList{"URL", "HTTPRIO"}));
}

} // namespace
