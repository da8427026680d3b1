// Windows shell: a Win32 window + WebView2. The interface is served from the
// embedded table on one fixed origin through resource interception, and the
// page reaches the host commands by messages carrying a request id.
#include "shell/webview2/shell_webview2.hpp"

#include <shlwapi.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "app/configuration.hpp"
#include "platform/utf16_windows.hpp"
#include "shell/file_travaux.hpp"
#include "shell/shell.hpp"
#include "shell/taille_fenetre.hpp"
#include "shell/webview2/chargeur.hpp"
#include "shell/webview2/interfaces.hpp"
#include "shell/webview2/protocole.hpp"

namespace korvel {
// Returns the bridge script that controleur_cree converts to UTF-16 and registers to run in every
// new document.
std::string_view script_pont_webview2();

namespace webview2 {

namespace {

using plateforme::vers_utf16;
using plateforme::vers_utf8;

// Shows the error in a modal box with no owner window, so it still works when the window was never
// created or is already gone.
void afficher_par_boite(const std::string& texte) {
  ::MessageBoxW(nullptr, vers_utf16(texte).c_str(), vers_utf16(configuration::nom_produit).c_str(),
                MB_OK | MB_ICONERROR);
}
// The current error reporter used by lancer_shell. definir_afficheur_erreur replaces it, and
// passing null restores the message box.
AfficherErreur afficheur = afficher_par_boite;

// A text the web view allocated, freed with it.
struct TexteCom {
  // Filled through &p by the COM getters. It stays null if the getter fails, which makes both the
  // destructor and utf8() harmless.
  LPWSTR p = nullptr;
  // CoTaskMemFree does nothing on null, so an unfilled text needs no check.
  ~TexteCom() { ::CoTaskMemFree(p); }
  // A null text yields an empty string, not an error.
  std::string utf8() const { return p ? vers_utf8(std::wstring_view(p)) : std::string(); }
};

// Releases a COM pointer when it goes.
template <class I>
struct Ref {
  // Owned pointer. Assigning p directly adopts a reference without AddRef, which is why
  // controleur_cree and environnement_cree call AddRef on borrowed pointers before storing them.
  I* p = nullptr;
  Ref() = default;
  // Copying is forbidden: two copies would each Release the same reference.
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  ~Ref() { reset(); }
  void reset() {
    if (p) p->Release();
    p = nullptr;
  }
  // Releases any held pointer before handing out the slot to an out-parameter, so refilling a Ref
  // does not leak its previous interface.
  I** adresse() {
    reset();
    return &p;
  }
  I* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};

// A handler object for one of the web view's callbacks: reference counted,
// answers for its own interface only.
template <class I, const GUID& iid>
class ObjetCom : public I {
 public:
  virtual ~ObjetCom() = default;
  // Answers only for IUnknown and the handler's own interface, and takes a reference on success as
  // COM requires.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** sortie) override {
    if (!sortie) return E_POINTER;
    if (::IsEqualGUID(id, IID_IUnknown) || ::IsEqualGUID(id, iid)) {
      *sortie = static_cast<I*>(this);
      this->AddRef();
      return S_OK;
    }
    *sortie = nullptr;
    return E_NOINTERFACE;
  }
  // Atomic because the runtime may add and release references from threads other than the
  // window's.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG n = --references_;
    // The object deletes itself when the last reference goes; returning n afterwards reads only
    // the local copy.
    if (n == 0) delete this;
    return n;
  }

 private:
  // Starts at 1 for the creator's reference. The Ref holding a new handler releases it at the end
  // of the registration block, after which the object lives only as long as someone else holds a
  // reference.
  std::atomic<ULONG> references_{1};
};

// Adapts any callable taking (A, B) to a handler interface whose single method is Invoke(A, B).
template <class I, const GUID& iid, class A, class B, class F>
class Rappel final : public ObjetCom<I, iid> {
 public:
  explicit Rappel(F f) : f_(std::move(f)) {}
  // The callable's return value is handed straight back to the runtime as the handler's HRESULT.
  HRESULT STDMETHODCALLTYPE Invoke(A a, B b) override { return f_(a, b); }

