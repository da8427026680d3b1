/*
 * Declares, as abstract structs deriving from IUnknown, the COM interfaces that drive an embedded
 * WebView2 view, each paired with its interface ID constant. The runtime's exported function
 * (typed CreerEnvironnement) reports an Environnement through EnvironnementCree::Invoke. The
 * Environnement creates a Controleur and reports it through ControleurCree::Invoke, and the
 * Controleur yields the VueWeb. The VueWeb takes the settings, the bridge script, the resource
 * filter and the event handlers, each registered through an add_ method that is given a handler
 * interface and a JetonEvenement. Because calls go through the virtual table by position, the
 * order of declarations inside each struct is part of the contract, not just style.
 */
#pragma once
// The WebView2 COM interfaces the window calls, declared here: no package
// this project builds with ships them. Interface IDs, method order and the
// signatures of the methods called follow Microsoft's public WebView2
// reference. Every slot of each interface is declared in its place so the
// tables line up; a slot the window never calls takes no parameters and,
// when implemented here (test doubles), answers E_NOTIMPL.
#include <objidl.h>
#include <unknwn.h>
#include <windows.h>

#include <cstdint>

namespace korvel::webview2 {

// Event registration token that each add_ method receives by address. It is a plain struct holding
// one 64-bit value, so a caller can zero-initialise it and reuse the same variable for several
// registrations.
struct JetonEvenement {
  std::int64_t valeur;
};

// COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL
inline constexpr int contexte_ressources_tous = 0;

// Fills a table slot with a non-pure virtual method that answers E_NOTIMPL. Because it is not
// pure, a handler or test double deriving from the struct need not override it, yet the slot still
// occupies its place so that every later pure method lands at the right offset. The macro is
// undefined at the end of the header so the name does not leak into other files.
#define KORVEL_CASE_LIBRE(nom) \
  virtual HRESULT STDMETHODCALLTYPE nom() { return E_NOTIMPL; }

// {E562E4F0-D7FA-43AC-8D71-C05150499F00}
inline constexpr GUID IID_Reglages{0xe562e4f0, 0xd7fa, 0x43ac, {0x8d, 0x71, 0xc0, 0x51, 0x50, 0x49, 0x9f, 0x00}};
// View settings. Only the four setters the window calls are pure; each takes a Win32 BOOL (an
// int), not a C++ bool, because that is the width the callee reads.
struct Reglages : IUnknown {
  KORVEL_CASE_LIBRE(get_IsScriptEnabled)
  KORVEL_CASE_LIBRE(put_IsScriptEnabled)
  KORVEL_CASE_LIBRE(get_IsWebMessageEnabled)
  virtual HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL) = 0;
  KORVEL_CASE_LIBRE(get_AreDefaultScriptDialogsEnabled)
  KORVEL_CASE_LIBRE(put_AreDefaultScriptDialogsEnabled)
  KORVEL_CASE_LIBRE(get_IsStatusBarEnabled)
  virtual HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL) = 0;
  KORVEL_CASE_LIBRE(get_AreDevToolsEnabled)
  virtual HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL) = 0;
  KORVEL_CASE_LIBRE(get_AreDefaultContextMenusEnabled)
  KORVEL_CASE_LIBRE(put_AreDefaultContextMenusEnabled)
  KORVEL_CASE_LIBRE(get_AreHostObjectsAllowed)
  virtual HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL) = 0;
  KORVEL_CASE_LIBRE(get_IsZoomControlEnabled)
  KORVEL_CASE_LIBRE(put_IsZoomControlEnabled)
  KORVEL_CASE_LIBRE(get_IsBuiltInErrorPageEnabled)
  KORVEL_CASE_LIBRE(put_IsBuiltInErrorPageEnabled)
};

// {97055CD4-512C-4264-8B5F-E3F446CEA6A5}
inline constexpr GUID IID_RequeteRessource{
    0x97055cd4, 0x512c, 0x4264, {0x8b, 0x5f, 0xe3, 0xf4, 0x46, 0xce, 0xa6, 0xa5}};
