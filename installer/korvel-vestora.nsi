; Per-user installer of KORVEL Vestora: no administrator rights, French
; pages, Start-menu and desktop shortcuts, a check for the WebView2 Runtime,
; and an uninstaller that leaves the workshop's data where it is.
;   makensis -INPUTCHARSET UTF8 -DVERSION=… -DEXE=… -DSORTIE=… korvel-vestora.nsi
; A 64-bit installer for a 64-bit program (Windows 10 and 11 are 64-bit).
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!ifndef VERSION
  !error "VERSION manquant"
!endif
!ifndef EXE
  !error "EXE manquant"
!endif
!ifndef SORTIE
  !error "SORTIE manquant"
!endif

!define PRODUIT "KORVEL Vestora"
!define EDITEUR "KORVEL"
!define CLE_DESINSTALLATION "Software\Microsoft\Windows\CurrentVersion\Uninstall\com.korvel.vestora"
; Where the WebView2 Runtime's updater records its installs (stable channel).
!define CLE_WEBVIEW2 "Software\Microsoft\EdgeUpdate\ClientState\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"

Name "${PRODUIT}"
OutFile "${SORTIE}"
; The user's own programs folder: writable without elevation.
InstallDir "$LOCALAPPDATA\Programs\${PRODUIT}"
InstallDirRegKey HKCU "${CLE_DESINSTALLATION}" "InstallLocation"
BrandingText "${PRODUIT} ${VERSION}"

!include "MUI2.nsh"
!include "LogicLib.nsh"

!define MUI_ICON "${ICONE}"
!define MUI_UNICON "${ICONE}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\korvel-vestora.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Lancer ${PRODUIT}"
!define MUI_FINISHPAGE_TEXT "${PRODUIT} est installé.$\r$\n$\r$\nServeur Wi-Fi de l'atelier : au premier démarrage du serveur, le Pare-feu Windows peut demander d'autoriser ${PRODUIT}. Cochez « Réseaux privés » (le réseau de l'atelier) puis « Autoriser l'accès », sinon les téléphones et tablettes ne pourront pas se connecter.$\r$\n$\r$\nVos données restent dans votre dossier utilisateur ; une désinstallation ne les efface pas."

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "French"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_FRENCH} "ProductName" "${PRODUIT}"
VIAddVersionKey /LANG=${LANG_FRENCH} "CompanyName" "${EDITEUR}"
VIAddVersionKey /LANG=${LANG_FRENCH} "FileDescription" "Installation de ${PRODUIT}"
VIAddVersionKey /LANG=${LANG_FRENCH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_FRENCH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_FRENCH} "LegalCopyright" "© ${EDITEUR}"

; True when a WebView2 Runtime is recorded for this user or this computer.
Function WebView2Present
  Push $0
  ReadRegStr $0 HKCU "${CLE_WEBVIEW2}" "EBWebView"
  ${If} $0 == ""
    SetRegView 32
    ReadRegStr $0 HKLM "${CLE_WEBVIEW2}" "EBWebView"
    SetRegView 64
  ${EndIf}
  ${If} $0 == ""
    ReadRegStr $0 HKLM "${CLE_WEBVIEW2}" "EBWebView"
  ${EndIf}
  Exch $0
FunctionEnd

Section "Programme" SecProgramme
  SetOutPath "$INSTDIR"
  File "/oname=korvel-vestora.exe" "${EXE}"
  WriteUninstaller "$INSTDIR\Desinstaller.exe"

  CreateDirectory "$SMPROGRAMS\${PRODUIT}"
  CreateShortCut "$SMPROGRAMS\${PRODUIT}\${PRODUIT}.lnk" "$INSTDIR\korvel-vestora.exe" "" "$INSTDIR\korvel-vestora.exe" 0
  CreateShortCut "$SMPROGRAMS\${PRODUIT}\Désinstaller ${PRODUIT}.lnk" "$INSTDIR\Desinstaller.exe"
  CreateShortCut "$DESKTOP\${PRODUIT}.lnk" "$INSTDIR\korvel-vestora.exe" "" "$INSTDIR\korvel-vestora.exe" 0

  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "DisplayName" "${PRODUIT}"
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "Publisher" "${EDITEUR}"
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "DisplayIcon" "$INSTDIR\korvel-vestora.exe"
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "UninstallString" '"$INSTDIR\Desinstaller.exe"'
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "QuietUninstallString" '"$INSTDIR\Desinstaller.exe" /S'
  WriteRegDWORD HKCU "${CLE_DESINSTALLATION}" "NoModify" 1
  WriteRegDWORD HKCU "${CLE_DESINSTALLATION}" "NoRepair" 1

  Call WebView2Present
  Pop $0
  ${If} $0 == ""
    MessageBox MB_OK|MB_ICONEXCLAMATION "${PRODUIT} a besoin du composant « Microsoft Edge WebView2 Runtime », qui n'est pas installé sur cet ordinateur.$\r$\n$\r$\nIl est déjà présent sur Windows 11 et sur la plupart des Windows 10 à jour. Sinon, installez « Microsoft Edge WebView2 Runtime » (programme d'installation « Evergreen ») depuis le site de Microsoft, puis lancez ${PRODUIT}." /SD IDOK
  ${EndIf}
SectionEnd

; Only what the installer put there goes: the workshop's data
; (%LOCALAPPDATA%\KORVEL\com.korvel.vestora) and the documents saved in
; Documents stay, and so does anything the user added to the folder.
Section "Uninstall"
  Delete "$DESKTOP\${PRODUIT}.lnk"
  Delete "$SMPROGRAMS\${PRODUIT}\${PRODUIT}.lnk"
  Delete "$SMPROGRAMS\${PRODUIT}\Désinstaller ${PRODUIT}.lnk"
  RMDir "$SMPROGRAMS\${PRODUIT}"
  Delete "$INSTDIR\korvel-vestora.exe"
  Delete "$INSTDIR\Desinstaller.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${CLE_DESINSTALLATION}"
SectionEnd