 private:
  F f_;
};

// Returns a new handler with one reference that the caller owns; every call site stores the result
// in a Ref.
template <class I, const GUID& iid, class A, class B, class F>
I* rappel(F f) {
  return new Rappel<I, iid, A, B, F>(std::move(f));
}

// A command's answer, carried from a worker thread to the window's thread.
constexpr UINT message_reponse = WM_APP + 1;

// State shared by the window procedure (through GWLP_USERDATA) and by every callback (through a
// captured Shell*). It lives on lancer_shell's stack, and lancer_shell releases the view and the
// workers before returning, so those pointers never outlive it.
struct Shell {
  Shell(const ContexteApplication& c, OptionsShell o) : contexte(c), options(std::move(o)) {}
  const ContexteApplication& contexte;
  OptionsShell options;
  HWND fenetre = nullptr;
  Ref<Environnement> environnement;
  Ref<Controleur> controleur;
  Ref<VueWeb> vue;
  std::unique_ptr<FileTravaux> travaux;
  // Empty outside development mode. When set, any address or message source that starts with it is
  // allowed, in addition to the fixed origin.
  std::string origine_developpement;
  // Whichever step fails writes its HRESULT here before destroying the window. lancer_shell reads
  // it after the message loop ends.
  HRESULT echec = S_OK;
};

// The development prefix is checked first; everything else falls to the fixed policy in
// navigation_permise.
bool adresse_permise(const Shell& shell, std::string_view adresse) {
  if (!shell.origine_developpement.empty() &&
      adresse.substr(0, shell.origine_developpement.size()) == shell.origine_developpement)
    return true;
  return navigation_permise(adresse);
}

bool source_permise(const Shell& shell, std::string_view source) {
  if (!shell.origine_developpement.empty() &&
      source.substr(0, shell.origine_developpement.size()) == shell.origine_developpement)
    return true;
  return source_autorisee(source);
}

// Runs on a worker thread. The text is converted here and travels by pointer in LPARAM. Once the
// post succeeds, ownership passes to the window procedure, which frees it; if the post fails, it
// is freed here.
void poster_reponse(HWND fenetre, std::string json) {
  auto* texte = new std::wstring(vers_utf16(json));
  // The window may be gone by now: the answer then has no one to go to.
  if (!::PostMessageW(fenetre, message_reponse, 0, reinterpret_cast<LPARAM>(texte))) delete texte;
}

// Failures to read the request, and addresses outside the origin, return S_OK without a response,
// which lets the view handle the request itself. Only a failure to build or attach the response is
// reported to the runtime.
HRESULT servir_ressource(Shell& shell, ArgsRessource* args) {
  Ref<RequeteRessource> requete;
  if (FAILED(args->get_Request(requete.adresse())) || !requete) return S_OK;
  TexteCom adresse;
  if (FAILED(requete->get_Uri(&adresse.p))) return S_OK;
  auto r = reponse_ressource(shell.contexte.ressources, adresse.utf8(),
                             std::string(configuration::dossier_interface_secours));
  if (!r) return S_OK;
  Ref<IStream> flux;
  // SHCreateMemStream copies the bytes, so the stream stays valid after r is destroyed at return.
  // The stream arrives with one reference, which flux adopts.
  flux.p = ::SHCreateMemStream(reinterpret_cast<const BYTE*>(r->contenu.data()), static_cast<UINT>(r->contenu.size()));
  if (!flux) return E_OUTOFMEMORY;
  Ref<ReponseWeb> reponse;
  // The temporary UTF-16 strings live until the end of the full expression, so their c_str
  // pointers remain valid for the whole call.
  const HRESULT hr = shell.environnement->CreateWebResourceResponse(flux.p, r->statut, vers_utf16(r->raison).c_str(),
                                                                    vers_utf16(r->entetes).c_str(), reponse.adresse());
  if (FAILED(hr)) return hr;
  return args->put_Response(reponse.p);
}

// The message is parsed before the source is checked, so that even a refused page receives an
// answer carrying its own id. A message without a usable id is dropped silently.
HRESULT message_recu(Shell& shell, ArgsMessage* args) {
  TexteCom source, json;
  if (FAILED(args->get_Source(&source.p)) || FAILED(args->get_WebMessageAsJson(&json.p))) return S_OK;
  auto demande = lire_demande(json.utf8());
  if (!demande) return S_OK;
  if (!source_permise(shell, source.utf8())) {
    poster_reponse(shell.fenetre,
                   reponse_pont(demande->id, ResultatCommande::echec(std::string(message_page_refusee))));
    return S_OK;
  }
  // The command runs on the worker pool so a slow command does not block the window. The lambda
  // copies the window handle, moves the request in, and takes the context by reference, which the
  // workers are joined before leaving.
  shell.travaux->soumettre([&contexte = shell.contexte, fenetre = shell.fenetre, d = std::move(*demande)] {
    poster_reponse(fenetre, reponse_pont(d.id, contexte.commandes.executer_message(d.message)));
  });
  return S_OK;
}

// WM_SIZE can arrive before the controller exists, so the function does nothing until then. The
// client rectangle is already in the physical pixels that put_Bounds expects.
void ajuster_vue(Shell& shell) {
  if (!shell.controleur) return;
  RECT zone{};
  ::GetClientRect(shell.fenetre, &zone);
  shell.controleur->put_Bounds(zone);
}

// The controller pointer is only borrowed for the duration of the callback, so AddRef happens
// before storing it. On any failure the window is destroyed; WM_DESTROY then posts the quit
// message, ending the loop so that lancer_shell can report echec.
HRESULT controleur_cree(Shell& shell, HRESULT resultat, Controleur* controleur) {
  if (FAILED(resultat) || !controleur) {
    shell.echec = FAILED(resultat) ? resultat : E_FAIL;
    ::DestroyWindow(shell.fenetre);
    return S_OK;
  }
  controleur->AddRef();
  shell.controleur.p = controleur;
  if (FAILED(controleur->get_CoreWebView2(shell.vue.adresse())) || !shell.vue) {
    shell.echec = E_NOINTERFACE;
    ::DestroyWindow(shell.fenetre);
    return S_OK;
  }
  Ref<Reglages> reglages;
  if (SUCCEEDED(shell.vue->get_Settings(reglages.adresse())) && reglages) {
    reglages->put_IsWebMessageEnabled(TRUE);
    reglages->put_AreHostObjectsAllowed(FALSE);
    reglages->put_IsStatusBarEnabled(FALSE);
    reglages->put_AreDevToolsEnabled(shell.options.developpement ? TRUE : FALSE);
  }
  // A single token receives every registration. The tokens are never read, because handlers are
  // never removed one by one.
  JetonEvenement jeton{};
  Shell* s = &shell;
  Ref<ScriptAjoute> script_ajoute;
  // The completion result is ignored; a bridge script that failed to register shows up later as a
  // page whose commands never get an answer.
  script_ajoute.p = rappel<ScriptAjoute, IID_ScriptAjoute, HRESULT, LPCWSTR>([](HRESULT, LPCWSTR) { return S_OK; });
  shell.vue->AddScriptToExecuteOnDocumentCreated(vers_utf16(script_pont_webview2()).c_str(), script_ajoute.p);

  Ref<GestionRessource> ressources;
  ressources.p = rappel<GestionRessource, IID_GestionRessource, VueWeb*, ArgsRessource*>(
      [s](VueWeb*, ArgsRessource* a) { return servir_ressource(*s, a); });
  // The filter comes first: without it, WebResourceRequested would not fire for requests to the
  // origin.
  shell.vue->AddWebResourceRequestedFilter(vers_utf16(filtre_ressources).c_str(), contexte_ressources_tous);
  shell.vue->add_WebResourceRequested(ressources.p, &jeton);

  Ref<GestionNavigation> navigation;
  navigation.p =
      rappel<GestionNavigation, IID_GestionNavigation, VueWeb*, ArgsNavigation*>([s](VueWeb*, ArgsNavigation* a) {
        TexteCom adresse;
        // If the address cannot be read, the navigation is allowed to go ahead.
        if (SUCCEEDED(a->get_Uri(&adresse.p)) && !adresse_permise(*s, adresse.utf8())) a->put_Cancel(TRUE);
        return S_OK;
      });
  shell.vue->add_NavigationStarting(navigation.p, &jeton);

  // No second window: outside addresses go through the host command that
  // opens them in the system's browser.
  Ref<GestionNouvelleFenetre> fenetres;
  fenetres.p = rappel<GestionNouvelleFenetre, IID_GestionNouvelleFenetre, VueWeb*, ArgsNouvelleFenetre*>(
      [](VueWeb*, ArgsNouvelleFenetre* a) { return a->put_Handled(TRUE); });
  shell.vue->add_NewWindowRequested(fenetres.p, &jeton);

  Ref<GestionMessage> messages;
  messages.p = rappel<GestionMessage, IID_GestionMessage, VueWeb*, ArgsMessage*>(
      [s](VueWeb*, ArgsMessage* a) { return message_recu(*s, a); });
  shell.vue->add_WebMessageReceived(messages.p, &jeton);

  // Sizing and showing come before Navigate, and every handler and the filter are already
  // registered, so the very first request of the page is intercepted.
  ajuster_vue(shell);
  shell.controleur->put_IsVisible(TRUE);
  const std::string adresse = shell.options.developpement
                                  ? std::string(configuration::source_developpement)
                                  : std::string(origine) + "/" + std::string(configuration::contenu_fenetre);
  shell.vue->Navigate(vers_utf16(adresse).c_str());
  return S_OK;
}

// Follows the same pattern as controleur_cree: AddRef the borrowed environment before storing it,
// and on failure record echec and destroy the window.
HRESULT environnement_cree(Shell& shell, HRESULT resultat, Environnement* environnement) {
  if (FAILED(resultat) || !environnement) {
    shell.echec = FAILED(resultat) ? resultat : E_FAIL;
    ::DestroyWindow(shell.fenetre);
    return S_OK;
  }
  environnement->AddRef();
  shell.environnement.p = environnement;
  Shell* s = &shell;
  Ref<ControleurCree> fini;
  fini.p = rappel<ControleurCree, IID_ControleurCree, HRESULT, Controleur*>(
      [s](HRESULT r, Controleur* c) { return controleur_cree(*s, r, c); });
  // A synchronous failure means the completion will not be relied on, so the failure is handled
  // here as well.
  const HRESULT hr = environnement->CreateCoreWebView2Controller(shell.fenetre, fini.p);
  if (FAILED(hr)) {
    shell.echec = hr;
    ::DestroyWindow(shell.fenetre);
  }
  return S_OK;
}

// Converts logical pixels to physical ones, with 96 DPI as scale 1. For example, 144 DPI gives
// 1.5. A DPI of 0 falls back to 1.0, and a null window uses the system DPI, as creer_fenetre does
// before the window exists.
double echelle(HWND fenetre) {
  const UINT ppp = fenetre ? ::GetDpiForWindow(fenetre) : ::GetDpiForSystem();
  return ppp ? ppp / 96.0 : 1.0;
}

// GWLP_USERDATA holds zero until WM_NCCREATE stores the Shell*, so every branch that uses shell
// checks it for null. Messages such as WM_GETMINMAXINFO can arrive before that point.
LRESULT CALLBACK procedure(HWND fenetre, UINT message, WPARAM w, LPARAM l) {
  auto* shell = reinterpret_cast<Shell*>(::GetWindowLongPtrW(fenetre, GWLP_USERDATA));
  switch (message) {
    case WM_NCCREATE: {
      auto* creation = reinterpret_cast<CREATESTRUCTW*>(l);
      ::SetWindowLongPtrW(fenetre, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
      break;
    }
    case WM_GETMINMAXINFO: {
      auto* limites = reinterpret_cast<MINMAXINFO*>(l);
      const double e = echelle(fenetre);
      // Minimum size in logical pixels scaled to the window's DPI; for example, a minimum width of
      // 800 at scale 1.5 gives 1200 pixels.
      limites->ptMinTrackSize.x = static_cast<LONG>(configuration::largeur_min * e);
      limites->ptMinTrackSize.y = static_cast<LONG>(configuration::hauteur_min * e);
      return 0;
    }
    // Applies the rectangle the system suggests for the new DPI. The resize that follows sends
    // WM_SIZE, which refits the view.
    case WM_DPICHANGED: {
      const auto* propose = reinterpret_cast<const RECT*>(l);
      ::SetWindowPos(fenetre, nullptr, propose->left, propose->top, propose->right - propose->left,
                     propose->bottom - propose->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SIZE:
      if (shell) ajuster_vue(*shell);
      return 0;
    case WM_SETFOCUS:
      if (shell && shell->controleur) shell->controleur->MoveFocus(0);
      return 0;
    case message_reponse: {
      // Taking ownership first means the text is freed even when the view is gone or was never
      // created.
      std::unique_ptr<std::wstring> json(reinterpret_cast<std::wstring*>(l));
      if (shell && shell->vue) shell->vue->PostWebMessageAsJson(json->c_str());
      return 0;
    }
    case WM_DESTROY:
      // The controller is closed while the window still exists, then the quit message ends
      // lancer_shell's loop.
      if (shell && shell->controleur) shell->controleur->Close();
      ::PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(fenetre, message, w, l);
}

constexpr const wchar_t* classe_fenetre = L"KorvelVestoraFenetre";

// Registers the class, then sizes the window in logical pixels against the primary monitor's work
// area. The result is scaled to physical pixels and centred. For example, a 1920×1040 work area at
// scale 1.5 is 1280×693 logical; taille_fenetre_initiale also receives the caption height plus 8.
HWND creer_fenetre(Shell& shell) {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW classe{};
  classe.cbSize = sizeof classe;
  classe.lpfnWndProc = procedure;
  classe.hInstance = instance;
  classe.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  classe.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  classe.lpszClassName = classe_fenetre;
  // The application's icon is resource 1 of the executable.
  classe.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(1));
  classe.hIconSm = classe.hIcon;
  ::RegisterClassExW(&classe);

  // The primary monitor's work area (without the taskbar), in logical pixels.
  MONITORINFO moniteur{};
  moniteur.cbSize = sizeof moniteur;
  ::GetMonitorInfoW(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &moniteur);
  const double e = echelle(nullptr);
  const RECT& travail = moniteur.rcWork;
  const shell::Taille zone{static_cast<int>((travail.right - travail.left) / e),
                           static_cast<int>((travail.bottom - travail.top) / e)};
  const shell::Taille t = shell::taille_fenetre_initiale(
      {configuration::largeur_fenetre, configuration::hauteur_fenetre},
      {configuration::largeur_min, configuration::hauteur_min}, zone, ::GetSystemMetrics(SM_CYCAPTION) + 8);
  const int largeur = static_cast<int>(t.largeur * e);
  const int hauteur = static_cast<int>(t.hauteur * e);
  // std::max(0, …) keeps the window at the work area's left or top edge when it is larger than the
  // area.
  const int x = travail.left + std::max(0, static_cast<int>((travail.right - travail.left) - largeur) / 2);
  const int y = travail.top + std::max(0, static_cast<int>((travail.bottom - travail.top) - hauteur) / 2);
  return ::CreateWindowExW(0, classe_fenetre, vers_utf16(configuration::titre_fenetre).c_str(), WS_OVERLAPPEDWINDOW, x,
                           y, largeur, hauteur, nullptr, nullptr, instance, &shell);
}

// Formats a code as "0x" followed by eight uppercase hex digits; for example, E_FAIL gives
// "0x80004005". A negative HRESULT is printed through its unsigned value, and 16 bytes hold the 11
// characters needed, including the terminator.
std::string hexadecimal(long code) {
  char texte[16];
  std::snprintf(texte, sizeof texte, "0x%08lX", static_cast<unsigned long>(code));
  return texte;
}

}  // namespace

// The text shown to the user when the window or the view could not start, with the failing code in
// hex.
std::string message_demarrage_impossible(long code) {
  return "L'affichage de KORVEL Vestora n'a pas pu démarrer (WebView2, code " + hexadecimal(code) +
         "). Redémarrez l'ordinateur puis relancez l'application ; si le problème persiste, réinstallez "
         "« Microsoft Edge WebView2 Runtime ».";
}

// A null argument restores the message box, so afficheur is never null.
void definir_afficheur_erreur(AfficherErreur a) { afficheur = a ? a : afficher_par_boite; }

}  // namespace webview2

// Returns true only when the window was created and no step recorded a failure. The argument count
// and vector are not used on this platform.
bool lancer_shell(int&, char**&, const ContexteApplication& contexte, const OptionsShell& options) {
  using namespace webview2;
  // Without an installed runtime, the user is told and no window is created.
  const auto runtime = trouver_runtime();
  if (!runtime) {
    afficheur(std::string(message_runtime_absent));
    return false;
  }
  // WebView2 wants a single-threaded apartment on the window's thread.
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  Shell shell{contexte, options};
  if (options.developpement) shell.origine_developpement = std::string(configuration::source_developpement);
  // Created before the window, so message_recu always finds a work queue.
  shell.travaux = std::make_unique<FileTravaux>(4);
  shell.fenetre = creer_fenetre(shell);
  if (!shell.fenetre) {
    // No window (a desktop without a display driver, a session closing):
    // the user is told, with the system's code, instead of nothing at all.
    const DWORD erreur = ::GetLastError();
    // A failure with no Win32 error code still produces a failed HRESULT, so the user is always
    // told something.
    shell.echec = erreur != 0 ? HRESULT_FROM_WIN32(erreur) : E_FAIL;
  }
  bool demarre = shell.fenetre != nullptr;
  if (demarre) {
    ::ShowWindow(shell.fenetre, SW_SHOWDEFAULT);
    ::UpdateWindow(shell.fenetre);
    // The web view's lasting storage (IndexedDB included) under the application's data folder.
    const auto donnees = options.dossier_donnees / L"webview";
    std::error_code ec;
    // Errors land in ec instead of throwing.
    std::filesystem::create_directories(donnees, ec);
    Shell* s = &shell;
    Ref<EnvironnementCree> fini;
    fini.p = rappel<EnvironnementCree, IID_EnvironnementCree, HRESULT, Environnement*>(
        [s](HRESULT r, Environnement* e) { return environnement_cree(*s, r, e); });
    // A failure here destroys the window at once; the loop below then ends on the quit message
    // that WM_DESTROY posts.
    const HRESULT hr = creer_environnement(*runtime, donnees, fini.p);
    if (FAILED(hr)) {
      shell.echec = hr;
      ::DestroyWindow(shell.fenetre);
    }
    MSG message;
    // GetMessageW returns -1 on error and 0 on WM_QUIT, and both end the loop.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
  if (FAILED(shell.echec)) {
    afficheur(message_demarrage_impossible(shell.echec));
    demarre = false;
  }
  // Workers finish their commands before the state they use goes away.
  shell.travaux.reset();
  // Answers still queued for the window hold text of their own.
  MSG reste;
  // Runs after the workers have stopped, so no answer can be posted after the drain. Each removed
  // message owns its text.
  while (::PeekMessageW(&reste, nullptr, message_reponse, message_reponse, PM_REMOVE))
    delete reinterpret_cast<std::wstring*>(reste.lParam);
  // The view is released first, then the controller and the environment, all before COM is
  // uninitialised.
  shell.vue.reset();
  shell.controleur.reset();
  shell.environnement.reset();
  ::UnregisterClassW(classe_fenetre, ::GetModuleHandleW(nullptr));
  if (SUCCEEDED(com)) ::CoUninitialize();
  return demarre;
}

}  // namespace korvel