// The intercepted request. Both getters hand back a newly allocated wide string that the caller
// owns; the window wraps it in TexteCom so that CoTaskMemFree releases it.
struct RequeteRessource : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* adresse) = 0;
  KORVEL_CASE_LIBRE(put_Uri)
  virtual HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* methode) = 0;
  KORVEL_CASE_LIBRE(put_Method)
  KORVEL_CASE_LIBRE(get_Content)
  KORVEL_CASE_LIBRE(put_Content)
  KORVEL_CASE_LIBRE(get_Headers)
};

// {AAFCC94F-FA27-48FD-97DF-830EF75AAEC9}
inline constexpr GUID IID_ReponseRessource{
    0xaafcc94f, 0xfa27, 0x48fd, {0x97, 0xdf, 0x83, 0x0e, 0xf7, 0x5a, 0xae, 0xc9}};
// A built response, identified by IID_ReponseRessource. Environnement::CreateWebResourceResponse
// produces it and ArgsRessource::put_Response hands it over. The getters are pure here although
// the window only builds and passes these objects.
struct ReponseWeb : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Content(IStream** contenu) = 0;
  KORVEL_CASE_LIBRE(put_Content)
  KORVEL_CASE_LIBRE(get_Headers)
  virtual HRESULT STDMETHODCALLTYPE get_StatusCode(int* statut) = 0;
  KORVEL_CASE_LIBRE(put_StatusCode)
  KORVEL_CASE_LIBRE(get_ReasonPhrase)
  KORVEL_CASE_LIBRE(put_ReasonPhrase)
};

// {453E667F-12C7-49D4-BE6D-DDBE7956F57A}
inline constexpr GUID IID_ArgsRessource{0x453e667f, 0x12c7, 0x49d4, {0xbe, 0x6d, 0xdd, 0xbe, 0x79, 0x56, 0xf5, 0x7a}};
// Arguments of a resource interception. get_Request follows the COM out-parameter rule, so the
// caller receives a reference it must release. put_Response sets the answer; if it is never
// called, the view carries on with the request itself.
struct ArgsRessource : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Request(RequeteRessource** requete) = 0;
  KORVEL_CASE_LIBRE(get_Response)
  virtual HRESULT STDMETHODCALLTYPE put_Response(ReponseWeb* reponse) = 0;
  KORVEL_CASE_LIBRE(GetDeferral)
  KORVEL_CASE_LIBRE(get_ResourceContext)
};

// {5B495469-E119-438A-9B18-7604F25F2E49}
inline constexpr GUID IID_ArgsNavigation{0x5b495469, 0xe119, 0x438a, {0x9b, 0x18, 0x76, 0x04, 0xf2, 0x5f, 0x2e, 0x49}};
// Arguments of a navigation that is about to start. Calling put_Cancel(TRUE) inside the handler
// stops the navigation; a handler that leaves it untouched lets the navigation proceed.
struct ArgsNavigation : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* adresse) = 0;
  KORVEL_CASE_LIBRE(get_IsUserInitiated)
  KORVEL_CASE_LIBRE(get_IsRedirected)
  KORVEL_CASE_LIBRE(get_RequestHeaders)
  KORVEL_CASE_LIBRE(get_Cancel)
  virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL annuler) = 0;
  KORVEL_CASE_LIBRE(get_NavigationId)
};

// {34ACB11C-FC37-4418-9132-F9C21D1EAFB9}
inline constexpr GUID IID_ArgsNouvelleFenetre{
    0x34acb11c, 0xfc37, 0x4418, {0x91, 0x32, 0xf9, 0xc2, 0x1d, 0x1e, 0xaf, 0xb9}};
// Arguments of a request to open a new window. Calling put_Handled(TRUE) without supplying a
// NewWindow means no window is opened at all.
struct ArgsNouvelleFenetre : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* adresse) = 0;
  KORVEL_CASE_LIBRE(put_NewWindow)
  KORVEL_CASE_LIBRE(get_NewWindow)
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL traite) = 0;
  KORVEL_CASE_LIBRE(get_Handled)
  KORVEL_CASE_LIBRE(get_IsUserInitiated)
  KORVEL_CASE_LIBRE(GetDeferral)
  KORVEL_CASE_LIBRE(get_WindowFeatures)
};

