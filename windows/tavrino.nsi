; SPDX-License-Identifier: GPL-3.0-or-later
; The Windows installer: Tavrino.exe with its readme and licence into Program Files, a Start-menu
; entry, and an uninstaller listed among the installed apps. It speaks Simplified Chinese, or English
; where Windows does. Built by windows/distribution.cmake, which passes VERSION, PUBLISHER, EXE,
; README, LICENSE, ICON, WIZARD_BITMAP and OUTFILE.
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
; Tavrino's icon on the finish pages, where NSIS would show its own picture of a computer.
!define MUI_WELCOMEFINISHPAGE_BITMAP "${WIZARD_BITMAP}"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${WIZARD_BITMAP}"
; Set by a section that stopped before it changed anything; the finish page then says so.
Var Cancelled
Var FinishTitle
Var FinishText

!define MUI_DIRECTORYPAGE_TEXT_TOP "$(DirectoryTop)"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "$FinishTitle"
!define MUI_FINISHPAGE_TEXT "$FinishText"
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "$(RunTavrino)"
!define MUI_FINISHPAGE_RUN_FUNCTION RunTavrino
!define MUI_PAGE_CUSTOMFUNCTION_PRE FinishPre
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FinishShow
!insertmacro MUI_PAGE_FINISH

!define MUI_PAGE_HEADER_TEXT "$(ConfirmTitle)"
!define MUI_PAGE_HEADER_SUBTEXT "$(ConfirmSubtitle)"
!define MUI_UNCONFIRMPAGE_TEXT_TOP "$(ConfirmTop)"
!define MUI_UNCONFIRMPAGE_TEXT_LOCATION "$(ConfirmLocation)"
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; Offers the restart when a file in use could only be marked for removal, "later" ticked so that Enter
; does not restart Windows.
!define MUI_FINISHPAGE_TITLE "$FinishTitle"
!define MUI_FINISHPAGE_TEXT "$FinishText"
!define MUI_FINISHPAGE_TEXT_REBOOT "$(UninstallReboot)"
!define MUI_FINISHPAGE_REBOOTLATER_DEFAULT
!define MUI_PAGE_CUSTOMFUNCTION_PRE un.FinishPre
!define MUI_PAGE_CUSTOMFUNCTION_SHOW un.FinishShow
!insertmacro MUI_UNPAGE_FINISH

; The first language is the one for every Windows that speaks neither.
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "English"

