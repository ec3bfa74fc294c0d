; Zentaric's setup: one file a Windows user downloads and runs. It installs
; the program folder for every user of the machine (administrator rights,
; which the virtual-input device and the keyboard filter need anyway), with
; a Start-menu shortcut, autostart through the Run key and an entry in the
; list of installed programs.
;
; Built by the MinGW tree (target zentaric_installer, installer/CMakeLists.txt),
; which stages the program folder first and hands in:
;   PROGRAM_FOLDER   the staged program folder (what ships, nothing else)
;   PROGRAM_LISTS    the macros that install and remove its files
;   PROJECT_VERSION  the project's version, x.y.z
;   ICON             the program's icon
;   OUT_FILE         where the setup file goes
;   PLUGIN_DIR       the setup's own plug-in, ZentaricSetup.dll (installer/plugin)
;
; Command line of the setup: /S silent; /NOSTART (silent or not) leaves
; Zentaric stopped at the end instead of starting it with "/Start" (and
; clears the finish page's check box); /D=C:\folder, last and unquoted, the
; installation folder. The program is started as the signed-in user, through
; the desktop shell, never by the setup itself: it would stay an
; administrator's program until logoff.
; The uninstaller: /S silent, which keeps the user's profiles and settings.
; Exit codes: running_program.nsh.

Unicode true
Target amd64-unicode
; Refused when damaged or cut short, and /NCRC cannot talk it out of that.
CRCCheck force
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!addplugindir /amd64-unicode "${PLUGIN_DIR}/amd64-unicode"

!define PRODUCT "Zentaric"
; The maker's name as the program's own skin shows it.
!define PUBLISHER "VANTOR"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define UNINSTALLER "Uninstall.exe"
; The program's own names, as src/ spells them.
!define PROGRAM_MUTEX "Zentaric_Mutex"
!define WATCHER_CLASS "VELMARCH"
!define PROFILE_FOLDER "Zentaric_E"
!define SETTINGS_KEY "Software\Zentaric_Morvane"

; The project's version, from the build, which makes the programs' version
; resources from the same one: the setup and the programs cannot disagree.
!ifndef PROJECT_VERSION
  !error "PROJECT_VERSION is not given: build the setup with the target zentaric_installer"
!endif
!define VERSION "${PROJECT_VERSION}"

Name "${PRODUCT}"
OutFile "${OUT_FILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
; An upgrade or repair goes where the first installation went.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "© ${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
; The language the user picked is offered first next time, and the
; uninstaller speaks it too.
!define MUI_LANGDLL_REGISTRY_ROOT HKLM
!define MUI_LANGDLL_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MUI_LANGDLL_REGISTRY_VALUENAME "Installer Language"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "$(StartProgramText)"
!define MUI_FINISHPAGE_RUN_FUNCTION StartProgram
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FinishPageShow
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_COMPONENTSPAGE_TEXT_TOP "$(UserDataPageText)"
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_RESERVEFILE_LANGDLL

!include /CHARSET=UTF8 "texts.nsh"
!include "running_program.nsh"
!include "${PROGRAM_LISTS}"

Var NoStart

Function .onInit
  SetShellVarContext all
  !insertmacro REQUIRE_ADMIN ""
  ; Two setups at once would fight over the same files.
  System::Call 'kernel32::CreateMutexW(p 0, i 0, w "Zentaric_Setup_Mutex") p .r0 ?e'
  Pop $1
  ${If} $1 = 183 ; ERROR_ALREADY_EXISTS
    MessageBox MB_OK|MB_ICONEXCLAMATION "$(SetupRunsText)" /SD IDOK
    Abort
  ${EndIf}
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/NOSTART" $1
  ${IfNot} ${Errors}
    StrCpy $NoStart 1
  ${EndIf}
  !insertmacro MUI_LANGDLL_DISPLAY
FunctionEnd

Section "${PRODUCT}" SecProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  ; Nothing of a running Zentaric may be in use while its files are replaced.
  Call EndRunningProgram
  ; The filter script installs the filter only where none is: the old copy
  ; goes, so an upgrade brings the new one.
  Delete "$INSTDIR\KbFilter.dll"

  !insertmacro PROGRAM_FILES_INSTALL
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\Zentaric.exe" "" "$INSTDIR\Zentaric.exe" 0
  WriteRegStr HKLM "${RUN_KEY}" "${PRODUCT}" '"$INSTDIR\Zentaric.exe" /Start'

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Zentaric.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

  ; The virtual-input device: drvsetup installs it when it is missing.
  ${If} ${FileExists} "$INSTDIR\drvsetup.exe"
    DetailPrint "$(DeviceCheckText)"
    ExecWait '"$INSTDIR\drvsetup.exe"'
  ${EndIf}
  ; The keyboard filter, by the script the program itself would start on a
  ; 64-bit Windows. A failure is no reason to stop: the program offers the
  ; installation again when it sees the keyboard without the filter. /d: no
  ; AutoRun command from the registry, the user's own among them, runs with
  ; the setup's rights; /v:off: no delayed expansion, whatever it says.
  DetailPrint "$(FilterText)"
  nsExec::ExecToLog '"$SYSDIR\cmd.exe" /d /v:off /s /c ""$INSTDIR\x64\Driver_Setup.bat""'
  Pop $0
  ${If} $0 != 0
    DetailPrint "$(FilterFailedText)"
  ${EndIf}

  ; The folder's size as it now is, the filter and the uninstaller included.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; As the signed-in user, through the desktop shell. Where the shell cannot
; be asked, the program is not started here at all (the Run value starts it
; at the next sign-in), and the user is told.
Function StartProgram
  Push $0
  ZentaricSetup::StartAsUser "$INSTDIR\Zentaric.exe" "/Start"
  Pop $0
  ${If} $0 != "ok"
    DetailPrint "$(NotStartedText) ($0)"
    MessageBox MB_OK|MB_ICONINFORMATION "$(NotStartedText)" /SD IDOK
    SetErrorLevel ${EXIT_NOT_STARTED}
  ${EndIf}
  Pop $0
FunctionEnd

Function FinishPageShow
  Push $0
  ${If} $NoStart = 1
    ${NSD_Uncheck} $mui.FinishPage.Run
  ${EndIf}
  ZentaricSetup::ShellReachable
  Pop $0
  ${If} $0 != "ok"
    ${NSD_Uncheck} $mui.FinishPage.Run
    EnableWindow $mui.FinishPage.Run 0
    SendMessage $mui.FinishPage.Run ${WM_SETTEXT} 0 "STR:$(StartsAtSignInText)"
  ${EndIf}
  Pop $0
FunctionEnd

Function .onInstSuccess
  ; The finish page's check box decides when someone is watching.
  ${If} ${Silent}
  ${AndIf} $NoStart != 1
    Call StartProgram
  ${EndIf}
FunctionEnd

Function un.onInit
  SetShellVarContext all
  !insertmacro MUI_UNGETLANGUAGE
  !insertmacro REQUIRE_ADMIN "un."
FunctionEnd

Section "un.${PRODUCT}" UnSecProgram
  SectionIn RO
  Call un.EndRunningProgram

  !insertmacro PROGRAM_FILES_REMOVE
  Delete "$INSTDIR\KbFilter.dll"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"

  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegValue HKLM "${RUN_KEY}" "${PRODUCT}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

; Off unless the user ticks it: profiles are the user's own work. Not
; RMDir /r, which goes through a junction or link inside the folder and
; empties what it points to: links are removed themselves.
Section /o "un.$(UserDataSectionText)" UnSecUserData
  SetShellVarContext current
  ZentaricSetup::RemoveFolder "$DOCUMENTS\${PROFILE_FOLDER}"
  Pop $0
  ${If} $0 != 0
    DetailPrint "$(ProfilesLeftText)"
  ${EndIf}
  DeleteRegKey HKCU "${SETTINGS_KEY}\${PRODUCT}"
  DeleteRegKey /ifempty HKCU "${SETTINGS_KEY}"
  SetShellVarContext all
SectionEnd