// {0F99A40C-E962-4207-9E92-E3D542EFF849}
inline constexpr GUID IID_ArgsMessage{0x0f99a40c, 0xe962, 0x4207, {0x9e, 0x92, 0xe3, 0xd5, 0x42, 0xef, 0xf8, 0x49}};
// Arguments of a message posted by the page. The source address and the JSON text are separate
// allocations, each freed by the caller.
struct ArgsMessage : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* json) = 0;
  KORVEL_CASE_LIBRE(TryGetWebMessageAsString)
};

// VueWeb is named by the handler Invoke signatures below before its own definition, so it is
// declared ahead of them.
struct VueWeb;
struct Controleur;
struct Environnement;

// Each event handler: one Invoke(sender, args).
// {9ADBE429-F36D-432B-9DDC-F8881FBD76E3}
inline constexpr GUID IID_GestionNavigation{
    0x9adbe429, 0xf36d, 0x432b, {0x9d, 0xdc, 0xf8, 0x88, 0x1f, 0xbd, 0x76, 0xe3}};
// A single handler type serves both add_NavigationStarting and add_FrameNavigationStarting, since
// both events deliver ArgsNavigation.
struct GestionNavigation : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(VueWeb* emetteur, ArgsNavigation* args) = 0;
};
// {D4C185FE-C81C-4989-97AF-2D3FA7AB5651}
inline constexpr GUID IID_GestionNouvelleFenetre{
    0xd4c185fe, 0xc81c, 0x4989, {0x97, 0xaf, 0x2d, 0x3f, 0xa7, 0xab, 0x56, 0x51}};
struct GestionNouvelleFenetre : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(VueWeb* emetteur, ArgsNouvelleFenetre* args) = 0;
};
// {57213F19-00E6-49FA-8E07-898EA01ECBD2}
inline constexpr GUID IID_GestionMessage{0x57213f19, 0x00e6, 0x49fa, {0x8e, 0x07, 0x89, 0x8e, 0xa0, 0x1e, 0xcb, 0xd2}};
struct GestionMessage : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(VueWeb* emetteur, ArgsMessage* args) = 0;
};
// {AB00B74C-15F1-4646-80E8-E76341D25D71}
inline constexpr GUID IID_GestionRessource{
    0xab00b74c, 0x15f1, 0x4646, {0x80, 0xe8, 0xe7, 0x63, 0x41, 0xd2, 0x5d, 0x71}};
struct GestionRessource : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(VueWeb* emetteur, ArgsRessource* args) = 0;
};
// {B99369F3-9B11-47B5-BC6F-8E7895FCEA17}
inline constexpr GUID IID_ScriptAjoute{0xb99369f3, 0x9b11, 0x47b5, {0xbc, 0x6f, 0x8e, 0x78, 0x95, 0xfc, 0xea, 0x17}};
// Completion of AddScriptToExecuteOnDocumentCreated: it carries the outcome HRESULT and the
// identifier of the registered script.
struct ScriptAjoute : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT resultat, LPCWSTR identifiant) = 0;
};

