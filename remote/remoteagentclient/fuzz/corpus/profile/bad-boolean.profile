<?xml version="1.0" encoding="utf-8"?>
<Project xmlns="http://schemas.microsoft.com/developer/msbuild/2003" DefaultTargets="">
<PropertyGroup><Profile_host>kept</Profile_host></PropertyGroup>
<ItemGroup><Profile Include="a"><FileMask>m</FileMask><SubDirs>yes</SubDirs><DestDir>no</DestDir></Profile><Profile Include="b"/><ProfileFramework Include="c"><AllFiles>7</AllFiles><DestDir>d</DestDir></ProfileFramework></ItemGroup>
</Project>