LangString RunningInstall ${LANG_SIMPCHINESE} "Tavrino 正在运行，安装程序无法替换它。$\r$\n$\r$\n请关闭 Tavrino，然后单击“重试”；单击“取消”退出安装。"
LangString RunningInstall ${LANG_ENGLISH} "Tavrino is running, so setup cannot replace it.$\r$\n$\r$\nClose Tavrino, then click Retry; Cancel quits setup."
LangString RunningUninstall ${LANG_SIMPCHINESE} "Tavrino 正在运行。$\r$\n$\r$\n请关闭 Tavrino，然后单击“重试”。单击“忽略”则在 Windows 下次启动时删除它；单击“中止”则不卸载。"
LangString RunningUninstall ${LANG_ENGLISH} "Tavrino is running.$\r$\n$\r$\nClose Tavrino, then click Retry. Ignore removes it when Windows next starts; Abort keeps it installed."
; Texts of the program's own where NSIS's stock ones read wrong: a blank before or after "。", "Setup" in the
; uninstaller, the version number in the program's name.
LangString DirectoryTop ${LANG_SIMPCHINESE} "安装程序将把 Tavrino 安装到下面的文件夹中。要安装到其他文件夹，请单击“浏览”并选择。单击“安装”开始安装。"
LangString DirectoryTop ${LANG_ENGLISH} "Setup will install Tavrino in the folder below. To install it elsewhere, click Browse and choose another folder. Click Install to start."
LangString ^SpaceRequired ${LANG_SIMPCHINESE} "所需空间："
LangString ^SpaceAvailable ${LANG_SIMPCHINESE} "可用空间："
LangString ^DirBrowseText ${LANG_SIMPCHINESE} "选择安装 Tavrino 的文件夹："
LangString RunTavrino ${LANG_SIMPCHINESE} "运行 Tavrino"
LangString RunTavrino ${LANG_ENGLISH} "Run Tavrino"
LangString InstallDoneTitle ${LANG_SIMPCHINESE} "Tavrino 已安装"
LangString InstallDoneTitle ${LANG_ENGLISH} "Tavrino is installed"
LangString InstallDoneText ${LANG_SIMPCHINESE} "Tavrino ${VERSION} 已安装到这台电脑上，可以从“开始”菜单启动。$\r$\n$\r$\n单击“完成”关闭安装程序。"
LangString InstallDoneText ${LANG_ENGLISH} "Tavrino ${VERSION} is installed on this computer; start it from the Start menu.$\r$\n$\r$\nClick Finish to close setup."
LangString InstallCancelledTitle ${LANG_SIMPCHINESE} "安装已取消"
LangString InstallCancelledTitle ${LANG_ENGLISH} "Setup was cancelled"
LangString InstallCancelledText ${LANG_SIMPCHINESE} "Tavrino 仍在运行，安装程序没有做任何改动。$\r$\n$\r$\n请关闭 Tavrino，再运行安装程序。$\r$\n$\r$\n单击“完成”关闭安装程序。"
LangString InstallCancelledText ${LANG_ENGLISH} "Tavrino is still running, and setup has changed nothing.$\r$\n$\r$\nClose Tavrino, then run setup again.$\r$\n$\r$\nClick Finish to close setup."
LangString ConfirmTitle ${LANG_SIMPCHINESE} "卸载 Tavrino"
LangString ConfirmTitle ${LANG_ENGLISH} "Uninstall Tavrino"
LangString ConfirmSubtitle ${LANG_SIMPCHINESE} "从这台电脑上删除 Tavrino ${VERSION}。"
LangString ConfirmSubtitle ${LANG_ENGLISH} "Remove Tavrino ${VERSION} from this computer."
LangString ConfirmTop ${LANG_SIMPCHINESE} "将从下面的文件夹中卸载 Tavrino，并删除它在“开始”菜单中的项目。单击“卸载”开始卸载。"
LangString ConfirmTop ${LANG_ENGLISH} "Tavrino will be uninstalled from the folder below, with its Start-menu entry. Click Uninstall to start."
LangString ConfirmLocation ${LANG_SIMPCHINESE} "卸载位置："
LangString ConfirmLocation ${LANG_ENGLISH} "Folder:"
LangString UninstallDoneTitle ${LANG_SIMPCHINESE} "Tavrino 已卸载"
LangString UninstallDoneTitle ${LANG_ENGLISH} "Tavrino is uninstalled"
LangString UninstallDoneText ${LANG_SIMPCHINESE} "Tavrino 已从这台电脑上删除。$\r$\n$\r$\n单击“完成”关闭卸载程序。"
LangString UninstallDoneText ${LANG_ENGLISH} "Tavrino has been removed from this computer.$\r$\n$\r$\nClick Finish to close the uninstaller."
LangString UninstallReboot ${LANG_SIMPCHINESE} "Tavrino 已经删除，只有正在使用的文件（例如仍在运行的 Tavrino.exe）要等 Windows 下次启动时删除。$\r$\n$\r$\n要现在重新启动 Windows 吗？"
LangString UninstallReboot ${LANG_ENGLISH} "Tavrino is removed, except for the files in use (such as a Tavrino.exe still running), which go when Windows next starts.$\r$\n$\r$\nRestart Windows now?"
LangString UninstallCancelledTitle ${LANG_SIMPCHINESE} "卸载已取消"
LangString UninstallCancelledTitle ${LANG_ENGLISH} "Uninstall was cancelled"
LangString UninstallCancelledText ${LANG_SIMPCHINESE} "Tavrino 仍然安装在这台电脑上，卸载程序没有做任何改动。$\r$\n$\r$\n单击“完成”关闭卸载程序。"
LangString UninstallCancelledText ${LANG_ENGLISH} "Tavrino is still installed, and the uninstaller has changed nothing.$\r$\n$\r$\nClick Finish to close the uninstaller."

VIProductVersion "${VERSION}.0.0"
!macro VERSION_KEYS lang description
    VIAddVersionKey /LANG=${lang} "ProductName" "Tavrino"
    VIAddVersionKey /LANG=${lang} "ProductVersion" "${VERSION}"
    VIAddVersionKey /LANG=${lang} "FileVersion" "${VERSION}"
    VIAddVersionKey /LANG=${lang} "FileDescription" "${description}"
    VIAddVersionKey /LANG=${lang} "CompanyName" "${PUBLISHER}"
    VIAddVersionKey /LANG=${lang} "LegalCopyright" "Copyright © 2026 The Tavrino developers. License: GPL-3.0-or-later"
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

