// The built-in proxy writers: one client class per server class, each
// method a call of the server method through a command (ProxyWriters.h).
#include "ProxyWriters.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>

namespace rezaveza {

namespace {

using D = TRUDParameterDirection;
using T = TRUDDataType;

// One registered output style. cpp chooses between C++ and Pascal text, rest between the REST and
// the RUD classes that this text uses.
struct Flavour {
    QString name;
    bool cpp;
    bool rest;
};

// The order here is the order in which the names are registered. Entries with equal flags produce
// the same text: "Ornith REST" and "Object Pascal REST" differ in name only.
const QList<Flavour>& flavours()
{
    static const QList<Flavour> l{
        {QStringLiteral("Object Pascal REST"), false, true}, {QStringLiteral("Corvane REST"), true, true},
        {QStringLiteral("Object Pascal RUD"), false, false}, {QStringLiteral("Corvane RUD"), true, false},
        {QStringLiteral("Ornith RUD"), false, false},        {QStringLiteral("Ornith REST"), false, true}};
    return l;
}

// The declared type in Pascal. A type without a case of its own, JsonValue and Unknown among them,
// becomes TJSONValue. This function, cppType and accessor must treat a type alike, or the
// generated code assigns a value to a variable of another type.
QString pascalType(T t)
{
    switch (t) {
    case T::WideString: return QStringLiteral("string");
    case T::Int32: return QStringLiteral("Integer");
    case T::Int64: return QStringLiteral("Int64");
    case T::Boolean: return QStringLiteral("Boolean");
    case T::Stream: return QStringLiteral("TStream");
    case T::Callback: return QStringLiteral("TRUDCallback");
    default: return QStringLiteral("TJSONValue");
    }
}

// The C++ counterpart of pascalType. Streams, callbacks and JSON values are objects and so become
// pointers, while the rest are plain values.
QString cppType(T t)
{
    switch (t) {
    case T::WideString: return QStringLiteral("System::UnicodeString");
    case T::Int32: return QStringLiteral("int");
    case T::Int64: return QStringLiteral("__int64");
    case T::Boolean: return QStringLiteral("bool");
    case T::Stream: return QStringLiteral("TStream*");
    case T::Callback: return QStringLiteral("TRUDCallback*");
    default: return QStringLiteral("TJSONValue*");
    }
}

// The value accessor's name, and whether reading it takes the owner flag.
QString accessor(T t)
{
    // The result is appended to "Set" or "Get": Int32 gives SetInt32 and GetInt32, and Callback
    // gives SetCallbackValue. The default matches the JSON default of the two type functions.
    switch (t) {
    case T::WideString: return QStringLiteral("WideString");
    case T::Int32: return QStringLiteral("Int32");
    case T::Int64: return QStringLiteral("Int64");
    case T::Boolean: return QStringLiteral("Boolean");
    case T::Stream: return QStringLiteral("Stream");
    case T::Callback: return QStringLiteral("CallbackValue");
    default: return QStringLiteral("JSONValue");
    }
}
// For these types the generated getter receives FInstanceOwner, as in GetStream(FInstanceOwner);
// an Int32 is read by a plain GetInt32. JsonValue and Unknown are both listed because accessor
// maps both to JSONValue.
bool takesOwner(T t) { return t == T::Stream || t == T::JsonValue || t == T::Unknown; }

// Drops a leading T before adding its own: "TOrders" and "Orders" both give "TOrdersClient", a
// clash that Prepare reports. A class named just "T" keeps its letter and gives "TTClient".
QString clientClassName(const QString& serverClass)
{
    const QString base =
        serverClass.startsWith(QLatin1Char('T')) && serverClass.size() > 1 ? serverClass.mid(1) : serverClass;
    return QLatin1Char('T') + base + QStringLiteral("Client");
}

// Looking at the last parameter is enough, because ProxyMetadataFromParameterRows refuses any
// parameter after a result.
bool hasResult(const TDSProxyMethod& m)
{
    return !m.Parameters.isEmpty() && m.Parameters.last().Direction == D::Return;
}

// Prepare stores the classes and the unit name, and Write turns them into source text. Each output
// is built as one string in memory and then sent to its stream in a single call. Until Prepare has
// run there are no classes, and the text would be an empty unit without a name.
class Writer : public TDSCustomExtendedProxyWriter {
public:
    explicit Writer(Flavour f) : f_(std::move(f)) {}

