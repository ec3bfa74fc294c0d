@echo off
rem Installs the keyboard filter. Ours runs in user mode: KbFilter.dll, from
rem the "driver" folder beside the program, goes into the program's folder,
rem where the program looks for it each time it tries to open the driver.
rem Already installed is fine: nothing to do (a copy in use could not be
rem replaced anyway).
setlocal
set "PROGRAM=%~dp0"
set "SOURCE=%PROGRAM%driver\KbFilter.dll"
set "TARGET=%PROGRAM%KbFilter.dll"
if exist "%TARGET%" exit /b 0
if not exist "%SOURCE%" (
  echo Driver_Setup: "%SOURCE%" is missing 1>&2
  exit /b 1
)
copy /y "%SOURCE%" "%TARGET%" >nul
if errorlevel 1 exit /b 1
exit /b 0
