; Per-user installer of the Windows program: no administrator rights, the
; files under the user's local application data, a Start-menu entry and an
; entry in the user's list of installed programs. File association is left
; to the program itself (associate_files); uninstalling takes back what it
; wrote and leaves what other programs wrote.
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
; The class that associate_files registers (desktop/association_registry.hpp).
!define PROGRAM_CLASS "BrindlexQuorvy.Document"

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

; What associate_files wrote for EXTENSION: the program's offer, and the
; default only while it still names the program; keys left empty go too.
!macro ForgetAssociation EXTENSION
  DeleteRegValue HKCU "Software\Classes\${EXTENSION}\OpenWithProgids" "${PROGRAM_CLASS}"
  ReadRegStr $0 HKCU "Software\Classes\${EXTENSION}" ""
  StrCmp $0 "${PROGRAM_CLASS}" 0 +2
    DeleteRegValue HKCU "Software\Classes\${EXTENSION}" ""
  DeleteRegKey /ifempty HKCU "Software\Classes\${EXTENSION}\OpenWithProgids"
  DeleteRegKey /ifempty HKCU "Software\Classes\${EXTENSION}"
!macroend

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
  !insertmacro ForgetAssociation ".md"
  !insertmacro ForgetAssociation ".txt"
  DeleteRegKey HKCU "Software\Classes\${PROGRAM_CLASS}"
  ; Explorer drops the program from its menus at once.
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
