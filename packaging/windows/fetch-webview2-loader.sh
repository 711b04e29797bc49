#!/usr/bin/env bash
# Puts the 64-bit WebView2Loader.dll of the Microsoft.Web.WebView2 NuGet
# package, at a pinned version, into DEST_DIR, for the installer to ship
# beside the program. Without dotnet or the package, says so in one line and
# leaves DEST_DIR without it: the installer is then built without the loader.
#   fetch-webview2-loader.sh DEST_DIR
set -euo pipefail
dest=$1
version=1.0.3719.77

[ -f "$dest/WebView2Loader.dll" ] && [ "$(cat "$dest/version" 2>/dev/null)" = "$version" ] && exit 0
rm -f "$dest/WebView2Loader.dll" "$dest/version"
without() { echo "WebView2Loader.dll absent de l'installateur : $*" >&2; exit 0; }
command -v dotnet >/dev/null || without "dotnet introuvable"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1

# A project that only names the package, so that restore downloads it; its
# target framework is the installed SDK's own, which needs nothing more.
sdk="$(dotnet --version 2>/dev/null)" || without "dotnet ne répond pas"
cat >"$work/loader.csproj" <<PROJECT
<Project Sdk="Microsoft.NET.Sdk">
  <PropertyGroup><TargetFramework>net${sdk%%.*}.0</TargetFramework></PropertyGroup>
  <ItemGroup><PackageReference Include="Microsoft.Web.WebView2" Version="$version" /></ItemGroup>
</Project>
PROJECT
timeout 300 dotnet restore "$work/loader.csproj" --packages "$work/packages" >"$work/restore.log" 2>&1 \
  || without "dotnet restore de Microsoft.Web.WebView2 $version a échoué ($(tail -1 "$work/restore.log"))"

loader="$work/packages/microsoft.web.webview2/$version/runtimes/win-x64/native/WebView2Loader.dll"
[ -f "$loader" ] || without "le paquet Microsoft.Web.WebView2 $version ne contient pas $loader"
mkdir -p "$dest"
cp "$loader" "$dest/WebView2Loader.dll"
echo "$version" >"$dest/version"
