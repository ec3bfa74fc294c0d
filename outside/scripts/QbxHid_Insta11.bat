@echo off
rem Installs the virtual-input device. Here that device belongs to the
rem simulated keyboard beside this script: installing it makes it present.
setlocal
set "KBSIM=%~dp0kbsim.exe"
if not exist "%KBSIM%" (
  echo QbxHid_Insta11: "%KBSIM%" is missing 1>&2
  exit /b 1
)
"%KBSIM%" vdev present
exit /b %errorlevel%
