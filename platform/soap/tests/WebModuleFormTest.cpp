// The SOAP server application's web module form: its actions and the
// dispatcher, invoker and publisher with what the form holds for them,
// read into the web module, written back with nothing lost and read again
// to the same text.
#include "soap/SOAPComponents.h"

#include "duvevidar/WebModule.h"
#include "loom/DesignInfo.h"
#include "rtl/ObjectStream.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const char kSoapWebModule[] = R"(object WebModule1: TWebModule1
  OldCreateOrder = False
  Actions = <
    item
      Default = True
      Name = 'DefaultHandler'
      PathInfo = '/'
      OnAction = WebModule1DefaultHandlerAction
    end>
  Left = 271
  Top = 114
  Height = 230
  Width = 415
  object HTTPSoapDispatcher1: THTTPSoapDispatcher
    Dispatcher = HTTPSoapPascalInvoker1
    WebDispatch.PathInfo = 'soap*'
    Left = 60
    Top = 11
  end
  object HTTPSoapPascalInvoker1: THTTPSoapPascalInvoker
    Converter.Options = [soSendMultiRefObj, soTryAllSchema, soUTF8InHeader]
    Left = 60
    Top = 67
  end
  object WSDLHTMLPublish1: TWSDLHTMLPublish
    WebDispatch.MethodType = mtAny
    WebDispatch.PathInfo = 'wsdl*'
    PublishOptions = [poUTF8ContentType]
    AdminEnabled = False
    Left = 60
    Top = 123
  end
end
)";

class WebModuleFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        duvevidar::RegisterWebModuleClasses();
        RegisterClass<TOPToSoapDomConvert>(TOPToSoapDomConvert::Class());
        RegisterClass<THTTPSoapDispatcher>(THTTPSoapDispatcher::Class());
        RegisterClass<THTTPSoapPascalInvoker>(THTTPSoapPascalInvoker::Class());
        RegisterClass<TWSDLHTMLPublish>(TWSDLHTMLPublish::Class());
    }
    void TearDown() override
    {
        for (TPersistentClass c : {TWSDLHTMLPublish::Class(), THTTPSoapPascalInvoker::Class(),
                                   THTTPSoapDispatcher::Class(), TOPToSoapDomConvert::Class()})
            UnRegisterClass(c);
        duvevidar::UnregisterWebModuleClasses();
    }
    static std::unique_ptr<TWebModule> read(const QByteArray& text)
    {
        auto module = std::make_unique<TWebModule>();
        const QByteArray binary = ObjectTextToBinary(text);
        ReadRootComponent(binary, 0, module.get());
        // Written back under the module's own class, as its designer does.
        SetStreamClassName(module.get(), QString::fromUtf8(ReadRootClassName(binary)));
        return module;
    }
    static QByteArray write(TWebModule& module)
    {
        return ObjectBinaryToText(WriteRootComponent(module)).replace("\r\n", "\n");
    }
};

TEST_F(WebModuleFormTest, TheServerComponentsReadWithWhatTheFormHolds)
{
    std::unique_ptr<TWebModule> module;
    ASSERT_NO_THROW(module = read(kSoapWebModule));
    ASSERT_EQ(module->Actions().Count(), 1);
    EXPECT_EQ(module->Actions().Items(0)->Name, QStringLiteral("DefaultHandler"));
    auto* dispatcher = dynamic_cast<THTTPSoapDispatcher*>(module->FindComponent(QStringLiteral("HTTPSoapDispatcher1")));
    auto* invoker =
        dynamic_cast<THTTPSoapPascalInvoker*>(module->FindComponent(QStringLiteral("HTTPSoapPascalInvoker1")));
    auto* publisher = dynamic_cast<TWSDLHTMLPublish*>(module->FindComponent(QStringLiteral("WSDLHTMLPublish1")));
    ASSERT_TRUE(dispatcher && invoker && publisher);
    EXPECT_EQ(dispatcher->Dispatcher, invoker);
    EXPECT_EQ(dispatcher->WebDispatch.PathInfo, QStringLiteral("soap*"));
    ASSERT_TRUE(invoker->Converter);
    const QStringList options = ConverterOptionNames();
    EXPECT_EQ(invoker->Converter->Options, (1ull << options.indexOf(QStringLiteral("soSendMultiRefObj")))
                                               | (1ull << options.indexOf(QStringLiteral("soTryAllSchema")))
                                               | (1ull << options.indexOf(QStringLiteral("soUTF8InHeader"))));
    EXPECT_EQ(publisher->WebDispatch.MethodType, mtAny);
    EXPECT_EQ(publisher->WebDispatch.PathInfo, QStringLiteral("wsdl*"));
    EXPECT_EQ(publisher->PublishOptions, 1u);
    EXPECT_FALSE(publisher->AdminEnabled);
    // The invoker's converter is part of it, not a component of the module.
    EXPECT_EQ(module->ComponentCount(), 3);
}

TEST_F(WebModuleFormTest, TheFormIsWrittenBackWithNothingLost)
{
    const std::unique_ptr<TWebModule> module = read(kSoapWebModule);
    const QByteArray written = write(*module);
    // Every line of the form is written back (the order of a component's
    // lines may differ, the dispatcher's method is named where it was not,
    // the handler is written as a string).
    QList<QByteArray> lines = written.split('\n');
    for (QByteArray& line : lines) line = line.trimmed();
    for (QByteArray line : QByteArray(kSoapWebModule).split('\n')) {
        line = line.trimmed();
        if (line.startsWith("OnAction = ")) line = "OnAction = '" + line.mid(11) + "'";
        EXPECT_TRUE(lines.contains(line)) << line.constData() << "\nin:\n" << written.constData();
    }
    std::unique_ptr<TWebModule> again;
    ASSERT_NO_THROW(again = read(written)) << written.constData();
    EXPECT_EQ(write(*again), written);
}

} // namespace
