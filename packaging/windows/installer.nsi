; Per-user installer of the Windows program: no administrator rights, the
; files under the user's local application data, a Start-menu entry and an
; entry in the user's list of installed programs. File association is left
; to the program itself.
;
; Defined by the build (makensis -D...): VERSION, PROGRAM (the .exe), ICON
; (the .ico), LOADER (WebView2Loader.dll, shipped only when it exists) and
; OUTFILE.

; A 64-bit installer for a 64-bit program: it also runs on a 64-bit Wine
; alone, where the tests install it.
Target amd64-unicode
!include "MUI2.nsh"

!define PRODUCT "Brindlex Vellumory"
!define PACKAGE "brindlex-vellumory"
!define PUBLISHER "brindlex"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PACKAGE}"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
SetCompressor /SOLID lzma

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "French"

Section
  ; The user's own Start menu, not the one shared by all users.
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "/oname=${PACKAGE}.exe" "${PROGRAM}"
  File "/oname=${PACKAGE}.ico" "${ICON}"
!if /FileExists "${LOADER}"
  File "/oname=WebView2Loader.dll" "${LOADER}"
!endif
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${PACKAGE}.exe" "" "$INSTDIR\${PACKAGE}.ico"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PACKAGE}.ico"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$INSTDIR\${PACKAGE}.exe"
  Delete "$INSTDIR\${PACKAGE}.ico"
  Delete "$INSTDIR\WebView2Loader.dll"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: whatever the user put there stays.
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
