// A stand-in for the WebView2 Runtime's browser DLL, for the window's tests
// under wine. It exports the entry point the loader calls, hands out an
// environment, a controller and a web view, and once the window navigates,
// plays a fixed scene through the handlers the shell registered: navigations,
// new windows, asset requests and bridge messages. What the shell did and
// answered is written, one line each, to the file named by
// KORVEL_FAUX_JOURNAL; the window is closed once every answer came back.
#include <shlwapi.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "shell/webview2/interfaces.hpp"

using namespace korvel::webview2;

namespace {

// Measures first: n counts the terminator, so the string gets n - 1 bytes, and the second call's
// terminator lands on the string's own final null. A null pointer, or a failed measure (n of 0),
// gives an empty string.
std::string utf8(const wchar_t* texte) {
  if (!texte) return {};
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, texte, -1, nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
  if (n > 1) ::WideCharToMultiByte(CP_UTF8, 0, texte, -1, s.data(), n, nullptr, nullptr);
  return s;
}

// Does the same conversion in the other direction, for the texts that the COM getters hand back to
// the shell.
std::wstring utf16(const std::string& texte) {
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, texte.c_str(), -1, nullptr, 0);
  std::wstring s(static_cast<std::size_t>(n > 0 ? n - 1 : 0), L'\0');
  if (n > 1) ::MultiByteToWideChar(CP_UTF8, 0, texte.c_str(), -1, s.data(), n);
  return s;
}

// COM string out-parameters must come from CoTaskMemAlloc so that the caller can free them with
// CoTaskMemFree. The copy includes the terminator.
LPWSTR copie_com(const std::string& texte) {
  const std::wstring w = utf16(texte);
  auto* p = static_cast<LPWSTR>(::CoTaskMemAlloc((w.size() + 1) * sizeof(wchar_t)));
  std::copy(w.c_str(), w.c_str() + w.size() + 1, p);
  return p;
}

// Read from the process itself: the C runtime's copy of the environment
// does not see what the test set after start-up.
std::wstring variable(const wchar_t* nom) {
  // A result of 0 means the variable is unset or empty, and a result of 32768 or more means the
  // buffer was too small; both cases give an empty string.
  wchar_t valeur[32768];
  const DWORD n = ::GetEnvironmentVariableW(nom, valeur, 32768);
  return n > 0 && n < 32768 ? std::wstring(valeur, n) : std::wstring();
}

// Opens and closes the file for each line, so every line is already on disk when the test reads
// the journal. With no KORVEL_FAUX_JOURNAL set, nothing is written.
void noter(const std::string& ligne) {
  const std::wstring chemin = variable(L"KORVEL_FAUX_JOURNAL");
  if (chemin.empty()) return;
  if (FILE* f = ::_wfopen(chemin.c_str(), L"ab")) {
    std::fprintf(f, "%s\n", ligne.c_str());
    std::fclose(f);
  }
}

// Work the runtime does "later", on the window thread's message loop.
std::deque<std::function<void()>> a_faire;
// Kills its one-shot timer first, then drains the whole queue. The loop re-checks the queue on
// each pass, so work that a task queues during the drain also runs now; timers armed for that work
// later find the queue empty.
void CALLBACK tic(HWND, UINT, UINT_PTR minuteur, DWORD) {
  ::KillTimer(nullptr, minuteur);
  while (!a_faire.empty()) {
    auto f = std::move(a_faire.front());
    a_faire.pop_front();
    f();
  }
}
// The timer has no window, so its message goes to the calling thread's queue. f therefore runs
// from that thread's message loop only after the current call has returned, the way a runtime
// completes asynchronous work.
void plus_tard(std::function<void()> f) {
  a_faire.push_back(std::move(f));
  ::SetTimer(nullptr, 0, 1, tic);
}

// Each object starts with one reference owned by its creator and deletes itself when the count
// reaches zero. QueryInterface returns the object as I, whatever IID is asked for.
template <class I>
class Objet : public I {
 public:
  virtual ~Objet() = default;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** p) override {
    *p = static_cast<I*>(this);
    this->AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++n_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG n = --n_;
    if (!n) delete this;
    return n;
  }

 private:
  std::atomic<ULONG> n_{1};
};

