// The web module read from its form file with its actions (each field of
// an action, a producer named by an action), written back with its
// components and its own class name, and read again to the same text.
#include "duvevidar/WebModule.h"
#include "duvevidar/Producers.h"

#include "loom/DesignInfo.h"
#include "rtl/ObjectStream.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks that a module survives the trip from form text to objects and back. The fixture registers
// the classes, turns the text to binary and reads it into a plain TWebModule, and the tests look
// at the result or write it out again. The form leaves out properties that have their default
// value, and its second action names a producer that appears further down.
const char kWebModule[] = R"(object OrdersModule: TOrdersModule
  OldCreateOrder = False
  Actions = <
    item
      Default = True
      Name = 'DefaultHandler'
      PathInfo = '/'
      OnAction = OrdersModuleDefaultHandlerAction
    end
    item
      Enabled = False
      MethodType = mtPost
      Name = 'Orders'
      PathInfo = '/orders'
      Producer = PageProducer1
    end>
  Left = 271
  Top = 114
  Height = 230
  Width = 415
  object PageProducer1: TPageProducer
    Left = 60
    Top = 11
  end
end
)";

// Registers both sets of classes around each test: the form holds a TPageProducer as well as the
// web module.
class WebModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        duvevidar::RegisterWebModuleClasses();
        duvevidar::RegisterProducerClasses();
    }
    void TearDown() override
    {
        // Each registration is released once, so the counts are level again before the next test.
        duvevidar::UnregisterProducerClasses();
        duvevidar::UnregisterWebModuleClasses();
    }
    static std::unique_ptr<TWebModule> read(const QByteArray& text)
    {
        // The module is made by hand and filled by the reader, so the form's class, TOrdersModule,
        // needs no class of its own here.
        auto module = std::make_unique<TWebModule>();
        const QByteArray binary = ObjectTextToBinary(text);
        ReadRootComponent(binary, 0, module.get());
        // Written back under the module's own class, as its designer does.
        SetStreamClassName(module.get(), QString::fromUtf8(ReadRootClassName(binary)));
        return module;
    }
    static QByteArray write(TWebModule& module)
    {
        // Line ends are made the same, so the expected lines can end in a plain line break.
        return ObjectBinaryToText(WriteRootComponent(module)).replace("\r\n", "\n");
    }
};

TEST_F(WebModuleTest, AModuleReadsWithItsActions)
{
    std::unique_ptr<TWebModule> module;
    ASSERT_NO_THROW(module = read(kWebModule));
    EXPECT_EQ(module->Name(), QStringLiteral("OrdersModule"));
    EXPECT_EQ(module->Height, 230);
    EXPECT_EQ(module->Width, 415);
    ASSERT_EQ(module->Actions().Count(), 2);
    const TWebActionItem* first = module->Actions().Items(0);
    EXPECT_TRUE(first->Default);
    EXPECT_TRUE(first->Enabled);
    // The first item names no method and keeps the initial mtAny; Enabled is left at true in the
    // same way.
    EXPECT_EQ(first->MethodType, mtAny);
    EXPECT_EQ(first->Name, QStringLiteral("DefaultHandler"));
    EXPECT_EQ(first->PathInfo, QStringLiteral("/"));
    EXPECT_EQ(first->OnAction, QStringLiteral("OrdersModuleDefaultHandlerAction"));
    EXPECT_FALSE(first->Producer);
    const TWebActionItem* second = module->Actions().Items(1);
    EXPECT_FALSE(second->Default);
    EXPECT_FALSE(second->Enabled);
    EXPECT_EQ(second->MethodType, mtPost);
    // The text names PageProducer1 before the object itself appears, so this also shows that a
    // reference ahead of its target is resolved.
    EXPECT_EQ(second->Producer, module->FindComponent(QStringLiteral("PageProducer1")));
    EXPECT_TRUE(second->OnAction.isEmpty());
}

TEST_F(WebModuleTest, AModuleIsWrittenBackWithNothingLost)
{
    const std::unique_ptr<TWebModule> module = read(kWebModule);
    const QByteArray written = write(*module);
    // Lines are looked for one by one because the text is not the same as the input: OnAction is
    // read as a bare name and written as a quoted string.
    for (const char* line :
         {"object OrdersModule: TOrdersModule\n", "  OldCreateOrder = False\n", "  Actions = <",
          "      Default = True\n", "      Name = 'DefaultHandler'\n", "      PathInfo = '/'\n",
          "      OnAction = 'OrdersModuleDefaultHandlerAction'\n", "      Enabled = False\n",
          "      MethodType = mtPost\n", "      Name = 'Orders'\n", "      PathInfo = '/orders'\n",
          "      Producer = PageProducer1\n", "  Left = 271\n", "  Top = 114\n", "  Height = 230\n", "  Width = 415\n",
          "  object PageProducer1: TPageProducer\n", "    Left = 60\n", "    Top = 11\n"})
        EXPECT_TRUE(written.contains(line)) << line << "in:\n" << written.constData();
    std::unique_ptr<TWebModule> again;
    // Reading the written text also proves that the quoted handler name is accepted.
    ASSERT_NO_THROW(again = read(written)) << written.constData();
    // Compared with the first written text and not with kWebModule, whose handler name has no
    // quotes. A second trip must change nothing.
    EXPECT_EQ(write(*again), written);
}

TEST_F(WebModuleTest, AModuleWithoutActionsWritesNone)
{
    TWebModule module;
    module.SetName(QStringLiteral("WebModule1"));
    const QByteArray written = write(module);
    // The Stored test of the property leaves out the empty list.
    EXPECT_FALSE(written.contains("Actions")) << written.constData();
    // This module did not go through read(), so no other stream class name was set and it is
    // written as TWebModule.
    EXPECT_TRUE(written.startsWith("object WebModule1: TWebModule\n")) << written.constData();
}

} // namespace
