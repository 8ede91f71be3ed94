// Template code as text to insert and sync-edit points: the tokenizer's
// points of a template's code, and the processing that turns the code into
// the text (indents after line breaks, the values of points, the selected
// text) and the points with their offsets (TOTACharPos: line from 0 and
// character index in UTF-8 bytes, relative to the insertion until the
// inserting code moves them).
#pragma once

#include "hostdesign/EditorIntf.h"
#include "snippetmanager/CodeTemplateAPI.h"
#include "snippetmanager/Export.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

struct IUpdatedCode : IInterface {
    KX_INTERFACE(IUpdatedCode, IInterface, "{6F2C8A41-0D9B-4E73-8A15-B3E7C40D2F96}");
    virtual void Process(const IPtr<IOTACodeTemplate>& Template, const IPtr<IOTATemplateArgs>& Args, int Indent,
                         int SelectedIndent) = 0;
    virtual QString GetUpdatedCode() = 0;
    virtual void SetUpdatedCode(const QString& Value) = 0;
    virtual QString GetSelectedIndent() = 0;
    virtual void SetSelectedIndent(const QString& Value) = 0;
};

struct ICodeTemplatePointTemplate : IInterface {
    KX_INTERFACE(ICodeTemplatePointTemplate, IInterface, "{A43D17E2-6C5B-4F08-9D71-2E8B05C6F3A1}");
    virtual IPtr<IOTACodeTemplate> GetTemplate() = 0;
    virtual void SetTemplate(const IPtr<IOTACodeTemplate>& Value) = 0;
};

class SNIPPETMANAGER_EXPORT TTemplatePoint {
public:
    TTemplatePoint(QString Name, qsizetype Start, qsizetype End)
        : FName(std::move(Name)), FBufferOffsetStart(Start), FBufferOffsetEnd(End)
    {}
    const QString& Name() const { return FName; }
    // Byte offsets of the token in the code's UTF-8 form: its opening
    // delimiter, and just past its closing one.
    qsizetype BufferOffsetStart() const { return FBufferOffsetStart; }
    qsizetype BufferOffsetEnd() const { return FBufferOffsetEnd; }

private:
    QString FName;
    qsizetype FBufferOffsetStart, FBufferOffsetEnd;
};

class SNIPPETMANAGER_EXPORT TTemplateCodeParser {
public:
    void Parse(const QString& Code, const QString& Delimiter);
    int Count() const { return int(FTemplatePoints.size()); }
    // Nil outside the list.
    const TTemplatePoint* GetTemplatePoint(int Index) const;

private:
    std::vector<TTemplatePoint> FTemplatePoints;
};

class SNIPPETMANAGER_EXPORT TSyncEditPoint : public TInterfacedObject,
                                             public ICodeTemplatePointTemplate,
                                             public IOTASyncEditPoint {
public:
    KX_INTERFACES(IOTASyncEditPoint, ICodeTemplatePointTemplate)
    IPtr<IOTACodeTemplate> GetTemplate() override { return FTemplate; }
    void SetTemplate(const IPtr<IOTACodeTemplate>& Value) override { FTemplate = Value; }
    int AddOffset(const TOTACharPos& Pos) override;
    void RemoveOffset(int Index) override;
    int GetCount() override { return int(FOffsets.size()); }
    bool GetEditable() override { return FEditable; }
    QString GetHint() override { return FHint; }
    QString GetName() override { return FName; }
    // A default position outside the list.
    TOTACharPos GetOffset(int Index) override { return FOffsets.value(Index); }
    QString GetText() override { return FText; }
    void SetEditable(bool Value) override { FEditable = Value; }
    void SetHint(const QString& Value) override { FHint = Value; }
    void SetName(const QString& Value) override { FName = Value; }
    void SetOffset(int Index, const TOTACharPos& Pos) override;
    void SetText(const QString& Value) override { FText = Value; }
    bool GetMultiLine() override { return FMultiLine; }
    void SetMultiLine(bool Value) override { FMultiLine = Value; }

private:
    QList<TOTACharPos> FOffsets;
    QString FName, FText, FHint;
    IPtr<IOTACodeTemplate> FTemplate;
    bool FEditable = false, FMultiLine = false;
};

class SNIPPETMANAGER_EXPORT TCodeTemplatePoints : public TInterfacedObject,
                                                  public IUpdatedCode,
                                                  public IOTASyncEditPoints {
public:
    KX_INTERFACES(IOTASyncEditPoints, IUpdatedCode)
    int AddPoint(const IPtr<IOTASyncEditPoint>& Point) override;
    void RemovePoint(const IPtr<IOTASyncEditPoint>& Point) override;
    IPtr<IOTASyncEditPoint> GetPoints(int Index) override { return FPoints.value(Index); }
    int GetCount() override { return int(FPoints.size()); }

    // Builds the text to insert and the points (see the header's comment).
    // A value the arguments give for a point goes to every occurrence.
    void Process(const IPtr<IOTACodeTemplate>& Template, const IPtr<IOTATemplateArgs>& Args, int Indent,
                 int SelectedIndent) override;
    QString GetUpdatedCode() override { return FUpdatedCode; }
    void SetUpdatedCode(const QString& Value) override { FUpdatedCode = Value; }
    QString GetSelectedIndent() override { return FSelectedIndent; }
    void SetSelectedIndent(const QString& Value) override { FSelectedIndent = Value; }

private:
    QList<IPtr<IOTASyncEditPoint>> FPoints;
    QString FUpdatedCode;
    QString FSelectedIndent;
};
