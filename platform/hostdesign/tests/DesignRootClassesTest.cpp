// Roots whose class is their unit's own: the ancestor a unit declares, the
// ancestors a form file's root may be made as, the design-time class
// records, and a root read, written back with its own class, or refused
// with a clear error when no ancestor of it is registered.
#include "hostdesign/DesignRootClasses.h"

#include "GaugeFixture.h"
#include "hostdesign/DataModuleDesigner.h"
#include "loom/InstanceClass.h"
#include "rtl/Exceptions.h"
#include "rtl/ObjectStream.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace designtest;

// The designer's handle is taken anew for each test and given back in TearDown. Since members are
// destroyed after TearDown, the classes member is still alive at that point.
class DesignRootClasses : public ::testing::Test {
protected:
    void SetUp() override { installed = kx::installDataModuleDesigner(); }
    void TearDown() override { installed.reset(); }
    GaugeClasses classes;
    kx::RegistrationHandle installed;
};

// A form whose root class TModule1 is not registered, holding one gauge with a caption. Reading it
// needs an ancestor for the root, and the caption shows whether the child and its properties came
// through.
const char kOwnClass[] = "object Module1: TModule1\n"
                         "  object Gauge1: TPeGauge\n"
                         "    Caption = 'Orders'\n"
                         "  end\n"
                         "end\n";

TEST(DeclaredAncestor, FoundInPascalAndCppUnits)
{
    // Each source is searched for the ancestor of TForm1, where an empty answer means none was
    // found. Declarations inside comments and string literals do not count, forward and
    // class-reference declarations name no ancestor, and TMyForm1 is no match for TForm1. A
    // qualified ancestor loses its qualifier: ZUV.Forms.TForm3D gives TForm3D.
    const struct {
        const char* source;
        const char* ancestor;
    } cases[] = {
        {"type\n  TForm1 = class(TForm)\n  end;", "TForm"},
        {"type TForm1=class ( ZUV.Forms.TForm3D ) end;", "TForm3D"},
        {"type tform1 = CLASS(TFrame) end;", "TFrame"},
        {"{ TForm1 = class(TOld) }\n(* TForm1 = class(TOlder) *)\n// TForm1 = class(TOldest)\nTForm1 = class(TForm)",
         "TForm"},
        {"s := 'TForm1 = class(TQuoted)'; TForm1 = class(TForm)", "TForm"},
        {"const char* s = \"class TForm1 : public TQuoted\"; class TForm1 : public TForm {};", "TForm"},
        {"type TForm1 = class;\n TForm1Class = class of TForm1;", ""},
        {"type TMyForm1 = class(TForm) end;", ""},
        {"class PACKAGE TForm1 : public TForm\n{\n};", "TForm"},
        {"/* class TForm1 : public TOld */ class TForm1 final : public Zuv::TFrame {};", "TFrame"},
        {"TForm1 = class(TForm) { never closed", "TForm"},
        {"(* never closed TForm1 = class(TForm)", ""},
        {"", ""},
    };
    // A comment that is never closed runs to the end of the text: it hides a declaration inside
    // it, but not one that stands before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(kx::declaredAncestor(QString::fromLatin1(c.source), QStringLiteral("TForm1")),
                  QString::fromLatin1(c.ancestor));
    }
    EXPECT_EQ(kx::declaredAncestor(QStringLiteral("TForm1 = class(TForm)"), QStringLiteral("T(")), QString())
        << "a class name is an identifier";
}

TEST_F(DesignRootClasses, TheUnitBesideTheFormNamesTheChainOfAncestorsThenTheCreatorsOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile unit(dir.filePath(QStringLiteral("Unit1.pas")));
    ASSERT_TRUE(unit.open(QIODevice::WriteOnly));
    // The unit gives the chain step by step: TModule1 descends from TBase and TBase from
    // TDataModule, which the unit does not declare, so the search ends there. TLoop names itself
    // as its ancestor.
    unit.write("unit Unit1;\ntype\n  TBase = class(TDataModule) end;\n  TModule1 = class(TBase) end;\n"
               "  TLoop = class(TLoop) end;\n");
    // Closing writes the buffered text out; rootAncestors reads the unit from disk.
    unit.close();
    const QString form = dir.filePath(QStringLiteral("Unit1.ofm"));
    EXPECT_EQ(kx::rootAncestors(form, kOwnClass, QStringLiteral("DataModule")),
              QStringList({QStringLiteral("TBase"), QStringLiteral("TDataModule"), QStringLiteral("DataModule")}));
    EXPECT_EQ(kx::rootAncestors(form, "object Loop1: TLoop\nend\n"), QStringList({QStringLiteral("TLoop")}))
        << "a loop of declarations ends where it closes";
    // There is no unit beside Other.ofm, so only the creator's name is left, tried as given and
    // then with a T in front. In the first case above TDataModule was already in the chain and is
    // not listed twice.
    EXPECT_EQ(kx::rootAncestors(dir.filePath(QStringLiteral("Other.ofm")), kOwnClass, QStringLiteral("Form")),
              QStringList({QStringLiteral("Form"), QStringLiteral("TForm")}))
        << "without a unit, the creator's ancestor";
    EXPECT_EQ(kx::rootClassOf(kOwnClass), QStringLiteral("TModule1"));
    EXPECT_EQ(kx::rootClassOf("no form"), QString());
}