    TDSProxyWriterProperties Properties() const override
    {
        // The unit lists mix commas and semicolons. The code generators below accept either:
        // pascal() turns semicolons into commas, and cppHeader() splits at both.
        if (f_.cpp)
            return {QStringLiteral("C++"), f_.rest ? QStringLiteral("Rezaveza.DSClientRest")
                                                   : QStringLiteral("Data.RUDCommon; Data.RUDClient")};
        return {QStringLiteral("Pascal"), f_.rest ? QStringLiteral("System.JSON, Rezaveza.DSClientRest")
                                                  : QStringLiteral("System.JSON, Data.RUDCommon; Data.RUDClient")};
    }

    void Prepare(const TDSProxyMetadata& metadata, const QString& unitName) override
    {
        // Starts afresh, so that one writer can be prepared again for other metadata. The class
        // list and the name list are filled in step: classNames_[i] is the client name of
        // classes_[i].
        classes_.clear();
        classNames_.clear();
        QSet<QString> seen;
        for (const TDSProxyClass& c : metadata) {
            // The server's own administration class is the proxies' base.
            if (c.Name.compare(QLatin1String("DSAdmin"), Qt::CaseInsensitive) == 0) continue;
            const QString name = clientClassName(c.Name);
            // Compared in lower case since Pascal does not tell "TOrdersClient" from
            // "TordersClient". The rule holds for C++ output as well, although that language would
            // accept both.
            if (seen.contains(name.toLower()))
                throw EDSProxyException(QStringLiteral("Two server classes give the client class %1").arg(name));
            seen.insert(name.toLower());
            classes_.append(c);
            classNames_ << name;
        }
        unit_ = unitName;
    }

    QStringList FileNames(const QString& directory, const QString& unitName) const override
    {
        // The suffix is appended rather than replaced, so a dotted unit keeps all its parts:
        // "My.Proxy" in directory "out" gives "out/My.Proxy.pas". The names come in the order of
        // StreamIds, which the generator depends on when it pairs the two lists.
        const QString base = directory.isEmpty() ? unitName : QDir(directory).filePath(unitName);
        if (f_.cpp) return {base + QStringLiteral(".h"), base + QStringLiteral(".cpp")};
        return {base + QStringLiteral(".pas")};
    }

    QStringList StreamIds() const override
    {
        // One id for each file name, in the same order. Pascal keeps interface and implementation
        // in a single file and so has just one.
        if (f_.cpp) return {QStringLiteral("interface"), QStringLiteral("implementation")};
        return {QStringLiteral("implementation")};
    }

    void Write(const QList<QIODevice*>& streams) override
    {
        // The streams are taken by position, so the count is checked before the first one is used.
        if (streams.size() != StreamIds().size())
            throw EDSProxyException(QStringLiteral("The writer needs %1 streams").arg(StreamIds().size()));
        if (f_.cpp) {
            // Slot 0 is the header and slot 1 the source, as in FileNames and StreamIds.
            put(streams[0], cppHeader());
            put(streams[1], cppSource());
        } else put(streams[0], pascal());
    }

private:
    static void put(QIODevice* s, const QString& text)
    {
        // The length is compared in bytes after the conversion to UTF-8, not in characters. A
        // partial write counts as a failure.
        const QByteArray bytes = text.toUtf8();
        if (s->write(bytes) != bytes.size())
            throw EDSProxyException(QStringLiteral("Cannot write the client classes: %1").arg(s->errorString()));
    }

    // The ancestor of every generated class. The generated bodies expect it to supply
    // CreateCommand in the REST case, FRUDConnection otherwise, and FInstanceOwner in both.
    QString base() const { return f_.rest ? QStringLiteral("TDSAdminRestClient") : QStringLiteral("TDSAdminClient"); }
    QString command() const { return f_.rest ? QStringLiteral("TDSRestCommand") : QStringLiteral("TRUDCommand"); }

