// The component clipboard, default property drawing and the forcing
// component editors.
#include "mdformdesigner/ZuvEditors.h"

#include "MdFormDesignerLog.h"

#include "hostcore/Registrations.h"
#include "loom/Classes.h"
#include "rtl/ObjectStream.h"
#include "zuv/Registration.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace ZuvEditors {

// Empty until initialization() runs, so no copy, paste or drop test may come before it.
QString CF_COMPONENTS;
QString CF_COMPONENT;

namespace {
// The ZUV classes in the class registry, taken away before the package
// (and with it, maybe, the library that made them) goes.
kx::RegistrationHandle gZuvClasses;
} // namespace

void initialization()
{
    CF_COMPONENTS = QString::fromLatin1(kComponentsMimeType);
    CF_COMPONENT = QString::fromLatin1(kComponentMimeType);
    Zuv::RegisterZuvClasses();
    // The handle undoes the registration when it is reset, so it is made right after the
    // registration it belongs to.
    gZuvClasses = kx::RegistrationHandle([] { Zuv::UnregisterZuvClasses(); });
}

void finalization() { gZuvClasses.reset(); }

namespace {

QByteArray streamBytes(const TMemoryStream& stream) { return stream.ToByteArray(); }

std::unique_ptr<TMemoryStream> streamOf(const QByteArray& bytes)
{
    auto s = std::make_unique<TMemoryStream>();
    s->Write(bytes.constData(), bytes.size());
    // Back to the start, as writing left the position at the end.
    s->SetPosition(0);
    return s;
}

// The clipboard, or null when the process has no GUI.
QClipboard* clipboard()
{
    // A plain QCoreApplication fails this cast; asking QGuiApplication for a clipboard needs a GUI
    // application.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

} // namespace

QByteArray ComponentStreamToText(TMemoryStream& stream)
{
    // Takes the whole stream, wherever its position stands.
    const QByteArray bytes = streamBytes(stream);
    qsizetype pos = 0;
    QByteArray text;
    // Entries while the next byte is not the end byte; a stream left open
    // ends with its data.
    while (pos < bytes.size() && bytes[pos] != '\0') {
        text += ObjectBinaryToText(bytes, pos);
        // Moves on after each converted entry, so if a later one throws, the position marks the
        // end of the last good one.
        stream.SetPosition(pos);
    }
    text += '\0';
    return text;
}

// Offers the components as binary and as text. If the text conversion fails, the binary form still
// reaches the clipboard and the error goes on to the caller. Without a clipboard the data is
// simply freed.
void CopyStreamToClipboard(TMemoryStream& stream)
{
    QClipboard* cb = clipboard();
    auto data = std::make_unique<QMimeData>();
    data->setData(CF_COMPONENTS, streamBytes(stream));
    stream.SetPosition(0);
    QByteArray text;
    try {
        text = ComponentStreamToText(stream);
    } catch (...) {
        // The clipboard takes ownership of the data, hence release().
        if (cb) cb->setMimeData(data.release());
        throw;
    }
    data->setData(QStringLiteral("text/plain"), text);
    if (cb) cb->setMimeData(data.release());
    qCDebug(lcMdFormDesigner) << "copied" << stream.Size() << "bytes of components";
}

// Gives at most 255 characters, because the last byte taken is overwritten with zero. With 300
// bytes and pos 100, 200 bytes are taken and 199 remain; at or past the end the result is empty. A
// zero byte inside cuts it shorter.
QString PeekClipboardText(const QByteArray& text, qsizetype pos)
{
    const qsizetype n = std::min<qsizetype>(256, text.size() - pos);
    if (n <= 0) return {};
    QByteArray buffer = text.mid(pos, n);
    buffer[n - 1] = '\0';
    return QString::fromLatin1(buffer.constData(), qsizetype(qstrnlen(buffer.constData(), size_t(n))));
}

// Converts objects written one after another until what follows no longer looks like one. Text
// without any object gives a stream holding just the end byte, which reads back as no components.
std::unique_ptr<TMemoryStream> ClipboardTextToStream(const QByteArray& text)
{
    QByteArray out;
    qsizetype pos = 0;
    while (pos < text.size() && PossibleStream(PeekClipboardText(text, pos))) out += ObjectTextToBinary(text, pos);
    out += '\0';
    return streamOf(out);
}

// Binary data is preferred to text. The result is not null even without a clipboard: it is then a
// stream with nothing but the end byte, and PasteComponents() relies on that.
std::unique_ptr<TMemoryStream> GetClipboardStream()
{
    QClipboard* cb = clipboard();
    const QMimeData* data = cb ? cb->mimeData() : nullptr;
    if (data && data->hasFormat(CF_COMPONENTS)) return streamOf(data->data(CF_COMPONENTS));
    QByteArray text;
    if (data)
        text = data->hasFormat(QStringLiteral("text/plain")) ? data->data(QStringLiteral("text/plain"))
                                                             : data->text().toUtf8();
    return ClipboardTextToStream(text);
}

std::vector<std::unique_ptr<TComponent>> ReadComponentStream(const QByteArray& stream)
{
    Zuv::TZuvClassGroupScope group;
    std::vector<std::unique_ptr<TComponent>> read;
    qsizetype pos = 0;
    while (pos < stream.size() && stream[pos] != '\0') {
        // With entries of 50 and 30 bytes, the first pass reads from 0 to 50, the second from 50
        // to 80, and the zero byte at 80 ends the loop. The text made along the way is thrown
        // away. If a later entry fails, the vector frees the components already read.
        const qsizetype start = pos;
        ObjectBinaryToText(stream, pos); // bounds the entry and checks it
        read.emplace_back(ReadRootComponent(stream.mid(start, pos - start), 0, nullptr));
    }
    return read;
}

namespace {

void fillText(Zuv::TCanvas& canvas, const Zuv::TRectF& rect, const QString& text)
{
    canvas.FillText(rect, text, true, 1.0, 0, Zuv::TTextAlign::Leading, Zuv::TTextAlign::Center);
}

} // namespace

void DefaultPropertyDrawName(TPropertyEditor& prop, Zuv::TCanvas& canvas, const Zuv::TRectF& rect)
{
    fillText(canvas, rect, prop.GetName());
}

void DefaultPropertyDrawValue(TPropertyEditor& prop, Zuv::TCanvas& canvas, const Zuv::TRectF& rect)
{
    fillText(canvas, rect, prop.GetValue());
}

// The unnamed flag has no influence on the drawing.
void DefaultPropertyListDrawValue(const QString& value, Zuv::TCanvas& canvas, const Zuv::TRectF& rect, bool)
{
    fillText(canvas, rect, value);
}

namespace {

template <class T>
TComponentEditorClassInfo editorClass(const char* name)
{
    TComponentEditorClassInfo c;
    c.ClassName = QString::fromLatin1(name);
    c.Create = [](TComponent* component, const IPtr<IDesigner>& designer) -> TBaseComponentEditor* {
        return new T(component, designer);
    };
    return c;
}

} // namespace

const TComponentEditorClassInfo TForceOnClickEditor::Class = editorClass<TForceOnClickEditor>("TForceOnClickEditor");
const TComponentEditorClassInfo TForceOnSwitchEditor::Class = editorClass<TForceOnSwitchEditor>("TForceOnSwitchEditor");

void TForceOnClickEditor::Edit()
{
    if (!component_) return;
    IPtr<IDesignerSelections> one(new TDesignerSelections);
    one->Add(component_.data());
    // Forgets a match from an earlier call; CheckEdit() would otherwise keep it.
    FProp = nullptr;
    GetComponentProperties(one, designer_, [this](const IPtr<IProperty>& p) { CheckEdit(p); });
    // The row goes before its Edit runs: the handler may change the selection.
    const IPtr<IProperty> prop = std::move(FProp);
    // Does nothing if the component has no property of that name.
    if (prop) prop->Edit();
}

// Keeps the first match and ignores the rest. Letter case does not count, so "onclick" finds
// "OnClick".
void TForceOnClickEditor::CheckEdit(const IPtr<IProperty>& prop)
{
    if (!FProp && prop && prop->GetName().compare(QLatin1String(eventName_), Qt::CaseInsensitive) == 0) FProp = prop;
}

} // namespace ZuvEditors