TEST_F(DesignRootClasses, ARootOfItsOwnClassReadsIntoTheAncestorAndIsWrittenWithItsOwnClass)
{
    // The first name is not registered and must be passed over, so the root is made as the second.
    const QStringList ancestors{QStringLiteral("TNoSuchBase"), QStringLiteral("TDataModule")};
    // The same form as text and as binary; the reader has to tell them apart by itself.
    for (const QByteArray& stream : {QByteArray(kOwnClass), ObjectTextToBinary(kOwnClass)}) {
        std::unique_ptr<TComponent> root = kx::readDesignRoot(stream, ancestors);
        ASSERT_TRUE(root);
        EXPECT_TRUE(dynamic_cast<TDataModule*>(root.get()));
        const TPersistentClass own = ClassOf(*root);
        ASSERT_TRUE(own);
        EXPECT_EQ(own->ClassName, QByteArray("TModule1"));
        EXPECT_EQ(own->Parent, DataModuleClass());
        EXPECT_FALSE(GetClass(QStringLiteral("TModule1"))) << "the design-time class is no registered class";
        // Asking again, even in other letter case, answers the same address, so class records can
        // be compared by pointer.
        EXPECT_EQ(own, kx::designTimeClass(QStringLiteral("tmodule1"), DataModuleClass())) << "one record";
        ASSERT_EQ(root->ComponentCount(), 1);
        EXPECT_EQ(dynamic_cast<TPeGauge*>(root->Components(0))->Caption, QStringLiteral("Orders"));
        // The root is a TDataModule in C++ but must be written under its own class name, or saving
        // the form would change the class it declares.
        const QByteArray written = ObjectBinaryToText(WriteRootComponent(*root));
        EXPECT_TRUE(written.startsWith("object Module1: TModule1\r\n")) << written.toStdString();
        EXPECT_TRUE(written.contains("  object Gauge1: TPeGauge\r\n    Caption = 'Orders'")) << written.toStdString();
    }
    // A registered class reads as itself.
    std::unique_ptr<TComponent> plain = kx::readDesignRoot("object DataModule1: TDataModule\nend\n", {});
    // No ancestors were given, and none are needed when the root's class is registered.
    EXPECT_EQ(ClassOf(*plain), DataModuleClass());
}

TEST_F(DesignRootClasses, AnInstanceAnswersToItsDesignTimeClassUntilItGoes)
{
    const TPersistentClass own = kx::designTimeClass(QStringLiteral("TModule2"), DataModuleClass());
    ASSERT_TRUE(own && own->Create);
    EXPECT_TRUE(own->InheritsFrom(DataModuleClass()));
    // The record's Create makes an instance of the ancestor's type and marks it with the
    // design-time class, so ClassOf answers that class and not TDataModule.
    std::unique_ptr<TComponent> made(own->Create(nullptr));
    ASSERT_TRUE(dynamic_cast<TDataModule*>(made.get()));
    EXPECT_EQ(ClassOf(*made), own);
    SetInstanceClass(*made, nullptr);
    EXPECT_EQ(ClassOf(*made), DataModuleClass()) << "its type's class again";
    // Marked again so that the object is destroyed with the mark on it. A TDataModule made
    // afterwards must answer the class of its type, with nothing left over.
    SetInstanceClass(*made, own);
    made.reset();
    TDataModule next;
    EXPECT_EQ(ClassOf(next), DataModuleClass());
    // Without a parent class there is no type to make an instance of, so the answer is null.
    EXPECT_FALSE(kx::designTimeClass(QStringLiteral("TModule2"), nullptr));
}

TEST_F(DesignRootClasses, NoRegisteredAncestorIsAClearError)
{
    // Answers the text of the error. Only EClassNotFound is caught, so an error of another kind
    // ends the test as a failure, and a root that reads after all gives "no error".
    const auto message = [](const QStringList& ancestors) {
        try {
            kx::readDesignRoot(kOwnClass, ancestors);
        } catch (const EClassNotFound& e) {
            return e.Message();
        }
        return QStringLiteral("no error");
    };
    EXPECT_EQ(message({}), QStringLiteral("Class TModule1 not found"));
    // The message lists the ancestors tried in the order given, so the user can see what would
    // have to be registered; with none to try, the short form above is used.
    EXPECT_EQ(
        message({QStringLiteral("TNoSuchBase"), QStringLiteral("TPeScale")}),
        QStringLiteral("Class TModule1 not found, nor a registered class it descends from (TNoSuchBase, TPeScale)"))
        << "a class that makes no instance is no ancestor to read into";
    // An ancestor that does not take the stream gives the reader's error.
    EXPECT_THROW(kx::readDesignRoot("object Module1: TModule1\n  Bogus = 1\nend\n", {QStringLiteral("TDataModule")}),
                 EReadError);
    // A text that breaks off after its first word is reported as a parse error and not as a
    // missing class.
    EXPECT_THROW(kx::readDesignRoot("object", {QStringLiteral("TDataModule")}), EParserError);
}

} // namespace