    // ---- Pascal ----
    QString pascalSignature(const TDSProxyMethod& m, const QString& owner) const
    {
        // Serves both the declaration, with an empty owner, and the implementation head, so the
        // two cannot drift apart. For the owner "TOrdersClient" it may give "function
        // TOrdersClient.Find(Id: Integer; out Name: string): Boolean;".
        QStringList params;
        for (const TDSProxyParameter& p : m.Parameters) {
            // The result is not a parameter in the signature; it appears as the function's type
            // below.
            if (p.Direction == D::Return) continue;
            const QString mode = p.Direction == D::Out     ? QStringLiteral("out ")
                                 : p.Direction == D::InOut ? QStringLiteral("var ")
                                                           : QString();
            params << mode + p.Name + QStringLiteral(": ") + pascalType(p.DataType);
        }
        // A method without parameters gets no parentheses, not an empty pair.
        const QString list =
            params.isEmpty() ? QString() : QLatin1Char('(') + params.join(QStringLiteral("; ")) + QLatin1Char(')');
        const QString name = owner.isEmpty() ? m.Name : owner + QLatin1Char('.') + m.Name;
        if (hasResult(m))
            return QStringLiteral("function ") + name + list + QStringLiteral(": ")
                   + pascalType(m.Parameters.last().DataType) + QLatin1Char(';');
        return QStringLiteral("procedure ") + name + list + QLatin1Char(';');
    }

    QString pascal() const
    {
        // A Pascal uses clause separates units by commas only, hence the replacement.
        QString s = QStringLiteral("unit %1;\r\n\r\n// Client classes of the RezaVeza server's "
                                   "methods.\r\n\r\ninterface\r\n\r\nuses\r\n  System.Classes, %2;\r\n\r\n")
                        .arg(unit_, Properties().UsedUnits.replace(QLatin1Char(';'), QLatin1Char(',')));
        // A type keyword with no declaration after it does not compile, so it is left out when
        // there are no classes.
        if (!classes_.isEmpty()) s += QStringLiteral("type\r\n");
        for (qsizetype i = 0; i < classes_.size(); ++i) {
            s += QStringLiteral("  %1 = class(%2)\r\n  public\r\n").arg(classNames_[i], base());
            for (const TDSProxyMethod& m : classes_[i].Methods)
                s += QStringLiteral("    ") + pascalSignature(m, {}) + QStringLiteral("\r\n");
            s += QStringLiteral("  end;\r\n\r\n");
        }
        s += QStringLiteral("implementation\r\n\r\n");
        // Second pass over the same classes, now for the bodies. Both passes use the same index
        // into the class list and the name list.
        for (qsizetype i = 0; i < classes_.size(); ++i) {
            for (const TDSProxyMethod& m : classes_[i].Methods) {
                // LCommand is a local variable of each generated method. The reserved words
                // include it, so a parameter cannot take the same name.
                s += pascalSignature(m, classNames_[i])
                     + QStringLiteral("\r\nvar\r\n  LCommand: %1;\r\nbegin\r\n").arg(command());
                // The command text carries the server's own class name, not the client name:
                // 'TOrders.Find' inside TOrdersClient.
                if (f_.rest)
                    s += QStringLiteral("  LCommand := CreateCommand('%1.%2');\r\n").arg(classes_[i].Name, m.Name);
                else
                    s += QStringLiteral("  LCommand := FRUDConnection.CreateCommand;\r\n  LCommand.CommandType := "
                                        "'RezaVeza.ServerMethod';\r\n"
                                        "  LCommand.Text := '%1.%2';\r\n")
                             .arg(classes_[i].Name, m.Name);
                // The command is created before the try, so the finally block frees only a command
                // that exists.
                s += QStringLiteral("  try\r\n    LCommand.Prepare;\r\n");
                // k counts all parameters, including those skipped here, because the command's
                // indexes follow the complete list. With an in parameter at 0, an out at 1 and an
                // in at 2, the lines set 0 and 2.
                for (qsizetype k = 0; k < m.Parameters.size(); ++k) {
                    const TDSProxyParameter& p = m.Parameters[k];
                    // The first arg call fills the index, the second the other three places at
                    // once. A stream "Data" at index 2 gives
                    // "LCommand.Parameters[2].Value.SetStream(Data, FInstanceOwner);", while other
                    // types get no second argument.
                    if (p.Direction == D::In || p.Direction == D::InOut)
                        s += QStringLiteral("    LCommand.Parameters[%1].Value.Set%2(%3%4);\r\n")
                                 .arg(k)
                                 .arg(accessor(p.DataType), p.Name,
                                      p.DataType == T::Stream ? QStringLiteral(", FInstanceOwner") : QString());
                }
                s += f_.rest ? QStringLiteral("    LCommand.Execute;\r\n")
                             : QStringLiteral("    LCommand.ExecuteUpdate;\r\n");
                // Values are read back after the call and before the finally block frees the
                // command. In/out parameters take part in both loops.
                for (qsizetype k = 0; k < m.Parameters.size(); ++k) {
                    const TDSProxyParameter& p = m.Parameters[k];
                    if (p.Direction == D::In) continue;
                    // A Boolean result at index 1 becomes "Result :=
                    // LCommand.Parameters[1].Value.GetBoolean;". Getters without the owner flag
                    // get no parentheses, which Pascal allows.
                    s += QStringLiteral("    %1 := LCommand.Parameters[%2].Value.Get%3%4;\r\n")
                             .arg(p.Direction == D::Return ? QStringLiteral("Result") : p.Name)
                             .arg(k)
                             .arg(accessor(p.DataType),
                                  takesOwner(p.DataType) ? QStringLiteral("(FInstanceOwner)") : QString());
                }
                s += QStringLiteral("  finally\r\n    LCommand.Free;\r\n  end;\r\nend;\r\n\r\n");
            }
        }
        return s + QStringLiteral("end.\r\n");
    }

