// The project file format (MSBuild XML as the host reads and writes it) as
// an XML schema, and xmllint's verdict on a file against it: a root
// "Project" in the MSBuild namespace holding property groups of properties,
// item groups of items (each with an Include), imports (each with a
// Project) and the other MSBuild elements, and the project extensions,
// whose content is the packages' own.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace kxtest {

inline constexpr const char* kProjectSchema = R"(<?xml version="1.0"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"
           xmlns:p="http://schemas.microsoft.com/developer/msbuild/2003"
           targetNamespace="http://schemas.microsoft.com/developer/msbuild/2003"
           elementFormDefault="qualified">
  <xs:element name="Project">
    <xs:complexType>
      <xs:choice minOccurs="0" maxOccurs="unbounded">
        <xs:element name="PropertyGroup" type="p:PropertyGroup"/>
        <xs:element name="ItemGroup" type="p:ItemGroup"/>
        <xs:element name="Import" type="p:Import"/>
        <xs:element name="ImportGroup">
          <xs:complexType>
            <xs:sequence>
              <xs:element name="Import" type="p:Import" minOccurs="0" maxOccurs="unbounded"/>
            </xs:sequence>
            <xs:attributeGroup ref="p:Conditional"/>
          </xs:complexType>
        </xs:element>
        <xs:element name="ItemDefinitionGroup" type="p:Open"/>
        <xs:element name="Choose" type="p:Open"/>
        <xs:element name="Target" type="p:Open"/>
        <xs:element name="UsingTask" type="p:Open"/>
        <xs:element name="ProjectExtensions" type="p:Open"/>
      </xs:choice>
      <xs:attribute name="ToolsVersion" type="xs:string"/>
      <xs:attribute name="DefaultTargets" type="xs:string"/>
      <xs:attribute name="InitialTargets" type="xs:string"/>
      <xs:attribute name="Sdk" type="xs:string"/>
    </xs:complexType>
  </xs:element>
  <xs:attributeGroup name="Conditional">
    <xs:attribute name="Condition" type="xs:string"/>
    <xs:attribute name="Label" type="xs:string"/>
  </xs:attributeGroup>
  <xs:complexType name="PropertyGroup">
    <xs:sequence>
      <xs:any namespace="##targetNamespace" processContents="skip" minOccurs="0" maxOccurs="unbounded"/>
    </xs:sequence>
    <xs:attributeGroup ref="p:Conditional"/>
  </xs:complexType>
  <xs:complexType name="ItemGroup">
    <xs:sequence>
      <xs:any namespace="##targetNamespace" processContents="skip" minOccurs="0" maxOccurs="unbounded"/>
    </xs:sequence>
    <xs:attributeGroup ref="p:Conditional"/>
  </xs:complexType>
  <xs:complexType name="Import">
    <xs:attribute name="Project" type="xs:string" use="required"/>
    <xs:attributeGroup ref="p:Conditional"/>
  </xs:complexType>
  <xs:complexType name="Open" mixed="true">
    <xs:sequence>
      <xs:any namespace="##any" processContents="skip" minOccurs="0" maxOccurs="unbounded"/>
    </xs:sequence>
    <xs:anyAttribute processContents="skip"/>
  </xs:complexType>
</xs:schema>
)";

// xmllint's complaint about the project file (empty when it is a valid
// project file); nothing when xmllint is not installed.
inline std::optional<QString> projectFormatVerdict(const QString& File)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (program.isEmpty()) return std::nullopt;
    QTemporaryDir dir;
    if (!dir.isValid()) return QStringLiteral("no folder for the schema");
    const QString schema = QDir(dir.path()).filePath(QStringLiteral("project.xsd"));
    QFile f(schema);
    if (!f.open(QIODevice::WriteOnly) || f.write(kProjectSchema) < 0)
        return QStringLiteral("the schema was not written");
    f.close();
    QProcess p;
    p.start(program, {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"), schema, File});
    if (!p.waitForFinished(30000)) return QStringLiteral("xmllint did not finish");
    return p.exitCode() == 0 ? QString() : QString::fromLocal8Bit(p.readAllStandardError());
}

} // namespace kxtest