// {76ECEACB-0462-4D94-AC83-423A6793775E}
inline constexpr GUID IID_VueWeb{0x76eceacb, 0x0462, 0x4d94, {0xac, 0x83, 0x42, 0x3a, 0x67, 0x93, 0x77, 0x5e}};
// The view itself. Its long run of slots matters only for position: each pure method has to sit
// after exactly as many slots as precede it in the runtime's table.
struct VueWeb : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Settings(Reglages** reglages) = 0;
  KORVEL_CASE_LIBRE(get_Source)
  virtual HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR adresse) = 0;
  KORVEL_CASE_LIBRE(NavigateToString)
  virtual HRESULT STDMETHODCALLTYPE add_NavigationStarting(GestionNavigation* gestion, JetonEvenement* jeton) = 0;
  KORVEL_CASE_LIBRE(remove_NavigationStarting)
  KORVEL_CASE_LIBRE(add_ContentLoading)
  KORVEL_CASE_LIBRE(remove_ContentLoading)
  KORVEL_CASE_LIBRE(add_SourceChanged)
  KORVEL_CASE_LIBRE(remove_SourceChanged)
  KORVEL_CASE_LIBRE(add_HistoryChanged)
  KORVEL_CASE_LIBRE(remove_HistoryChanged)
  KORVEL_CASE_LIBRE(add_NavigationCompleted)
  KORVEL_CASE_LIBRE(remove_NavigationCompleted)
  virtual HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(GestionNavigation* gestion, JetonEvenement* jeton) = 0;
  KORVEL_CASE_LIBRE(remove_FrameNavigationStarting)
  KORVEL_CASE_LIBRE(add_FrameNavigationCompleted)
  KORVEL_CASE_LIBRE(remove_FrameNavigationCompleted)
  KORVEL_CASE_LIBRE(add_ScriptDialogOpening)
  KORVEL_CASE_LIBRE(remove_ScriptDialogOpening)
  KORVEL_CASE_LIBRE(add_PermissionRequested)
  KORVEL_CASE_LIBRE(remove_PermissionRequested)
  KORVEL_CASE_LIBRE(add_ProcessFailed)
  KORVEL_CASE_LIBRE(remove_ProcessFailed)
  virtual HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(LPCWSTR script, ScriptAjoute* fini) = 0;
  KORVEL_CASE_LIBRE(RemoveScriptToExecuteOnDocumentCreated)
  KORVEL_CASE_LIBRE(ExecuteScript)
  KORVEL_CASE_LIBRE(CapturePreview)
  KORVEL_CASE_LIBRE(Reload)
  virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) = 0;
  KORVEL_CASE_LIBRE(PostWebMessageAsString)
  virtual HRESULT STDMETHODCALLTYPE add_WebMessageReceived(GestionMessage* gestion, JetonEvenement* jeton) = 0;
  KORVEL_CASE_LIBRE(remove_WebMessageReceived)
  KORVEL_CASE_LIBRE(CallDevToolsProtocolMethod)
  KORVEL_CASE_LIBRE(get_BrowserProcessId)
  KORVEL_CASE_LIBRE(get_CanGoBack)
  KORVEL_CASE_LIBRE(get_CanGoForward)
  KORVEL_CASE_LIBRE(GoBack)
  KORVEL_CASE_LIBRE(GoForward)
  KORVEL_CASE_LIBRE(GetDevToolsProtocolEventReceiver)
  KORVEL_CASE_LIBRE(Stop)
  virtual HRESULT STDMETHODCALLTYPE add_NewWindowRequested(GestionNouvelleFenetre* gestion, JetonEvenement* jeton) = 0;
  KORVEL_CASE_LIBRE(remove_NewWindowRequested)
  KORVEL_CASE_LIBRE(add_DocumentTitleChanged)
  KORVEL_CASE_LIBRE(remove_DocumentTitleChanged)
  KORVEL_CASE_LIBRE(get_DocumentTitle)
  KORVEL_CASE_LIBRE(AddHostObjectToScript)
  KORVEL_CASE_LIBRE(RemoveHostObjectFromScript)
  KORVEL_CASE_LIBRE(OpenDevToolsWindow)
  KORVEL_CASE_LIBRE(add_ContainsFullScreenElementChanged)
  KORVEL_CASE_LIBRE(remove_ContainsFullScreenElementChanged)
  KORVEL_CASE_LIBRE(get_ContainsFullScreenElement)
  virtual HRESULT STDMETHODCALLTYPE add_WebResourceRequested(GestionRessource* gestion, JetonEvenement* jeton) = 0;
  KORVEL_CASE_LIBRE(remove_WebResourceRequested)
  virtual HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR adresse, int contexte) = 0;
  KORVEL_CASE_LIBRE(RemoveWebResourceRequestedFilter)
  KORVEL_CASE_LIBRE(add_WindowCloseRequested)
  KORVEL_CASE_LIBRE(remove_WindowCloseRequested)
};