; An earlier uninstall may have left $INSTDIR and its files to be deleted at the next restart
; (MoveFileEx until reboot, kept in PendingFileRenameOperations). Takes those deletions back, so the
; restart keeps what this setup writes; every other pending operation stays as it was.
Function KeepAtRestart
    ; HKEY_LOCAL_MACHINE, KEY_QUERY_VALUE | KEY_SET_VALUE
    System::Call 'advapi32::RegOpenKeyExW(p 0x80000002, w "SYSTEM\CurrentControlSet\Control\Session Manager", i 0, i 3, *p .r1) i .r0'
    ${If} $0 != 0
        Return
    ${EndIf}
    System::Call 'advapi32::RegQueryValueExW(p r1, w "PendingFileRenameOperations", p 0, *i .r2, p 0, *i .r3) i .r0'
    ${If} $0 != 0
    ${OrIf} $2 != 7 ; REG_MULTI_SZ
    ${OrIf} $3 < 4
        System::Call 'advapi32::RegCloseKey(p r1)'
        Return
    ${EndIf}
    ; Zeroed, with room for two closing NULs that the value may lack.
    IntOp $R0 $3 + 4
    System::Alloc $R0
    Pop $4
    System::Call 'advapi32::RegQueryValueExW(p r1, w "PendingFileRenameOperations", p 0, p 0, p r4, *i r3 r3) i .r0'
    ; Pairs of strings, the path and what it becomes; an empty second string means "delete". $5 reads,
    ; $7 writes the pairs kept into $6, $8 counts the pairs taken back.
    System::Alloc $3
    Pop $6
    StrCpy $5 $4
    StrCpy $7 $6
    StrCpy $8 0
    IntPtrOp $9 $4 + $3
    IntPtrOp $9 $9 - 2 ; the closing empty string
    ${DoWhile} $0 == 0
        IntPtrOp $R0 $9 - $5
        ${If} $R0 <= 0
            ${Break}
        ${EndIf}
        System::Call 'kernel32::lstrlenW(p r5) i .R1'
        System::Call 'kernel32::lstrcpynW(w .R2, p r5, i ${NSIS_MAX_STRLEN})'
        IntOp $R1 $R1 + 1
        IntOp $R1 $R1 * 2
        IntPtrOp $R3 $5 + $R1 ; the second string
        StrCpy $R4 0
        ${If} $R0 > $R1
            System::Call 'kernel32::lstrlenW(p R3) i .R4'
        ${EndIf}
        IntOp $R5 $R4 + 1
        IntOp $R5 $R5 * 2
        IntOp $R5 $R5 + $R1 ; the pair's bytes
        ${If} $R5 > $R0
            StrCpy $R5 $R0
        ${EndIf}
        ; The NT form of a path, \??\C:\..., as MoveFileEx writes it.
        StrCpy $R6 $R2 4
        ${If} $R6 == "\??\"
            StrCpy $R2 $R2 "" 4
        ${EndIf}
        ; A folder may carry a closing backslash.
        StrCpy $R6 $R2 "" -1
        ${If} $R6 == "\"
            StrCpy $R2 $R2 -1
        ${EndIf}
        StrCpy $R6 0
        ${If} $R4 == 0
            ${If} $R2 == $INSTDIR
            ${OrIf} $R2 == "$INSTDIR\Tavrino.exe"
            ${OrIf} $R2 == "$INSTDIR\README.txt"
            ${OrIf} $R2 == "$INSTDIR\LICENSE.txt"
            ${OrIf} $R2 == "$INSTDIR\Uninstall.exe"
                StrCpy $R6 1
            ${EndIf}
        ${EndIf}
        ${If} $R6 == 1
            IntOp $8 $8 + 1
        ${Else}
            System::Call 'kernel32::RtlMoveMemory(p r7, p r5, p R5)'
            IntPtrOp $7 $7 + $R5
        ${EndIf}
        IntPtrOp $5 $5 + $R5
    ${Loop}
    ${If} $8 > 0
        System::Call '*$7(&i2 0)'
        IntPtrOp $R0 $7 - $6
        ${If} $R0 == 0
            System::Call 'advapi32::RegDeleteValueW(p r1, w "PendingFileRenameOperations")'
        ${Else}
            IntOp $R0 $R0 + 2
            System::Call 'advapi32::RegSetValueExW(p r1, w "PendingFileRenameOperations", i 0, i 7, p r6, i R0)'
        ${EndIf}
    ${EndIf}
    System::Free $6
    System::Free $4
    System::Call 'advapi32::RegCloseKey(p r1)'
FunctionEnd

Function FinishPre
    ${If} $Cancelled == 1
        StrCpy $FinishTitle "$(InstallCancelledTitle)"
        StrCpy $FinishText "$(InstallCancelledText)"
    ${Else}
        StrCpy $FinishTitle "$(InstallDoneTitle)"
        StrCpy $FinishText "$(InstallDoneText)"
    ${EndIf}
FunctionEnd

; Nothing to run after a cancelled setup.
Function FinishShow
    ${If} $Cancelled == 1
        SendMessage $mui.FinishPage.Run ${BM_SETCHECK} ${BST_UNCHECKED} 0
        ShowWindow $mui.FinishPage.Run ${SW_HIDE}
    ${EndIf}
FunctionEnd

