; SPDX-License-Identifier: GPL-3.0-or-later
; The Windows installer: Tavrino.exe with its readme and licence into Program Files, a Start-menu
; entry, and an uninstaller listed among the installed apps. It speaks Simplified Chinese, or English
; where Windows does. Built by windows/distribution.cmake, which passes VERSION, PUBLISHER, EXE,
; README, LICENSE, ICON and OUTFILE.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tavrino"

Name "Tavrino ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Tavrino"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
; The program's own name where NSIS would name itself.
BrandingText "Tavrino ${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; Offers the restart when a file in use could only be marked for removal.
!insertmacro MUI_UNPAGE_FINISH

; The first language is the one for every Windows that speaks neither.
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "English"

LangString RunningInstall ${LANG_SIMPCHINESE} "Tavrino 正在运行，安装程序无法替换它。$\r$\n$\r$\n请关闭 Tavrino，然后单击“重试”；单击“取消”退出安装。"
LangString RunningInstall ${LANG_ENGLISH} "Tavrino is running, so setup cannot replace it.$\r$\n$\r$\nClose Tavrino, then click Retry; Cancel quits setup."
LangString RunningUninstall ${LANG_SIMPCHINESE} "Tavrino 正在运行。$\r$\n$\r$\n请关闭 Tavrino，然后单击“重试”。单击“忽略”则在 Windows 下次启动时删除它；单击“中止”则不卸载。"
LangString RunningUninstall ${LANG_ENGLISH} "Tavrino is running.$\r$\n$\r$\nClose Tavrino, then click Retry. Ignore removes it when Windows next starts; Abort keeps it installed."

VIProductVersion "${VERSION}.0.0"
!macro VERSION_KEYS lang description
    VIAddVersionKey /LANG=${lang} "ProductName" "Tavrino"
    VIAddVersionKey /LANG=${lang} "ProductVersion" "${VERSION}"
    VIAddVersionKey /LANG=${lang} "FileVersion" "${VERSION}"
    VIAddVersionKey /LANG=${lang} "FileDescription" "${description}"
    VIAddVersionKey /LANG=${lang} "CompanyName" "${PUBLISHER}"
    VIAddVersionKey /LANG=${lang} "LegalCopyright" "GPL-3.0-or-later"
!macroend
!insertmacro VERSION_KEYS ${LANG_SIMPCHINESE} "Tavrino ${VERSION} 安装程序"
!insertmacro VERSION_KEYS ${LANG_ENGLISH} "Tavrino ${VERSION} setup"

; Sets $0 to 1 while Tavrino.exe runs: Windows opens no running program's image for writing.
!macro RUNNING_CHECK un
Function ${un}CheckRunning
    StrCpy $0 0
    ${If} ${FileExists} "$INSTDIR\Tavrino.exe"
        ClearErrors
        FileOpen $1 "$INSTDIR\Tavrino.exe" a
        ${If} ${Errors}
            StrCpy $0 1
        ${Else}
            FileClose $1
        ${EndIf}
    ${EndIf}
FunctionEnd
!macroend
!insertmacro RUNNING_CHECK ""
!insertmacro RUNNING_CHECK "un."

Section "Tavrino"
    SetShellVarContext all
    SetRegView 64
    ; Silent, a running Tavrino stops the setup (exit code 2) before anything has changed.
    Call CheckRunning
    ${While} $0 == 1
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(RunningInstall)" /SD IDCANCEL IDRETRY +2
        Abort
        Call CheckRunning
    ${EndWhile}

    SetOutPath "$INSTDIR"
    File "/oname=Tavrino.exe" "${EXE}"
    File "/oname=README.txt" "${README}"
    File "/oname=LICENSE.txt" "${LICENSE}"
    ; Where an earlier setup left the developer README.
    Delete "$INSTDIR\README.md"
    WriteUninstaller "$INSTDIR\Uninstall.exe"
    CreateShortcut "$SMPROGRAMS\Tavrino.lnk" "$INSTDIR\Tavrino.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Tavrino"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Tavrino.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ; In KiB, as the list of installed apps shows it.
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    SetRegView 64
    ; Silent, a running Tavrino is removed at the next restart, as if Ignore had been clicked, and the
    ; exit code is 3010, the one for "done once Windows restarts".
    Call un.CheckRunning
    ${While} $0 == 1
        MessageBox MB_ABORTRETRYIGNORE|MB_DEFBUTTON2|MB_ICONEXCLAMATION "$(RunningUninstall)" /SD IDIGNORE IDRETRY retry IDIGNORE later
        Abort
      retry:
        Call un.CheckRunning
    ${EndWhile}
  later:

    ; The folder goes last, so once it is gone the uninstall is complete.
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    Delete "$SMPROGRAMS\Tavrino.lnk"
    Delete /REBOOTOK "$INSTDIR\Tavrino.exe"
    Delete /REBOOTOK "$INSTDIR\README.txt"
    Delete /REBOOTOK "$INSTDIR\README.md"
    Delete /REBOOTOK "$INSTDIR\LICENSE.txt"
    Delete /REBOOTOK "$INSTDIR\Uninstall.exe"
    RMDir /REBOOTOK "$INSTDIR"
    ${If} ${RebootFlag}
        SetErrorLevel 3010
    ${EndIf}
SectionEnd
