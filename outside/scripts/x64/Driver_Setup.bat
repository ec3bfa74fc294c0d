@echo off
rem The program starts this one on 64-bit Windows. The filter and its
rem installation are the same on both; the work is done once, one folder up.
call "%~dp0..\Driver_Setup.bat"
exit /b %errorlevel%