; Through the shell, so Tavrino runs as the user who started setup rather than with setup's rights.
Function RunTavrino
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\Tavrino.exe"'
FunctionEnd

Function un.FinishPre
    ${If} $Cancelled == 1
        StrCpy $FinishTitle "$(UninstallCancelledTitle)"
        StrCpy $FinishText "$(UninstallCancelledText)"
    ${Else}
        StrCpy $FinishTitle "$(UninstallDoneTitle)"
        StrCpy $FinishText "$(UninstallDoneText)"
    ${EndIf}
FunctionEnd

; The focus on the answer that is ticked, so that no key restarts Windows by surprise.
Function un.FinishShow
    ${If} ${RebootFlag}
        ${NSD_SetFocus} $mui.FinishPage.RebootLater
    ${EndIf}
FunctionEnd

; Run in place (_?=), as the quiet uninstall string runs it so that the caller waits for it, this
; process is $INSTDIR\Uninstall.exe and reads it through a handle that lets nobody move or delete it.
; Once the window is gone nothing more is read: closing that handle lets the running file be moved into
; the temp folder, where it is deleted at the next restart, as NSIS does with the copy it otherwise runs
; from there. Sets $0 to 1 where that fails and Uninstall.exe stays for the restart.
Function un.RemoveSelf
    StrCpy $0 0
    ${For} $1 1 4096
        IntOp $2 $1 * 4
        System::Call 'kernel32::GetFileType(p r2) i .r3'
        ${If} $3 == 1 ; FILE_TYPE_DISK
            System::Call 'kernel32::GetFinalPathNameByHandleW(p r2, w .r3, i ${NSIS_MAX_STRLEN}, i 0) i .r4'
            ${If} $3 == "\\?\$INSTDIR\Uninstall.exe"
                System::Call 'kernel32::CloseHandle(p r2)'
                ${Break}
            ${EndIf}
        ${EndIf}
    ${Next}
    GetTempFileName $1
    ; MOVEFILE_REPLACE_EXISTING over the empty file just made, then MOVEFILE_DELAY_UNTIL_REBOOT.
    System::Call 'kernel32::MoveFileExW(w "$INSTDIR\Uninstall.exe", w r1, i 1) i .r2'
    ${If} $2 != 0
        System::Call 'kernel32::MoveFileExW(w r1, p 0, i 4)'
    ${Else}
        Delete $1
        StrCpy $0 1
        Delete /REBOOTOK "$INSTDIR\Uninstall.exe"
    ${EndIf}
FunctionEnd

; The last step of every uninstall that was not cancelled, interactive or silent.
Function un.onUninstSuccess
    ${If} $Cancelled == 1
    ${OrIf} ${RebootFlag}
    ${OrIfNot} ${FileExists} "$INSTDIR\Uninstall.exe"
        Return
    ${EndIf}
    Call un.RemoveSelf
    ${If} $0 == 1
        RMDir /REBOOTOK "$INSTDIR"
        SetErrorLevel 3010
    ${Else}
        RMDir "$INSTDIR"
    ${EndIf}
FunctionEnd

Section "Tavrino"
    SetShellVarContext all
    SetRegView 64
    ; Silent, a running Tavrino stops the setup (exit code 2) before anything has changed.
    Call CheckRunning
    ${While} $0 == 1
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(RunningInstall)" /SD IDCANCEL IDRETRY retry
        StrCpy $Cancelled 1
        SetErrorLevel 2
        Return
      retry:
        Call CheckRunning
    ${EndWhile}

    Call KeepAtRestart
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
    ; In place, so the caller waits for the uninstall itself and gets its exit code (_?= stands last,
    ; unquoted).
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S _?=$INSTDIR'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ; In KiB, as the list of installed apps shows it.
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    SetRegView 64
    ; Silent, a running Tavrino is removed at the next restart, as if Ignore had been clicked.
    Call un.CheckRunning
    ${While} $0 == 1
        MessageBox MB_ABORTRETRYIGNORE|MB_DEFBUTTON2|MB_ICONEXCLAMATION "$(RunningUninstall)" /SD IDIGNORE IDRETRY retry IDIGNORE later
        StrCpy $Cancelled 1
        SetErrorLevel 2
        Return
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
    ; 3010, "done once Windows restarts", only when a file of Tavrino's is left for the restart; then the
    ; uninstaller and the folder go with it.
    ${If} ${RebootFlag}
        Delete /REBOOTOK "$INSTDIR\Uninstall.exe"
        RMDir /REBOOTOK "$INSTDIR"
        SetErrorLevel 3010
    ${Else}
        ; Run from its copy in the temp folder, Uninstall.exe goes now; run in place, once the window is gone.
        Delete "$INSTDIR\Uninstall.exe"
        RMDir "$INSTDIR"
    ${EndIf}
SectionEnd