// Each setting the shell writes becomes a journal line "reglage <name>=0" or "=1", which the
// window test then checks.
struct FauxReglages : Objet<Reglages> {
  HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL v) override { return note("messages", v); }
  HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL v) override { return note("barre_etat", v); }
  HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL v) override { return note("outils_dev", v); }
  HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL v) override { return note("objets_hote", v); }
  HRESULT note(const char* nom, BOOL v) {
    noter(std::string("reglage ") + nom + "=" + (v ? "1" : "0"));
    return S_OK;
  }
};

// The shell refuses a navigation through put_Cancel; jouer reads annule back after Invoke to log
// whether it was permitted or refused.
struct FauxArgsNavigation : Objet<ArgsNavigation> {
  std::string adresse;
  BOOL annule = FALSE;
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* a) override { return *a = copie_com(adresse), S_OK; }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL v) override { return annule = v, S_OK; }
};

// Offers the same address every time. The shell refuses the new window by setting Handled, which
// jouer logs as "refusee".
struct FauxArgsNouvelleFenetre : Objet<ArgsNouvelleFenetre> {
  BOOL traite = FALSE;
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* a) override { return *a = copie_com("https://wa.me/33600000000"), S_OK; }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL v) override { return traite = v, S_OK; }
};

struct FauxRequete : Objet<RequeteRessource> {
  std::string adresse;
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* a) override { return *a = copie_com(adresse), S_OK; }
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* m) override { return *m = copie_com("GET"), S_OK; }
};

// Owns one reference to the content stream and gives an extra reference to each get_Content
// caller. jouer reads flux, statut, raison and entetes directly.
struct FauxReponse : Objet<ReponseWeb> {
  IStream* flux = nullptr;
  int statut = 0;
  std::string raison, entetes;
  ~FauxReponse() override {
    if (flux) flux->Release();
  }
  HRESULT STDMETHODCALLTYPE get_Content(IStream** c) override {
    if (flux) flux->AddRef();
    return *c = flux, S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_StatusCode(int* s) override { return *s = statut, S_OK; }
};

// Owns its request from construction. put_Response keeps a reference and casts it to FauxReponse,
// which holds because responses here come only from CreateWebResourceResponse.
struct FauxArgsRessource : Objet<ArgsRessource> {
  FauxRequete* requete = new FauxRequete;
  FauxReponse* reponse = nullptr;
  ~FauxArgsRessource() override {
    requete->Release();
    if (reponse) reponse->Release();
  }
  HRESULT STDMETHODCALLTYPE get_Request(RequeteRessource** r) override {
    requete->AddRef();
    return *r = requete, S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Response(ReponseWeb* r) override {
    r->AddRef();
    reponse = static_cast<FauxReponse*>(r);
    return S_OK;
  }
};

struct FauxArgsMessage : Objet<ArgsMessage> {
  std::string source, json;
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* s) override { return *s = copie_com(source), S_OK; }
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* j) override { return *j = copie_com(json), S_OK; }
};

// The origin the scene uses for its own pages, messages and assets; it is the same text the
// protocol test pins.
constexpr const char* origine = "https://vestora.korvel.example";

// Messages of the scene and how many answers they call for.
const std::vector<std::pair<std::string, std::string>> messages = {
    {std::string(origine) + "/index.html", R"({"id":1,"commande":"echo","args":{"texte":"Modèle été"}})"},
    {std::string(origine) + "/index.html", R"({"id":"deux","commande":"echec","args":{}})"},
    {std::string(origine) + "/index.html", R"({"id":3,"commande":"inconnue"})"},
    {std::string(origine) + "/index.html", R"({"id":4,"commande":"echo","args":[1]})"},
    {std::string(origine) + "/index.html", R"({"commande":"echo","args":{}})"},  // no id: no answer
    {std::string(origine) + "/index.html", R"("texte seul")"},                   // no answer
    {"https://autre.example/", R"({"id":5,"commande":"echo","args":{}})"},
    {"https://vestora.korvel.example.autre.example/", R"({"id":6,"commande":"echo","args":{}})"},
};
// Of the eight scene messages, the one without an id and the bare string get no answer, which
// leaves 6. Reaching this count is what closes the window.
constexpr int reponses_attendues = 6;

// Keeps one reference to each handler the shell registers, counts the answers it receives and
// plays the scene only once.
struct FauxVue : Objet<VueWeb> {
  HWND parent = nullptr;
  GestionNavigation* navigation = nullptr;
  GestionNouvelleFenetre* fenetres = nullptr;
  GestionMessage* messages_page = nullptr;
  GestionRessource* ressources = nullptr;
  int reponses = 0;
  bool scene_jouee = false;