    // ---- C++ ----
    QString cppSignature(const TDSProxyMethod& m, const QString& owner) const
    {
        // Used for declaration and definition like its Pascal counterpart. A method might read
        // "bool __fastcall TOrdersClient::Find(int Id, System::UnicodeString &Name)". The
        // parentheses stay even when there are no parameters.
        QStringList params;
        for (const TDSProxyParameter& p : m.Parameters) {
            if (p.Direction == D::Return) continue;
            // Out and in/out both become references, as C++ has no separate form for them. For an
            // object type this is a reference to the pointer, "TStream* &Data", so the method can
            // hand back another object.
            params << cppType(p.DataType) + (p.Direction == D::In ? QStringLiteral(" ") : QStringLiteral(" &"))
                          + p.Name;
        }
        const QString result = hasResult(m) ? cppType(m.Parameters.last().DataType) : QStringLiteral("void");
        const QString name = owner.isEmpty() ? m.Name : owner + QStringLiteral("::") + m.Name;
        return result + QStringLiteral(" __fastcall ") + name + QLatin1Char('(') + params.join(QStringLiteral(", "))
               + QLatin1Char(')');
    }

    QString connectionType() const
    {
        // The constructor's declaration in the header and its definition in the source both take
        // the type from here, so they agree.
        return f_.rest ? QStringLiteral("TDSRestConnection") : QStringLiteral("TRUDConnection");
    }

    QString cppHeader() const
    {
        // Dots are not allowed in a macro name: the unit "My.Proxy" gets the guard "My_ProxyH".
        QString guard = unit_;
        guard.replace(QLatin1Char('.'), QLatin1Char('_'));
        QString s =
            QStringLiteral("// Client classes of the RezaVeza server's methods.\r\n#ifndef %1H\r\n#define %1H\r\n\r\n")
                .arg(guard);
        // Each used unit becomes one include. "Data.RUDCommon; Data.RUDClient" is split into two,
        // and trimming removes the blank after the semicolon, which would otherwise end up inside
        // the file name.
        for (QString u : Properties().UsedUnits.split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts))
            s += QStringLiteral("#include \"%1.hpp\"\r\n").arg(u.trimmed());
        s += QStringLiteral("\r\n");
        for (qsizetype i = 0; i < classes_.size(); ++i) {
            // The default for AInstanceOwner stands only in this declaration; C++ does not allow
            // it to be repeated in the definition that cppSource() writes.
            s += QStringLiteral("class %1 : public %2\r\n{\r\npublic:\r\n  __fastcall %1(%3 *AConnection, bool "
                                "AInstanceOwner = true);\r\n")
                     .arg(classNames_[i], base(), connectionType());
            for (const TDSProxyMethod& m : classes_[i].Methods)
                s += QStringLiteral("  ") + cppSignature(m, {}) + QStringLiteral(";\r\n");
            s += QStringLiteral("};\r\n\r\n");
        }
        return s + QStringLiteral("#endif\r\n");
    }

