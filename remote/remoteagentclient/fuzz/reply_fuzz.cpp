// Fuzz harness of the agent's JSON replies: the input is the JSON text of
// one value as a Result or Callback frame carries it (a one-element array).
// The value goes to every reader of the agent's flat lists and to the
// callbacks that take the agent's messages.
#include "RAClientProxy.h"

#include "rezaveza/Wire.h"

#include <cstddef>
#include <cstdint>

using namespace RAClientProxy;

namespace {

// Listeners that take everything, so that each callback runs all of its way.
class Listener : public TInterfacedObject, public IFileListener, public IFileIteration, public IProgressListener {
public:
    KX_INTERFACES(IFileListener, IFileIteration, IProgressListener)
    bool Overwrite(const QString&, TDateTime, std::int64_t, TDateTime, std::int64_t) override { return true; }
    void PreCopy(const QString&, const QString&, const QString&, std::int64_t) override {}
    std::uint8_t BytesCopied(const QString&, const QString&, const QString&, std::int64_t, std::int64_t,
                             QIODevice*) override
    {
        return 1;
    }
    bool ContinueOnError(const QString&, const QString&) override { return true; }
    void Deleted(const QString&, const QString&) override {}
    std::uint8_t Accept(const QString&, const QString&, bool, std::int32_t&) override { return 1; }
    void Changed(IProgressListenerControl, const QString&) override {}
    void Completed() override {}
    bool Abort() override { return false; }
};

void execute(TVEVizerivCallback* callback, const QJsonValue& value, int times)
{
    IPtr<TVEVizerivCallback> hold(callback);
    for (int i = 0; i < times; ++i) {
        try {
            (void)hold->Execute(value);
        } catch (const Exception&) {
            // A message the callback refuses: the agent hears the error.
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QJsonValue value;
    try {
        value = rezaveza::decodeJson(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const rezaveza::ERUDProtocolError&) {
        return 0;
    }
    (void)rezaveza::jsonValueText(value);
    // A reader refuses a malformed list with an exception of the class
    // library (a time stamp out of range, say); anything else is a finding.
    const auto refused = [](auto read) {
        try {
            read();
        } catch (const Exception&) {
        }
    };
    refused([&] { (void)ReadFileList(value, true); });
    refused([&] { (void)ReadFileList(value, false); });
    refused([&] {
        QList<TRAListedFile> entries;
        (void)ReadFileListEx(value, entries);
    });
    refused([&] { (void)ReadEnvList(value); });
    refused([&] {
        TRAXcodeSDKInfoArray sdks;
        (void)ReadXcodeSDKList(value, sdks);
    });
    refused([&] {
        TRADeviceInfoArray devices;
        (void)ReadDeviceList(value, devices);
    });
    refused([&] {
        TRAProvisionProfileInfoArray profiles;
        (void)ReadProvisionProfileList(value, profiles);
    });

    execute(new TAuthenticationCallBack(QStringLiteral("client"), QStringLiteral("127.0.0.1")), value, 2);
    const IPtr<Listener> listener(new Listener);
    const IPtr<IFileListener> files(listener.get());
    for (const IPtr<IFileListener>& l : {IPtr<IFileListener>(), files}) {
        execute(new TPutFileListenerCallBack(l, QStringLiteral("agent"), 100, QStringLiteral("a.txt"),
                                             QStringLiteral("dir")),
                value, 2);
        execute(new TRemoveFileListenerCallBack(l, l ? IPtr<IFileIteration>(listener.get()) : nullptr), value, 1);
    }
    execute(new TProgressListenerCallBack(nullptr), value, 1);
    execute(new TProgressListenerCallBack(IPtr<IProgressListener>(listener.get())), value, 1);
    return 0;
}
