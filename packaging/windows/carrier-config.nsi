; The installer for Windows (64-bit). makensis -DVERSION=... -DSTAGE=<staged
; programs> -DUNINSTALL_LIST=<generated Delete lines> -DOUTFILE=<setup.exe>
; -DICON=<the programs' .ico> -DVERSION4=<a.b.c.d>.
; Installs for all users under Program Files, with a Start menu entry for
; each program and, if chosen, a desktop shortcut. The programs keep their
; own files (sys.ini, module files) in each user's folder
; (%LOCALAPPDATA%\carrier-config) and the station's default records in
; %ProgramData%\carrier-config; the uninstaller leaves both unless asked.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "x64.nsh"

!define PRODUCT "carrier-config"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"

Name "载波模块参数配置 ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\carrier-config.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "English"

; The setup program's own version information (Explorer's Details tab).
VIProductVersion "${VERSION4}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductName" "载波模块参数配置"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileDescription" "载波模块参数配置 安装程序"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "LegalCopyright" "© 2026 carrier-config maintainers"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "carrier-config"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "carrier-config setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "© 2026 carrier-config maintainers"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "This program needs 64-bit Windows 10 or later."
    Abort
  ${EndIf}
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "程序 / Programs" SecPrograms
  SectionIn RO
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File /r "${STAGE}/*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The station's default records, one file for the PC: every operator
  ; account (Users, S-1-5-32-545) may read and write it, as the package's
  ; /var/lib/carrier-config on Linux. Kept by the uninstaller unless asked.
  CreateDirectory "$APPDATA\${PRODUCT}"
  nsExec::ExecToLog '"$SYSDIR\icacls.exe" "$APPDATA\${PRODUCT}" /grant *S-1-5-32-545:(OI)(CI)M'
  Pop $0

  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\载波模块参数配置.lnk" "$INSTDIR\carrier-config.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\载波模块生产工位.lnk" "$INSTDIR\carrier-station.exe"
  ; carrier-cli is a console program: a command prompt in its folder.
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\载波模块命令行.lnk" "$SYSDIR\cmd.exe" \
    '/k "cd /d "$INSTDIR" && carrier-cli.exe --help"' "$INSTDIR\carrier-cli.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\卸载.lnk" "$INSTDIR\uninstall.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "载波模块参数配置 (${PRODUCT})"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "carrier-config maintainers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\carrier-config.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "桌面快捷方式 / Desktop shortcut" SecDesktop
  SetShellVarContext all
  CreateShortcut "$DESKTOP\载波模块参数配置.lnk" "$INSTDIR\carrier-config.exe"
SectionEnd

Section "un.程序 / Programs" UnSecPrograms
  SectionIn RO
  SetShellVarContext all
  !include "${UNINSTALL_LIST}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}\载波模块参数配置.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\载波模块生产工位.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\载波模块命令行.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\卸载.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  Delete "$DESKTOP\载波模块参数配置.lnk"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

; Off unless ticked (and never in a silent uninstall): the station's records
; and this account's settings and module files are the line's work.
Section /o "un.记录和设置 / Records and settings" UnSecData
  SetShellVarContext all
  RMDir /r "$APPDATA\${PRODUCT}"
  SetShellVarContext current
  RMDir /r "$LOCALAPPDATA\${PRODUCT}"
SectionEnd
