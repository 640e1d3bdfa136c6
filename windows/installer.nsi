; The Windows installer of Varlo Calculator, built by tools/windows-package:
;   makensis -DVERSION=1.0.0 -DFOLDER=<program folder> -DOUTFILE=<installer.exe> installer.nsi
; It installs for the current user only, without administrator rights, into
; %LOCALAPPDATA%\Programs, adds a Start-menu folder and an entry in "Apps &
; features", offers the program under "Open with" for .csv files (never as
; their default program), and runs unattended with /S (and /D=<folder> as the
; last option). The uninstaller removes exactly these.

Unicode true
; 64-bit programs, so a 64-bit installer: Debian's makensis writes 32-bit ones
; otherwise.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!define PRODUCT "Varlo Calculator"
!define PUBLISHER "Varlo Calculator developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\VarloCalculator"
; "Open with" for the current user: the program's own key under Applications,
; which names the command and the types it opens, and its name in the .csv
; type's list. The type's default program (its ProgID) is left as it is.
!define APP_KEY "Software\Classes\Applications\varlo-calculator.exe"
!define OPEN_WITH_KEY "Software\Classes\.csv\OpenWithList"
!define HKEY_CURRENT_USER 0x80000001
!define SHCNE_ASSOCCHANGED 0x08000000

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}, MIT License"

!include "MUI2.nsh"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\varlo-calculator.exe"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${FOLDER}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Install"
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    File /r "${FOLDER}\*.*"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateDirectory "$SMPROGRAMS\${PRODUCT}"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\varlo-calculator.exe" \
        "" "$INSTDIR\varlo-calculator.exe" 0
    CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT} manual.lnk" "$INSTDIR\doc\varlo-calculator.txt"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}\varlo-density manual.lnk" "$INSTDIR\doc\varlo-density.txt"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\varlo-calculator.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}

    WriteRegStr HKCU "${APP_KEY}" "FriendlyAppName" "${PRODUCT}"
    WriteRegStr HKCU "${APP_KEY}\SupportedTypes" ".csv" ""
    WriteRegStr HKCU "${APP_KEY}\DefaultIcon" "" "$INSTDIR\varlo-calculator.exe,0"
    WriteRegStr HKCU "${APP_KEY}\shell\open\command" "" '"$INSTDIR\varlo-calculator.exe" "%1"'
    WriteRegStr HKCU "${OPEN_WITH_KEY}\varlo-calculator.exe" "" ""
    ; Explorer reads the associations again.
    System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
    SetShellVarContext current
    Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
    Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT} manual.lnk"
    Delete "$SMPROGRAMS\${PRODUCT}\varlo-density manual.lnk"
    RMDir "$SMPROGRAMS\${PRODUCT}"
    ; Only what the installer put there: a folder the user chose may hold
    ; other files.
    !include "${FILELIST}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"

    DeleteRegKey HKCU "${APP_KEY}"
    DeleteRegKey HKCU "${OPEN_WITH_KEY}\varlo-calculator.exe"
    ; The type's keys only when nothing else is left in them: other programs'
    ; entries and the type's default stay.
    System::Call 'shlwapi::SHDeleteEmptyKeyW(p ${HKEY_CURRENT_USER}, w "${OPEN_WITH_KEY}")'
    System::Call 'shlwapi::SHDeleteEmptyKeyW(p ${HKEY_CURRENT_USER}, w "Software\Classes\.csv")'
    System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'
SectionEnd
