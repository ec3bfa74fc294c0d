; Ending a running Zentaric before its files are touched, for the setup and
; the uninstaller alike (NSIS wants a separate "un." copy of each function).
;
; "Zentaric.exe /Kill" asks the running program to go through its own
; shutdown, which hands the keyboard back. Its single-instance mutex goes
; first; the process itself may take some seconds more to unload its
; libraries, and until it has, Windows (and Wine) refuse to replace or
; delete its files. The watcher, Velmarch, leaves about a second after the
; mutex, once it has sent its own stand-alone request. So the wait is over
; when the mutex and the watcher's window are gone and no running program
; holds the program's or the watcher's file. The wait is bounded: a program
; that does not end is reported, never waited on for ever. "/Kill" itself is
; started, not waited for, since the copy that takes it may be an older one
; that waits on a hung program for ever; the bounded wait covers it too (the
; copy holds its own file while it runs).
;
; An instance in another user's session is out of reach: "/Kill" and the
; mutex see only this session's. It is named, and nothing is touched.
;
; What the setup runs with its rights comes from folders only administrators
; may write to, never the user's temporary folder.

; Tenths of a second.
!define PROGRAM_END_WAIT 300

; The setup's and the uninstaller's exit codes besides NSIS's own (0 done,
; 1 cancelled by the user, 2 stopped by the script or the integrity check),
; as the README's "Distribution" lists them.
!define EXIT_NOT_STARTED 3
!define EXIT_OTHER_SESSION 4
!define EXIT_STILL_RUNNING 5
!define EXIT_NEED_ADMIN 740 ; ERROR_ELEVATION_REQUIRED

!macro REQUIRE_ADMIN un
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "Admin"
    MessageBox MB_OK|MB_ICONSTOP "$(NeedAdminText)" /SD IDOK
    SetErrorLevel ${EXIT_NEED_ADMIN}
    Quit
  ${EndIf}
!macroend

!macro RUNNING_PROGRAM_FUNCTIONS un
; $0 = 1 while the program's mutex exists: opened for waiting only, and one
; that refuses even that (made with other rights) exists all the same.
Function ${un}ProgramRuns
  System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${PROGRAM_MUTEX}") p .r1 ?e'
  Pop $0
  ${If} $1 P<> 0
    System::Call 'kernel32::CloseHandle(p r1)'
    StrCpy $0 1
  ${ElseIf} $0 = 5 ; ERROR_ACCESS_DENIED
    StrCpy $0 1
  ${Else}
    StrCpy $0 0
  ${EndIf}
FunctionEnd

; $0 = 1 while FILE (on the stack) is the image of a running process: such
; a file cannot be opened for writing.
Function ${un}FileInUse
  Exch $1
  Push $2
  StrCpy $0 0
  ${If} ${FileExists} $1
    ClearErrors
    FileOpen $2 $1 a
    ${If} ${Errors}
      StrCpy $0 1
    ${Else}
      FileClose $2
    ${EndIf}
  ${EndIf}
  Pop $2
  Pop $1
FunctionEnd

; $0 = 1 while anything of a running Zentaric is left.
Function ${un}ProgramBusy
  Call ${un}ProgramRuns
  ${If} $0 = 0
    FindWindow $0 "${WATCHER_CLASS}"
    ${If} $0 <> 0
      StrCpy $0 1
    ${Else}
      Push "$INSTDIR\Zentaric.exe"
      Call ${un}FileInUse
      ${If} $0 = 0
        Push "$INSTDIR\Velmarch.exe"
        Call ${un}FileInUse
      ${EndIf}
    ${EndIf}
  ${EndIf}
FunctionEnd

Function ${un}EndRunningProgram
  Push $0
  Push $1
  Push $2
  Push $3
  ; 1 once this function has put a Zentaric.exe into a folder that had none.
  StrCpy $3 0
retry:
  ZentaricSetup::OtherSessionInstance "$INSTDIR"
  Pop $1
  ${If} $1 != ""
    DetailPrint "$(OtherSessionText)"
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(OtherSessionText)" /SD IDCANCEL IDRETRY retry
    SetErrorLevel ${EXIT_OTHER_SESSION}
    Abort "$(OtherSessionText)"
  ${EndIf}
  Call ${un}ProgramRuns
  ${If} $0 = 1
    DetailPrint "$(EndingProgramText)"
    !if "${un}" == ""
    ${IfNot} ${FileExists} "$INSTDIR\Zentaric.exe"
      ; A copy from somewhere else runs (the portable archive): "/Kill"
      ; finds it by name, so the new program can ask it. Written where the
      ; setup writes it anyway.
      File "/oname=$INSTDIR\Zentaric.exe" "${PROGRAM_FOLDER}/Zentaric.exe"
      StrCpy $3 1
    ${EndIf}
    !endif
    ${If} ${FileExists} "$INSTDIR\Zentaric.exe"
      Exec '"$INSTDIR\Zentaric.exe" /Kill'
    ${EndIf}
  ${EndIf}
  StrCpy $2 0
  ${Do}
    Call ${un}ProgramBusy
    ${If} $0 = 0
    ${OrIf} $2 >= ${PROGRAM_END_WAIT}
      ${Break}
    ${EndIf}
    Sleep 100
    IntOp $2 $2 + 1
  ${Loop}
  ${If} $0 = 1
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(StillRunningText)" /SD IDCANCEL IDRETRY retry
    ; Nothing half-installed: the copy made for "/Kill" goes again, and so
    ; does a folder made for nothing (never the working folder while it is).
    ${If} $3 = 1
      Delete "$INSTDIR\Zentaric.exe"
    ${EndIf}
    SetOutPath "$EXEDIR"
    RMDir "$INSTDIR"
    SetErrorLevel ${EXIT_STILL_RUNNING}
    Abort "$(StillRunningText)"
  ${EndIf}
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macroend

!insertmacro RUNNING_PROGRAM_FUNCTIONS ""
!insertmacro RUNNING_PROGRAM_FUNCTIONS "un."
