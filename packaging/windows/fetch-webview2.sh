#!/usr/bin/env bash
# Puts the 64-bit WebView2Loader.dll of the Microsoft.Web.WebView2 NuGet
# package, at a pinned version, into DEST_DIR, for the installer to ship
# beside the program, and the package's two SDK headers into
# DEST_DIR/include, for the window to be built against. Without dotnet or
# the package, says so in one line and leaves DEST_DIR without them: the
# program is then built with its start-up failure path only, and the
# installer without the loader.
#   fetch-webview2.sh DEST_DIR
set -euo pipefail
dest=$1
version=1.0.3719.77

headers=(WebView2.h WebView2EnvironmentOptions.h)
[ -f "$dest/WebView2Loader.dll" ] && [ -f "$dest/include/WebView2.h" ] && [ -f "$dest/include/WebView2EnvironmentOptions.h" ] \
  && [ "$(cat "$dest/version" 2>/dev/null)" = "$version" ] && exit 0
rm -rf "$dest/WebView2Loader.dll" "$dest/include" "$dest/version"
without() { echo "WebView2 absent (fenêtre Windows et chargeur non construits) : $*" >&2; exit 0; }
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

package="$work/packages/microsoft.web.webview2/$version"
loader="$package/runtimes/win-x64/native/WebView2Loader.dll"
[ -f "$loader" ] || without "le paquet Microsoft.Web.WebView2 $version ne contient pas $loader"
for header in "${headers[@]}"; do
  [ -f "$package/build/native/include/$header" ] || without "le paquet Microsoft.Web.WebView2 $version ne contient pas $header"
done
mkdir -p "$dest/include"
cp "$loader" "$dest/WebView2Loader.dll"
for header in "${headers[@]}"; do cp "$package/build/native/include/$header" "$dest/include/"; done
echo "$version" >"$dest/version"