// {4D00C0D1-9434-4EB6-8078-8697A560334F}
inline constexpr GUID IID_Controleur{0x4d00c0d1, 0x9434, 0x4eb6, {0x80, 0x78, 0x86, 0x97, 0xa5, 0x60, 0x33, 0x4f}};
// Hosts the view inside a parent HWND. put_Bounds takes the rectangle by value, in the parent's
// client pixels. get_CoreWebView2 must stay the last slot because it follows every controller slot
// declared before it.
struct Controleur : IUnknown {
  KORVEL_CASE_LIBRE(get_IsVisible)
  virtual HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) = 0;
  KORVEL_CASE_LIBRE(get_Bounds)
  virtual HRESULT STDMETHODCALLTYPE put_Bounds(RECT limites) = 0;
  KORVEL_CASE_LIBRE(get_ZoomFactor)
  KORVEL_CASE_LIBRE(put_ZoomFactor)
  KORVEL_CASE_LIBRE(add_ZoomFactorChanged)
  KORVEL_CASE_LIBRE(remove_ZoomFactorChanged)
  KORVEL_CASE_LIBRE(SetBoundsAndZoomFactor)
  virtual HRESULT STDMETHODCALLTYPE MoveFocus(int raison) = 0;
  KORVEL_CASE_LIBRE(add_MoveFocusRequested)
  KORVEL_CASE_LIBRE(remove_MoveFocusRequested)
  KORVEL_CASE_LIBRE(add_GotFocus)
  KORVEL_CASE_LIBRE(remove_GotFocus)
  KORVEL_CASE_LIBRE(add_LostFocus)
  KORVEL_CASE_LIBRE(remove_LostFocus)
  KORVEL_CASE_LIBRE(add_AcceleratorKeyPressed)
  KORVEL_CASE_LIBRE(remove_AcceleratorKeyPressed)
  KORVEL_CASE_LIBRE(get_ParentWindow)
  KORVEL_CASE_LIBRE(put_ParentWindow)
  KORVEL_CASE_LIBRE(NotifyParentWindowPositionChanged)
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CoreWebView2(VueWeb** vue) = 0;
};

// {6C4819F3-C9B7-4260-8127-C9F5BDE7F68C}
inline constexpr GUID IID_ControleurCree{0x6c4819f3, 0xc9b7, 0x4260, {0x81, 0x27, 0xc9, 0xf5, 0xbd, 0xe7, 0xf6, 0x8c}};
// Completion of CreateCoreWebView2Controller. A failed HRESULT or a null controller both mean
// there is no view.
struct ControleurCree : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT resultat, Controleur* controleur) = 0;
};

// {B96D755E-0319-4E92-A296-23436F46A1FC}
inline constexpr GUID IID_Environnement{0xb96d755e, 0x0319, 0x4e92, {0xa2, 0x96, 0x23, 0x43, 0x6f, 0x46, 0xa1, 0xfc}};
// Creates controllers and builds responses. CreateWebResourceResponse takes a stream holding the
// body, a status, a reason phrase and CRLF-separated "Name: value" headers, and writes the new
// response to its last parameter.
struct Environnement : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(HWND parent, ControleurCree* fini) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* contenu, int statut, LPCWSTR raison,
                                                              LPCWSTR entetes, ReponseWeb** reponse) = 0;
  KORVEL_CASE_LIBRE(get_BrowserVersionString)
  KORVEL_CASE_LIBRE(add_NewBrowserVersionAvailable)
  KORVEL_CASE_LIBRE(remove_NewBrowserVersionAvailable)
};

// {4E8A3389-C9D8-4BD2-B6B5-124FEE6CC14D}
inline constexpr GUID IID_EnvironnementCree{
    0x4e8a3389, 0xc9d8, 0x4bd2, {0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d}};
// Completion of the runtime's entry point. Like ControleurCree, it carries an HRESULT and an
// interface that may be null.
struct EnvironnementCree : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT resultat, Environnement* environnement) = 0;
};

#undef KORVEL_CASE_LIBRE

// The runtime's entry point the loader calls: (check for a running browser,
// runtime kind 0 = installed, user data folder, options, completion).
using CreerEnvironnement = HRESULT(STDMETHODCALLTYPE*)(bool, int, LPCWSTR, IUnknown*, EnvironnementCree*);
// Held as a narrow string because export names on Windows are looked up as char strings.
inline constexpr const char* nom_point_entree = "CreateWebViewEnvironmentWithOptionsInternal";

}  // namespace korvel::webview2
