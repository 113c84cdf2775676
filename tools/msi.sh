#!/usr/bin/env bash
# The viewer's Windows Installer package, made with msitools' wixl:
#   tools/msi.sh STAGE_DIR OUT.msi
# STAGE_DIR is the package tree of tools/dist.sh. The package installs the viewer,
# the DLLs, the licence and the notices under Program Files\VOVAV, adds a Start
# menu entry, offers the viewer in "Open with" for the archive types the kit
# reads, and takes all of it away again when uninstalled.
set -euo pipefail
stage=${1:?usage: msi.sh STAGE_DIR OUT.msi}
msi=${2:?usage: msi.sh STAGE_DIR OUT.msi}
version=$(head -1 "$stage/VERSION")
# The extensions of the archives the kit reads, as a person names them.
extensions="zip jar tar tgz gz tbz tbz2 bz2 txz xz lzma tlz lz tzst zst lz4 z taz 7z cab iso cpio a ar deb rar lzh lha xar"

work=$(mktemp -d "${TMPDIR:-/tmp}/vovav-msi.XXXXXX")
trap 'rm -rf "$work"' EXIT
wxs="$work/viewer.wxs"
{
  cat <<HEAD
<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <!-- The UpgradeCode names the product across versions; never change it. -->
  <Product Id="*" Name="VOVAV Archive Viewer" Language="1033" Version="$version"
           Manufacturer="The VOVAV authors" UpgradeCode="6C1F6F0E-3C55-4F67-9B2B-8A1D3E0A5C21">
    <Package InstallerVersion="200" Compressed="yes" InstallScope="perMachine"
             Description="VOVAV Archive Viewer $version" Comments="Shows an archive's entries with the VOVAV display engine"/>
    <Media Id="1" Cabinet="viewer.cab" EmbedCab="yes"/>
    <MajorUpgrade DowngradeErrorMessage="A newer version of the VOVAV Archive Viewer is already installed."/>
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="ProgramFilesFolder">
        <Directory Id="INSTALLDIR" Name="VOVAV">
          <Component Id="Viewer" Guid="*">
            <File Id="ViewerExe" Source="bin/viewer.exe" KeyPath="yes">
              <Shortcut Id="ViewerStartMenu" Directory="ProgramMenuFolder" Name="VOVAV Archive Viewer"
                        WorkingDirectory="INSTALLDIR" Description="Shows the entries of an archive"/>
            </File>
HEAD
  for dll in VOVAV QTVCH QTVLO QTVVW; do
    echo "            <File Id=\"$dll\" Source=\"bin/$dll.dll\"/>"
  done
  cat <<MID
            <File Id="License" Source="LICENSE" Name="LICENSE.txt"/>
            <File Id="Notices" Source="THIRD-PARTY-NOTICES.txt"/>
          </Component>
          <Component Id="OpenWith" Guid="8E0C2B7A-5D4F-4C1E-9A63-2F7B1D0C9E44">
            <RegistryValue Root="HKCR" Key="VOVAV.Archive" Type="string" Value="Archive" KeyPath="yes"/>
            <RegistryValue Root="HKCR" Key="VOVAV.Archive\\shell\\open" Name="FriendlyAppName" Type="string"
                           Value="VOVAV Archive Viewer"/>
            <RegistryValue Root="HKCR" Key="VOVAV.Archive\\shell\\open\\command" Type="string"
                           Value="&quot;[INSTALLDIR]viewer.exe&quot; &quot;%1&quot;"/>
            <RegistryValue Root="HKCR" Key="Applications\\viewer.exe" Name="FriendlyAppName" Type="string"
                           Value="VOVAV Archive Viewer"/>
            <RegistryValue Root="HKCR" Key="Applications\\viewer.exe\\shell\\open\\command" Type="string"
                           Value="&quot;[INSTALLDIR]viewer.exe&quot; &quot;%1&quot;"/>
MID
  for ext in $extensions; do
    echo "            <RegistryValue Root=\"HKCR\" Key=\".$ext\\OpenWithProgids\" Name=\"VOVAV.Archive\" Type=\"string\" Value=\"\"/>"
    echo "            <RegistryValue Root=\"HKCR\" Key=\"Applications\\viewer.exe\\SupportedTypes\" Name=\".$ext\" Type=\"string\" Value=\"\"/>"
  done
  cat <<TAIL
          </Component>
        </Directory>
      </Directory>
      <Directory Id="ProgramMenuFolder"/>
    </Directory>
    <Feature Id="Complete" Title="VOVAV Archive Viewer" Level="1">
      <ComponentRef Id="Viewer"/>
      <ComponentRef Id="OpenWith"/>
    </Feature>
  </Product>
</Wix>
TAIL
} >"$wxs"
msi=$(cd "$(dirname "$msi")" && pwd)/$(basename "$msi")
rm -f "$msi"
# wixl takes the files' paths relative to the directory it runs in.
(cd "$stage" && wixl --arch x86 -o "$msi" "$wxs")