  ~FauxVue() override {
    for (IUnknown* g : std::initializer_list<IUnknown*>{navigation, fenetres, messages_page, ressources})
      if (g) g->Release();
  }
  // Each call builds new settings, and the only reference goes to the caller.
  HRESULT STDMETHODCALLTYPE get_Settings(Reglages** r) override { return *r = new FauxReglages, S_OK; }
  // Only the first navigation schedules the scene, and it runs after Navigate has returned to the
  // shell. The AddRef keeps the view alive until jouer has finished, even if the controller has
  // released it meanwhile.
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR adresse) override {
    noter("navigue " + utf8(adresse));
    if (!scene_jouee) {
      scene_jouee = true;
      AddRef();
      plus_tard([this] {
        jouer();
        Release();
      });
    }
    return S_OK;
  }
  template <class G>
  HRESULT garder(G*& place, G* g, JetonEvenement* j) {
    g->AddRef();
    if (place) place->Release();
    place = g;
    j->valeur = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_NavigationStarting(GestionNavigation* g, JetonEvenement* j) override {
    return garder(navigation, g, j);
  }
  // Accepted, but the handler is not kept, so the scene never calls frame navigation handlers.
  HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(GestionNavigation*, JetonEvenement*) override { return S_OK; }
  // Logs whether the script installs window.__KORVEL_HOST__ and completes the shell's callback
  // later with S_OK and id "1". The reference taken here keeps the callback alive until then.
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(LPCWSTR script, ScriptAjoute* fini) override {
    const std::string s = utf8(script);
    noter("script " + std::string(s.find("window.__KORVEL_HOST__") != std::string::npos ? "pont" : "autre"));
    fini->AddRef();
    plus_tard([fini] {
      fini->Invoke(S_OK, L"1");
      fini->Release();
    });
    return S_OK;
  }
  // Logs every answer; the sixth one posts WM_CLOSE to the parent window.
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) override {
    noter("reponse " + utf8(json));
    if (++reponses == reponses_attendues) ::PostMessageW(parent, WM_CLOSE, 0, 0);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(GestionMessage* g, JetonEvenement* j) override {
    return garder(messages_page, g, j);
  }
  HRESULT STDMETHODCALLTYPE add_NewWindowRequested(GestionNouvelleFenetre* g, JetonEvenement* j) override {
    return garder(fenetres, g, j);
  }
  HRESULT STDMETHODCALLTYPE add_WebResourceRequested(GestionRessource* g, JetonEvenement* j) override {
    return garder(ressources, g, j);
  }
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR adresse, int contexte) override {
    noter("filtre " + utf8(adresse) + " " + std::to_string(contexte));
    return S_OK;
  }

  // Runs from the timer and calls each kept handler synchronously, reading its effect right after:
  // eight navigations, one new window, four asset requests, then the bridge messages. If any
  // handler is missing, it logs this and closes the window, so the test does not wait forever.
  void jouer() {
    if (!navigation || !fenetres || !messages_page || !ressources) {
      noter("gestionnaires manquants");
      ::PostMessageW(parent, WM_CLOSE, 0, 0);
      return;
    }
    for (const char* adresse :
         {"https://vestora.korvel.example/index.html", "https://vestora.korvel.example/#/commandes", "about:blank",
          "https://wa.me/33600000000", "http://vestora.korvel.example/index.html",
          "https://vestora.korvel.example.autre.example/", "file:///C:/Windows/win.ini", "javascript:alert(1)"}) {
      auto* a = new FauxArgsNavigation;
      a->adresse = adresse;
      navigation->Invoke(this, a);
      noter(std::string("navigation ") + adresse + (a->annule ? " refusee" : " permise"));
      a->Release();
    }
    auto* f = new FauxArgsNouvelleFenetre;
    fenetres->Invoke(this, f);
    noter(std::string("nouvelle_fenetre ") + (f->traite ? "refusee" : "ouverte"));
    f->Release();

    for (const char* adresse :
         {"https://vestora.korvel.example/index.html", "https://vestora.korvel.example/?x=1",
          "https://vestora.korvel.example/absent.js", "https://vestora.korvel.example/../secret.txt"}) {
      // Each asset request starts without a response; the shell either sets one through
      // put_Response or leaves it empty.
      auto* a = new FauxArgsRessource;
      a->requete->adresse = adresse;
      ressources->Invoke(this, a);
      if (!a->reponse) {
        noter(std::string("ressource ") + adresse + " sans_reponse");
      } else {
        std::string contenu;
        char tampon[4096];
        ULONG lus = 0;
        LARGE_INTEGER debut{};
        // Rewinds to the start so the whole body is read, whatever position the stream was left
        // at.
        a->reponse->flux->Seek(debut, STREAM_SEEK_SET, nullptr);
        while (SUCCEEDED(a->reponse->flux->Read(tampon, sizeof tampon, &lus)) && lus > 0) contenu.append(tampon, lus);
        // Turns each \r into | and each \n into a space so all headers fit on one journal line:
        // "A: 1\r\nB: 2" becomes "A: 1| B: 2".
        std::string entetes = a->reponse->entetes;
        for (auto& c : entetes)
          if (c == '\r') c = '|';
        for (auto& c : entetes)
          if (c == '\n') c = ' ';
        noter(std::string("ressource ") + adresse + " " + std::to_string(a->reponse->statut) + " " +
              a->reponse->raison + " [" + entetes + "] " + contenu);
      }
      a->Release();
    }

    // Bridge messages go last, and their answers come back through PostWebMessageAsJson.
    for (const auto& [source, json] : messages) {
      auto* a = new FauxArgsMessage;
      a->source = source;
      a->json = json;
      messages_page->Invoke(this, a);
      a->Release();
    }
  }
};