    QString cppSource() const
    {
        // The include is made from the unit name, not from the actual output path. It fits the
        // header name that FileNames proposes; a name changed by the OnGetFileNames callback is
        // not followed here.
        QString s =
            QStringLiteral(
                "// Client classes of the RezaVeza server's methods.\r\n#include <memory>\r\n#include \"%1.h\"\r\n\r\n")
                .arg(unit_);
        for (qsizetype i = 0; i < classes_.size(); ++i) {
            // The constructor only forwards its two arguments to the base class.
            s += QStringLiteral("__fastcall %1::%1(%2 *AConnection, bool AInstanceOwner)\r\n  : %3(AConnection, "
                                "AInstanceOwner)\r\n{\r\n}\r\n\r\n")
                     .arg(classNames_[i], connectionType(), base());
            for (const TDSProxyMethod& m : classes_[i].Methods) {
                s += cppSignature(m, classNames_[i]) + QStringLiteral("\r\n{\r\n");
                // A unique_ptr holds the command, so it is freed on return and on an exception
                // alike; the Pascal text needs try and finally for that.
                if (f_.rest)
                    s += QStringLiteral("  std::unique_ptr<TDSRestCommand> LCommand(CreateCommand(\"%1.%2\"));\r\n")
                             .arg(classes_[i].Name, m.Name);
                else
                    s +=
                        QStringLiteral(
                            "  std::unique_ptr<TRUDCommand> LCommand(FRUDConnection->CreateCommand());\r\n"
                            "  LCommand->CommandType = \"RezaVeza.ServerMethod\";\r\n  LCommand->Text = \"%1.%2\";\r\n")
                            .arg(classes_[i].Name, m.Name);
                s += QStringLiteral("  LCommand->Prepare();\r\n");
                // Same numbering as in pascal(): k is the position in the complete parameter list,
                // with out parameters and the result merely skipped.
                for (qsizetype k = 0; k < m.Parameters.size(); ++k) {
                    const TDSProxyParameter& p = m.Parameters[k];
                    if (p.Direction == D::In || p.Direction == D::InOut)
                        s += QStringLiteral("  LCommand->Parameters->Parameter[%1]->Value->Set%2(%3%4);\r\n")
                                 .arg(k)
                                 .arg(accessor(p.DataType), p.Name,
                                      p.DataType == T::Stream ? QStringLiteral(", FInstanceOwner") : QString());
                }
                s += f_.rest ? QStringLiteral("  LCommand->Execute();\r\n")
                             : QStringLiteral("  LCommand->ExecuteUpdate();\r\n");
                // The return statement is collected here and appended after the loop, so that all
                // out parameters have been assigned before the generated method leaves.
                QString ret;
                for (qsizetype k = 0; k < m.Parameters.size(); ++k) {
                    const TDSProxyParameter& p = m.Parameters[k];
                    if (p.Direction == D::In) continue;
                    // Unlike in Pascal, the parentheses are part of the pattern, since a C++ call
                    // needs them even without an argument: "GetInt32()" against
                    // "GetStream(FInstanceOwner)".
                    const QString value =
                        QStringLiteral("LCommand->Parameters->Parameter[%1]->Value->Get%2(%3)")
                            .arg(k)
                            .arg(accessor(p.DataType),
                                 takesOwner(p.DataType) ? QStringLiteral("FInstanceOwner") : QString());
                    if (p.Direction == D::Return) ret = QStringLiteral("  return ") + value + QStringLiteral(";\r\n");
                    else s += QStringLiteral("  ") + p.Name + QStringLiteral(" = ") + value + QStringLiteral(";\r\n");
                }
                // For a method without a result ret is empty, and the body ends after the last
                // assignment.
                s += ret + QStringLiteral("}\r\n\r\n");
            }
        }
        return s;
    }

    Flavour f_;
    // Set by Prepare; gives the Pascal unit its name, the header its guard and the C++ source its
    // include.
    QString unit_;
    // The server's classes without DSAdmin, under their server names, which the command texts
    // need.
    QList<TDSProxyClass> classes_;
};

} // namespace

// These names are the keys that makeBuiltInWriter looks up; the registry in ProxyGenerator.cpp is
// filled from them.
QStringList builtInWriterNames()
{
    QStringList r;
    for (const Flavour& f : flavours()) r << f.name;
    return r;
}

// The name must match exactly, including case. Each call gives a new writer, so two generators do
// not share prepared classes. The null for an unknown name is turned into an exception by
// GetProxyWriter.
std::unique_ptr<TDSCustomProxyWriter> makeBuiltInWriter(const QString& name)
{
    for (const Flavour& f : flavours()) {
        if (f.name == name) return std::make_unique<Writer>(f);
    }
    return nullptr;
}

// Accepts ASCII letters, digits and underscores, up to 255 characters, with no digit in front:
// "Order2" passes, "2Order" does not. Letters outside ASCII are refused, and so are quotes, dots
// and blanks, which lets the writers put a name into code and string literals unescaped.
bool isProxyIdentifier(const QString& s)
{
    if (s.isEmpty() || s.size() > 255) return false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
    }
    return true;
}

bool isReservedWord(const QString& s)
{
    // Holds the words of both languages, because the metadata is checked before it is known which
    // writer will use it. A server method called "Delete" is therefore refused for Pascal output
    // too. Entries must be in lower case, since the lookup lowers the name first.
    static const QSet<QString> words = [] {
        QSet<QString> w;
        // Some entries are not keywords but names that the generated code uses itself: result,
        // lcommand, aconnection, ainstanceowner and finstanceowner. A parameter with such a name
        // would hide or clash with them. When the writers start to use a new local name, it
        // belongs in this list.
        for (const char* k : {"and",
                              "array",
                              "as",
                              "asm",
                              "begin",
                              "case",
                              "class",
                              "const",
                              "constructor",
                              "destructor",
                              "div",
                              "do",
                              "downto",
                              "else",
                              "end",
                              "except",
                              "exports",
                              "file",
                              "finalization",
                              "finally",
                              "for",
                              "function",
                              "goto",
                              "if",
                              "implementation",
                              "in",
                              "inherited",
                              "initialization",
                              "inline",
                              "interface",
                              "is",
                              "label",
                              "library",
                              "mod",
                              "nil",
                              "not",
                              "object",
                              "of",
                              "or",
                              "out",
                              "packed",
                              "procedure",
                              "program",
                              "property",
                              "raise",
                              "record",
                              "repeat",
                              "resourcestring",
                              "result",
                              "set",
                              "shl",
                              "shr",
                              "string",
                              "then",
                              "threadvar",
                              "to",
                              "try",
                              "type",
                              "unit",
                              "until",
                              "uses",
                              "var",
                              "while",
                              "with",
                              "xor",
                              "lcommand",
                              "auto",
                              "bool",
                              "break",
                              "catch",
                              "char",
                              "continue",
                              "default",
                              "delete",
                              "double",
                              "enum",
                              "explicit",
                              "extern",
                              "false",
                              "float",
                              "friend",
                              "int",
                              "long",
                              "namespace",
                              "new",
                              "operator",
                              "private",
                              "protected",
                              "public",
                              "register",
                              "return",
                              "short",
                              "signed",
                              "sizeof",
                              "static",
                              "struct",
                              "switch",
                              "template",
                              "this",
                              "throw",
                              "true",
                              "typedef",
                              "typename",
                              "union",
                              "unsigned",
                              "using",
                              "virtual",
                              "void",
                              "volatile",
                              "ainstanceowner",
                              "aconnection",
                              "finstanceowner"})
            w.insert(QString::fromLatin1(k));
        return w;
    }();
    // Case is ignored for both languages, so "Begin" and "BEGIN" are refused like "begin".
    return words.contains(s.toLower());
}

bool isUnitName(const QString& s)
{
    if (s.isEmpty()) return false;
    // Every part between dots must be an identifier. "My.Proxy" passes, while "My..Proxy",
    // ".Proxy" and "My." each have an empty part and fail. Slashes fail too, so a unit name cannot
    // lead to another directory when FileNames appends it to the target directory.
    for (const QString& part : s.split(QLatin1Char('.'))) {
        if (!isProxyIdentifier(part)) return false;
    }
    return true;
}

} // namespace rezaveza