// Owns the view for its whole life; get_CoreWebView2 hands out extra references to it.
struct FauxControleur : Objet<Controleur> {
  FauxVue* vue = new FauxVue;
  bool bornes_notees = false;
  ~FauxControleur() override { vue->Release(); }
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL v) override {
    noter(std::string("visible=") + (v ? "1" : "0"));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT r) override {
    // Logs only the first rectangle with positive width and height; empty rectangles and later
    // calls are ignored.
    if (!bornes_notees && r.right > r.left && r.bottom > r.top) {
      bornes_notees = true;
      noter("bornes non vides");
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE MoveFocus(int) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Close() override {
    noter("controleur ferme");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(VueWeb** v) override {
    vue->AddRef();
    return *v = vue, S_OK;
  }
};

struct FauxEnvironnement : Objet<Environnement> {
  // Logs the parent window's title and visibility when the controller is asked for, then creates
  // the controller later. The view learns the parent so that it can close it, and the local
  // reference is dropped after Invoke, leaving the shell's own.
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(HWND parent, ControleurCree* fini) override {
    wchar_t titre[256] = {};
    ::GetWindowTextW(parent, titre, 256);
    noter("fenetre \"" + utf8(titre) + "\" visible=" + (::IsWindowVisible(parent) ? "1" : "0"));
    fini->AddRef();
    plus_tard([parent, fini] {
      auto* c = new FauxControleur;
      c->vue->parent = parent;
      fini->Invoke(S_OK, c);
      fini->Release();
      c->Release();
    });
    return S_OK;
  }
  // The response adds its own reference to the stream and keeps the reason and headers as UTF-8
  // for the log; the caller receives the only reference to the response.
  HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* contenu, int statut, LPCWSTR raison, LPCWSTR entetes,
                                                      ReponseWeb** sortie) override {
    auto* r = new FauxReponse;
    if (contenu) contenu->AddRef();
    r->flux = contenu;
    r->statut = statut;
    r->raison = utf8(raison);
    r->entetes = utf8(entetes);
    *sortie = r;
    return S_OK;
  }
};

}  // namespace

// Logs the type and the user data folder. It fails at once with E_ACCESSDENIED when
// KORVEL_FAUX_REFUS holds any value; otherwise it hands over a new environment later, from the
// message loop.
extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE
    CreateWebViewEnvironmentWithOptionsInternal(bool, int type, LPCWSTR donnees, IUnknown*, EnvironnementCree* fini) {
  noter("environnement type=" + std::to_string(type) + " donnees=" + utf8(donnees));
  if (!variable(L"KORVEL_FAUX_REFUS").empty()) return E_ACCESSDENIED;
  fini->AddRef();
  plus_tard([fini] {
    auto* e = new FauxEnvironnement;
    fini->Invoke(S_OK, e);
    fini->Release();
    e->Release();
  });
  return S_OK;
}
