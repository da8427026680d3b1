// Linux shell: GTK 3 window + WebKitGTK web view.
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/configuration.hpp"
#include "commands/appel_corps.hpp"
#include "commands/assemblage_corps.hpp"
#include "shell/file_travaux.hpp"
#include "shell/shell.hpp"
#include "shell/taille_fenetre.hpp"

namespace korvel {
// Table of compressed embedded scripts; script_pont searches it for the bridge script that is
// injected into every page.
TableRessources table_script_pont();

namespace {

// The URI scheme registered on the web context; servir_ressource answers every request made on it.
constexpr const char* schema = "korvel";
// Outside development this is the prefix that pages must start with. lire_appel_corps is always
// given this value, so body calls only come from pages the application serves itself.
constexpr const char* origine_app = "korvel://app/";
// Name of the script message handler the bridge posts on; message_recu receives each message sent
// on it.
constexpr const char* nom_canal = "korvel";
// Used as GLib's program name and as the application name reported to automation sessions.
constexpr const char* nom_application = "korvel-vestora";

// State shared by every callback. Its address is passed as user data to each signal and the scheme
// handler, so it must stay alive until gtk_main returns.
struct Shell {
  // Holds the command table and embedded resources; worker threads read it while running commands.
  const ContexteApplication& contexte;
  OptionsShell options;
  GtkWidget* fenetre = nullptr;
  WebKitWebView* vue = nullptr;
  // Compared as a string prefix by message_recu, decider and orientation_annoncee.
  std::string origine;  // pages allowed to call the host
  // Worker queue for commands. It is reset before lancer_shell returns, so pending jobs finish
  // while the Shell is still valid.
  std::unique_ptr<FileTravaux> travaux;
  // Orientation the page announced for the next print.
  GtkPageOrientation orientation_impression = GTK_PAGE_ORIENTATION_PORTRAIT;
  // Test aid: prints go straight to this PDF file, the dialog accepted unseen.
  std::string impression_vers_pdf;
  // Large bodies the page sends in parts, put back together.
  AssemblageCorps assemblage;
};

// Drops any parameters after ';'. For example, "application/json; charset=utf-8" becomes
// "application/json". Without ';', find returns npos and the whole string is kept.
std::string mime_seul(const std::string& type) { return type.substr(0, type.find(';')); }

// Answers a scheme request with `contenu`, on the main loop.
void repondre_requete(WebKitURISchemeRequest* requete, guint statut, const std::string& type, std::string contenu,
                      bool politique) {
  // The body moves into a heap string owned by the GBytes. The free function deletes it when the
  // last reference goes, so the stream can outlive this function without copying the data.
  auto* garde = new std::string(std::move(contenu));
  GBytes* octets = g_bytes_new_with_free_func(
      garde->data(), garde->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, garde);
  GInputStream* flux = g_memory_input_stream_new_from_bytes(octets);
  // The response length is the byte count of the body.
  WebKitURISchemeResponse* reponse =
      webkit_uri_scheme_response_new(flux, static_cast<gint64>(g_bytes_get_size(octets)));
  webkit_uri_scheme_response_set_status(reponse, statut, nullptr);
  // The response content type is the bare MIME type, while the full type with its charset goes
  // into the Content-Type header.
  webkit_uri_scheme_response_set_content_type(reponse, mime_seul(type).c_str());
  SoupMessageHeaders* entetes = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(entetes, "Content-Type", type.c_str());
  // Embedded resources carry the security policy; JSON answers to body calls are marked no-store
  // instead.
  if (politique)
    soup_message_headers_append(entetes, "Content-Security-Policy",
                                std::string(configuration::politique_securite).c_str());
  else
    soup_message_headers_append(entetes, "Cache-Control", "no-store");
  // nosniff stops the view from guessing a type other than the declared one.
  soup_message_headers_append(entetes, "X-Content-Type-Options", "nosniff");
  webkit_uri_scheme_response_set_http_headers(reponse, entetes);
  webkit_uri_scheme_request_finish_with_response(requete, reponse);
  // Drops this function's references only; the request was finished with the response above.
  g_object_unref(reponse);
  g_object_unref(flux);
  g_bytes_unref(octets);
}

// ---- Commands called with a request body ----
// A file's chunk or a snapshot posted by the page crosses as it is: the body
// is read and the command run on a worker, the small JSON answer given back
// on the main loop.
struct AppelEnCours {
  Shell* shell;
  WebKitURISchemeRequest* requete;
  GInputStream* flux;
  std::optional<std::uint64_t> longueur;
  AppelCorps appel;
  std::string reponse;
};

// Runs once on the main loop and takes ownership of the call, deleting it on return. The HTTP
// status is always 200: success or failure is carried inside the JSON body.
gboolean appel_fini(gpointer donnees) {
  std::unique_ptr<AppelEnCours> a(static_cast<AppelEnCours*>(donnees));
  repondre_requete(a->requete, 200, "application/json; charset=utf-8", std::move(a->reponse), false);
  // The stream is null when the request had no body.
  if (a->flux) g_object_unref(a->flux);
  // Releases the reference taken in appel_par_corps.
  g_object_unref(a->requete);
  return G_SOURCE_REMOVE;
}

// Rejects the call on the main loop before any worker is involved, answering 403 with a JSON
// failure message.
void refuser_appel(WebKitURISchemeRequest* requete, const std::string& message) {
  repondre_requete(requete, 403, "application/json; charset=utf-8",
                   reponse_appel_corps(ResultatCommande::echec(message)), false);
}

// Gathers the method, URI, sending page, Origin header, length and marker header into a
// RequeteCorps. lire_appel_corps checks these against origine_app; only an accepted call is queued
// to a worker.
void appel_par_corps(Shell* shell, WebKitURISchemeRequest* requete) {
  WebKitWebView* vue = webkit_uri_scheme_request_get_web_view(requete);
  // With no view the page address is empty, and lire_appel_corps sees no page.
  const char* page = vue ? webkit_web_view_get_uri(vue) : nullptr;
  const char* uri = webkit_uri_scheme_request_get_uri(requete);
  const char* methode = webkit_uri_scheme_request_get_http_method(requete);
  SoupMessageHeaders* entetes = webkit_uri_scheme_request_get_http_headers(requete);
  const char* origine = entetes ? soup_message_headers_get_one(entetes, "Origin") : nullptr;
  std::optional<std::uint64_t> longueur;
  // A length is known only with Content-Length encoding; chunked or unknown bodies leave it empty
  // for the reader to handle.
  if (entetes && soup_message_headers_get_encoding(entetes) == SOUP_ENCODING_CONTENT_LENGTH)
    longueur = static_cast<std::uint64_t>(soup_message_headers_get_content_length(entetes));
  // Null C strings become empty strings, so RequeteCorps never holds a null pointer.
  RequeteCorps lue{methode ? methode : "",
                   uri ? uri : "",
                   page ? page : "",
                   origine ? std::optional<std::string_view>(origine) : std::nullopt,
                   longueur,
                   entetes && soup_message_headers_get_one(entetes, entete_appel_corps)};
  // Only the page served by the application itself: the development server's page keeps the messages.
  auto appel = lire_appel_corps(lue, origine_app);
  // The error message from lire_appel_corps goes back to the page as a 403.
  if (!appel) return refuser_appel(requete, appel.erreur());
  // The request is referenced so it survives until appel_fini answers it from the main loop.
  auto* a = new AppelEnCours{shell,
                             WEBKIT_URI_SCHEME_REQUEST(g_object_ref(requete)),
                             webkit_uri_scheme_request_get_http_body(requete),
                             longueur,
                             std::move(appel).valeur(),
                             {}};
  // Reading the body blocks, so reading and the command run on a worker; the main loop keeps
  // serving the page meanwhile.
  shell->travaux->soumettre([a]() {
    // Reader handed to the body code. It returns 0 when there is no stream or the stream has
    // ended, and -1 on a read error. read_all fills the buffer unless the stream ends, so a short
    // count means the end was reached.
    const LecteurCorps lire = [a](char* tampon, std::size_t taille) -> std::ptrdiff_t {
      if (!a->flux) return 0;
      gsize lu = 0;
      if (!g_input_stream_read_all(a->flux, tampon, taille, &lu, nullptr, nullptr)) return -1;
      return static_cast<std::ptrdiff_t>(lu);
    };
    // A part that leaves others due is only acknowledged; any other body runs its command.
    auto corps = a->appel.partie ? a->shell->assemblage.recevoir(a->appel, lire, a->longueur)
                                 : std::optional(lire_corps(lire, a->longueur));
    // corps is empty when the assembler keeps a part and still awaits others. Otherwise it holds
    // either the whole body, which runs the command, or an error, which becomes a failure answer.
    if (!corps)
      a->reponse = reponse_partie_recue();
    else
      a->reponse = reponse_appel_corps(
          *corps ? executer_appel_corps(a->shell->contexte.commandes, std::move(a->appel), std::move(*corps).valeur())
                 : ResultatCommande::echec(corps->erreur()));
    // At the main loop's normal priority: an idle source waits behind the page's own work.
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, appel_fini, a, nullptr);
  });
}
// ---- End of commands called with a request body ----

// korvel://app/<chemin> -> the embedded file.
void servir_ressource(WebKitURISchemeRequest* requete, gpointer donnees) {
  // The Shell pointer is the user data given when the scheme was registered.
  auto* shell = static_cast<Shell*>(donnees);
  // A null path is treated as empty.
  std::string chemin = webkit_uri_scheme_request_get_path(requete) ? webkit_uri_scheme_request_get_path(requete) : "";
  // The body-call path is handled before any resource lookup, so it never resolves to a file.
  if (chemin == chemin_appel_corps) return appel_par_corps(shell, requete);
  // An empty path or "/" serves the start page.
  if (chemin.empty() || chemin == "/") chemin = "/index.html";
  // Looks the path up in the embedded resources, with the fallback interface folder given as well.
  auto ressource =
      lire_ressource(shell->contexte.ressources, chemin, std::string(configuration::dossier_interface_secours));
  // A missing resource finishes the request with a GIO not-found error instead of an HTTP
  // response.
  if (!ressource) {
    GError* erreur = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Ressource introuvable : %s", chemin.c_str());
    webkit_uri_scheme_request_finish_error(requete, erreur);
    g_error_free(erreur);
    return;
  }
  // Found resources are answered with 200 and the security policy header.
  repondre_requete(requete, 200, ressource->type, std::move(ressource->contenu), true);
}

// Carries the reply and JS context across to a worker and back; repondre releases both.
struct ReponseCommande {
  WebKitScriptMessageReply* reponse;
  JSCContext* contexte_js;
  // Starts as an empty failure and is overwritten on the worker before repondre runs.
  ResultatCommande resultat;
};

// Back on the main loop: settle the page's promise.
gboolean repondre(gpointer donnees) {
  // Takes ownership; the struct is deleted when this source returns.
  std::unique_ptr<ReponseCommande> r(static_cast<ReponseCommande*>(donnees));
  if (r->resultat.ok()) {
    // The command's value is serialized to JSON text, then parsed by JSC into a value in the
    // page's own context.
    const std::string json = boost::json::serialize(r->resultat.valeur());
    JSCValue* valeur = jsc_value_new_from_json(r->contexte_js, json.c_str());
    webkit_script_message_reply_return_value(r->reponse, valeur);
    g_object_unref(valeur);
  } else {
    // A failure rejects the page's promise with the command's message.
    webkit_script_message_reply_return_error_message(r->reponse, r->resultat.erreur().c_str());
  }
  // Releases the references taken in message_recu.
  webkit_script_message_reply_unref(r->reponse);
  g_object_unref(r->contexte_js);
  return G_SOURCE_REMOVE;
}

// A page message read member by member: text arguments are copied out as
// they are (no JSON text of the whole message, no escaping of a large text),
// a Uint8Array argument travels as the command's bytes, and only the small
// remaining arguments go through JSON. Parsed on a worker thread.
struct MessagePont {
  // A non-empty error makes executer_message fail without running any command.
  std::string erreur;
  std::string commande;
  // Starts as "{"; lire_message appends each JSON member and then the closing brace.
  std::string autres_json = "{";
  // Text arguments as name/text pairs, added to the arguments only after the JSON is parsed.
  std::vector<std::pair<std::string, std::string>> textes;
  // Bytes of the first Uint8Array argument; empty when there is none.
  std::string octets;
};

// A null string from JSC gives an empty std::string.
std::string texte_js(JSCValue* valeur) {
  gchar* t = jsc_value_to_string(valeur);
  std::string s = t ? t : "";
  g_free(t);
  return s;
}

// Called on the main loop while message_recu's lambda is built, because JSC values are read there.
// Only plain C++ strings reach the worker.
MessagePont lire_message(JSCValue* message) {
  MessagePont m;
  // commande is read only when the message is an object.
  JSCValue* commande = jsc_value_is_object(message) ? jsc_value_object_get_property(message, "commande") : nullptr;
  // A missing or non-string command name makes the whole message unreadable.
  if (!commande || !jsc_value_is_string(commande)) {
    if (commande) g_object_unref(commande);
    m.erreur = "Message du pont illisible";
    return m;
  }
  m.commande = texte_js(commande);
  g_object_unref(commande);
  JSCValue* args = jsc_value_object_get_property(message, "args");
  // Without args, the JSON is "{}" and the command runs with no arguments.
  if (jsc_value_is_undefined(args) || jsc_value_is_null(args)) {
    g_object_unref(args);
    m.autres_json += "}";
    return m;
  }
  // args must be a plain object; arrays and typed arrays are refused.
  if (!jsc_value_is_object(args) || jsc_value_is_array(args) || jsc_value_is_typed_array(args)) {
    g_object_unref(args);
    m.erreur = "Arguments de commande invalides";
    return m;
  }
  bool premier = true;
  // Only the first Uint8Array becomes the byte payload; later ones fall through to the JSON
  // branch.
  bool a_octets = false;
  // The loop stops on a null list as well as at the list's end.
  gchar** noms = jsc_value_object_enumerate_properties(args);
  for (gchar** nom = noms; nom && *nom; ++nom) {
    JSCValue* v = jsc_value_object_get_property(args, *nom);
    if (jsc_value_is_string(v)) {
      m.textes.emplace_back(*nom, texte_js(v));
    } else if (jsc_value_is_typed_array(v) && jsc_value_typed_array_get_type(v) == JSC_TYPED_ARRAY_UINT8 && !a_octets) {
      gsize longueur = 0;
      const auto* donnees = static_cast<const char*>(jsc_value_typed_array_get_data(v, &longueur));
      // With no data pointer, octets stays empty.
      if (donnees) m.octets.assign(donnees, longueur);
      a_octets = true;
    } else if (gchar* json = jsc_value_to_json(v, 0)) {
      // undefined has no JSON form and is left out, as JSON.stringify does.
      if (!premier) m.autres_json += ',';
      // Names are escaped through Boost.JSON so quotes in a name keep the text valid. For example,
      // args {a: 1, b: true} give {"a":1,"b":true}.
      m.autres_json += boost::json::serialize(boost::json::string(*nom));
      m.autres_json += ':';
      m.autres_json += json;
      // premier controls the comma, so the first member gets none.
      premier = false;
      g_free(json);
    }
    g_object_unref(v);
  }
  g_strfreev(noms);
  g_object_unref(args);
  m.autres_json += "}";
  return m;
}

// Runs on a worker thread. It parses the small JSON, adds each text argument as a JSON string
// without re-escaping, then runs the named command with those arguments and the bytes.
ResultatCommande executer_message(const TableCommandes& commandes, MessagePont& m) {
  if (!m.erreur.empty()) return ResultatCommande::echec(m.erreur);
  boost::system::error_code ec;
  boost::json::value autres = boost::json::parse(m.autres_json, ec);
  // Unparsable JSON or a non-object is reported as invalid arguments.
  if (ec || !autres.is_object()) return ResultatCommande::echec("Arguments de commande invalides");
  auto& args = autres.get_object();
  for (auto& [nom, texte] : m.textes) args[nom] = boost::json::string(texte);
  // Frees the text copies before the command runs.
  m.textes.clear();
  return commandes.executer(m.commande, args, m.octets);
}

// Receives bridge messages on the main loop. It returns TRUE in every case, because the reply is
// either given at once or later from repondre.
gboolean message_recu(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reponse,
                      gpointer donnees) {
  auto* shell = static_cast<Shell*>(donnees);
  // Only the application's own pages may reach the host commands.
  const char* uri = webkit_web_view_get_uri(shell->vue);
  if (!uri || std::string_view(uri).rfind(shell->origine, 0) != 0) {
    webkit_script_message_reply_return_error_message(reponse, "Page non autorisée à appeler l'application");
    return TRUE;
  }
  // References are taken so the reply and the JS context outlive this handler until repondre
  // releases them.
  auto* r = new ReponseCommande{webkit_script_message_reply_ref(reponse),
                                JSC_CONTEXT(g_object_ref(jsc_value_get_context(message))), ResultatCommande::echec("")};
  // m is moved into the lambda, which is mutable because executer_message takes the message by
  // non-const reference.
  shell->travaux->soumettre([shell, r, m = lire_message(message)]() mutable {
    r->resultat = executer_message(shell->contexte.commandes, m);
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, repondre, r, nullptr);
  });
  return TRUE;
}

// The window only ever shows the application: other addresses go through the
// host command that opens them in the system's browser.
gboolean decider(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer donnees) {
  // New-window requests are always dropped; other navigations are allowed only for the origin and
  // the about:, data: and blob: schemes.
  auto* shell = static_cast<Shell*>(donnees);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  // Response and other decisions keep WebKit's default handling.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string_view u = uri ? uri : "";
  const bool permise = u.rfind(shell->origine, 0) == 0 || u.rfind("about:", 0) == 0 || u.rfind("data:", 0) == 0 ||
                       u.rfind("blob:", 0) == 0;
  // Any other address is ignored, so the window keeps its current page.
  if (!permise) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  // FALSE lets WebKit's default policy go ahead with the allowed navigation.
  return FALSE;
}

// ---- Printing ----
// WebKitGTK ignores the page rule's size: the page announces the orientation
// of the document it prints on its own channel, and the paper is turned in
// the page setup the print dialog opens with.
constexpr const char* canal_impression = "korvelImpression";

// A4 in the orientation asked, for the dialog and the print job alike; with a
// file name (test aid), the job writes that PDF file instead of a printer.
void preparer_operation(WebKitPrintOperation* operation, GtkPageOrientation orientation, const std::string& fichier) {
  // The same A4 paper object is used for both the page setup and the print settings, so the dialog
  // and the job agree.
  GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
  GtkPageSetup* mise_en_page = gtk_page_setup_new();
  // Default margins for A4 come with the paper size.
  gtk_page_setup_set_paper_size_and_default_margins(mise_en_page, a4);
  gtk_page_setup_set_orientation(mise_en_page, orientation);
  webkit_print_operation_set_page_setup(operation, mise_en_page);

  GtkPrintSettings* reglages = webkit_print_operation_get_print_settings(operation);
  // Works on a copy or a new object, so this function owns exactly one reference to release.
  reglages = reglages ? gtk_print_settings_copy(reglages) : gtk_print_settings_new();
  gtk_print_settings_set_paper_size(reglages, a4);
  gtk_print_settings_set_orientation(reglages, orientation);
  if (!fichier.empty()) {
    // If the file name cannot become a URI, the settings stay aimed at a normal printer.
    if (gchar* uri = g_filename_to_uri(fichier.c_str(), nullptr, nullptr)) {
      // The printer name is translated through GTK's own domain so it matches the file printer's
      // name in the current locale.
      gtk_print_settings_set_printer(reglages, g_dgettext("gtk30", "Print to File"));
      gtk_print_settings_set(reglages, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
      gtk_print_settings_set(reglages, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
      g_free(uri);
    }
  }
  webkit_print_operation_set_print_settings(operation, reglages);
  g_object_unref(reglages);
  g_object_unref(mise_en_page);
  gtk_paper_size_free(a4);
}

// Test aid (KORVEL_IMPRESSION_PDF): WebKit ignores window.print() in a page
// driven by automation, so the frame the page is about to print is printed
// from a second, undriven view through the same operation and page setup.
struct ImpressionTest {
  // Held for impression_test_page's use of the main view's context and the PDF path.
  Shell* shell;
  GtkPageOrientation orientation;
  // Offscreen window holding the second view; created in impression_test_page and destroyed when
  // printing finishes.
  GtkWidget* fenetre = nullptr;
};

// Called when the test print finishes. It destroys the offscreen window with its view, drops the
// operation created in impression_test_chargee and frees the test state.
void impression_test_finie(WebKitPrintOperation* operation, gpointer donnees) {
  auto* t = static_cast<ImpressionTest*>(donnees);
  gtk_widget_destroy(t->fenetre);
  g_object_unref(operation);
  delete t;
}

// Waits for the second view's load to finish. The handler is disconnected first, so later load
// events cannot start a second print.
void impression_test_chargee(WebKitWebView* vue, WebKitLoadEvent evenement, gpointer donnees) {
  if (evenement != WEBKIT_LOAD_FINISHED) return;
  auto* t = static_cast<ImpressionTest*>(donnees);
  g_signal_handlers_disconnect_by_func(vue, reinterpret_cast<gpointer>(impression_test_chargee), donnees);
  // This reference is released in impression_test_finie.
  WebKitPrintOperation* operation = webkit_print_operation_new(vue);
  preparer_operation(operation, t->orientation, t->shell->impression_vers_pdf);
  g_signal_connect(operation, "finished", G_CALLBACK(impression_test_finie), t);
  // Prints with the settings from preparer_operation, aimed at the PDF file.
  webkit_print_operation_print(operation);
}

// Receives the printed frame's HTML. A failed script, a non-string result or a missing frame frees
// the test state and prints nothing.
void impression_test_page(GObject* vue, GAsyncResult* resultat, gpointer donnees) {
  auto* t = static_cast<ImpressionTest*>(donnees);
  JSCValue* valeur = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(vue), resultat, nullptr);
  gchar* html = valeur && jsc_value_is_string(valeur) ? jsc_value_to_string(valeur) : nullptr;
  if (valeur) g_object_unref(valeur);
  if (!html) {
    delete t;
    return;
  }
  // The offscreen window gets a fixed size so the page lays out before printing.
  t->fenetre = gtk_offscreen_window_new();
  gtk_window_set_default_size(GTK_WINDOW(t->fenetre), 1100, 800);
  // Shares the main view's web context, so the same scheme handler and storage serve the copy.
  auto* imprimee = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(webkit_web_view_get_context(t->shell->vue)));
  gtk_container_add(GTK_CONTAINER(t->fenetre), GTK_WIDGET(imprimee));
  gtk_widget_show_all(t->fenetre);
  g_signal_connect(imprimee, "load-changed", G_CALLBACK(impression_test_chargee), t);
  // outerHTML lacks the doctype, so one is prepended to keep standards mode.
  webkit_web_view_load_html(imprimee, (std::string("<!doctype html>") + html).c_str(), "about:blank");
  g_free(html);
}

// Handles the print channel. The orientation is stored only for pages under the origin; every
// message gets an undefined reply so the page's promise always settles.
gboolean orientation_annoncee(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reponse,
                              gpointer donnees) {
  auto* shell = static_cast<Shell*>(donnees);
  const char* uri = webkit_web_view_get_uri(shell->vue);
  if (uri && std::string_view(uri).rfind(shell->origine, 0) == 0 && jsc_value_is_object(message)) {
    JSCValue* valeur = jsc_value_object_get_property(message, "orientation");
    gchar* texte = jsc_value_is_string(valeur) ? jsc_value_to_string(valeur) : nullptr;
    // Any value other than "landscape", including a missing one, gives portrait.
    shell->orientation_impression = texte && std::string_view(texte) == "landscape" ? GTK_PAGE_ORIENTATION_LANDSCAPE
                                                                                    : GTK_PAGE_ORIENTATION_PORTRAIT;
    g_free(texte);
    g_object_unref(valeur);
    // Test mode also prints the announced frame through a second view.
    if (!shell->impression_vers_pdf.empty()) {
      webkit_web_view_evaluate_javascript(
          shell->vue, "document.querySelector('iframe[data-orientation]')?.contentDocument?.documentElement?.outerHTML",
          -1, nullptr, nullptr, nullptr, impression_test_page,
          new ImpressionTest{shell, shell->orientation_impression});
    }
  }
  // The undefined reply is also given when the page is not allowed or the message is malformed.
  JSCValue* rien = jsc_value_new_undefined(jsc_value_get_context(message));
  webkit_script_message_reply_return_value(reponse, rien);
  g_object_unref(rien);
  return TRUE;
}

// Runs on the view's print signal, before the dialog opens, using the last announced orientation.
gboolean impression_demandee(WebKitWebView*, WebKitPrintOperation* operation, gpointer donnees) {
  auto* shell = static_cast<Shell*>(donnees);
  // An empty file name keeps the dialog on a real printer.
  preparer_operation(operation, shell->orientation_impression, {});
  // An announcement serves one print: a later bare window.print() starts from portrait.
  shell->orientation_impression = GTK_PAGE_ORIENTATION_PORTRAIT;
  // The default handler runs the dialog for the frame that asked to print.
  return FALSE;
}

// Reads the test variable, then wires the orientation channel and the print signal to the Shell
// passed in.
void installer_impression(Shell& shell) {
  // An unset or empty variable leaves printing on the dialog.
  if (const char* fichier = std::getenv("KORVEL_IMPRESSION_PDF"); fichier && *fichier)
    shell.impression_vers_pdf = fichier;
  WebKitUserContentManager* contenu = webkit_web_view_get_user_content_manager(shell.vue);
  g_signal_connect(contenu, (std::string("script-message-with-reply-received::") + canal_impression).c_str(),
                   G_CALLBACK(orientation_annoncee), &shell);
  webkit_user_content_manager_register_script_message_handler_with_reply(contenu, canal_impression, nullptr);
  g_signal_connect(shell.vue, "print", G_CALLBACK(impression_demandee), &shell);
}
// ---- End of printing ----

WebKitWebView* vue_pour_automatisation(WebKitAutomationSession*, gpointer donnees) {
  // Automation drives the existing main view instead of opening a new one.
  return static_cast<Shell*>(donnees)->vue;
}

// Names the application to the automation session and routes its view requests to the main view.
void automatisation_demarree(WebKitWebContext*, WebKitAutomationSession* session, gpointer donnees) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, nom_application);
  webkit_application_info_set_version(info, 1, 0, 1);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(vue_pour_automatisation), donnees);
}

// Time of the first paint as the page saw it, in epoch milliseconds.
constexpr const char* script_premier_affichage = R"js(
  return await new Promise((fini) => {
    const trouver = () => performance.getEntriesByName('first-contentful-paint')[0] ??
                          performance.getEntriesByName('first-paint')[0];
    const deja = trouver();
    if (deja) return fini(performance.timeOrigin + deja.startTime);
    // Without paint timing: two frames after load, something was painted.
    requestAnimationFrame(() => requestAnimationFrame(() => {
      const e = trouver();
      fini(performance.timeOrigin + (e ? e.startTime : performance.now()));
    }));
  });
)js";

// Prints the paint time on stdout, or -1 when the script failed, then destroys the window. The
// destroy handler quits gtk_main, so a measuring run ends after one measurement.
void affichage_mesure(GObject* vue, GAsyncResult* resultat, gpointer donnees) {
  auto* shell = static_cast<Shell*>(donnees);
  JSCValue* valeur = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(vue), resultat, nullptr);
  std::printf("premier_affichage_ms %.0f\n", valeur ? jsc_value_to_double(valeur) : -1.0);
  std::fflush(stdout);
  if (valeur) g_object_unref(valeur);
  gtk_widget_destroy(shell->fenetre);
}

// Every finished load starts a measurement, but the first result closes the window.
void chargement_change(WebKitWebView* vue, WebKitLoadEvent evenement, gpointer donnees) {
  if (evenement != WEBKIT_LOAD_FINISHED) return;
  webkit_web_view_call_async_javascript_function(vue, script_premier_affichage, -1, nullptr, nullptr, nullptr, nullptr,
                                                 affichage_mesure, donnees);
}

using shell::Taille;
using shell::taille_fenetre_initiale;

// Room the window manager takes above the page (title bar and borders); GTK
// only learns it once the window is shown.
constexpr int hauteur_cadre_fenetre = 40;

// Work area of the primary monitor (else the first one), without panels and taskbars.
Taille zone_de_travail() {
  GdkDisplay* ecran = gdk_display_get_default();
  // No display or no monitor gives an empty Taille for taille_fenetre_initiale to handle.
  if (!ecran) return {};
  GdkMonitor* moniteur = gdk_display_get_primary_monitor(ecran);
  // Falls back to monitor 0 when no monitor is marked primary.
  if (!moniteur && gdk_display_get_n_monitors(ecran) > 0) moniteur = gdk_display_get_monitor(ecran, 0);
  if (!moniteur) return {};
  GdkRectangle zone{};
  gdk_monitor_get_workarea(moniteur, &zone);
  return {zone.width, zone.height};
}

// Sets the window icon from the embedded PNG; a missing or undecodable icon leaves GTK's default.
void poser_icone(GtkWindow* fenetre, const ContexteApplication& contexte) {
  auto icone =
      lire_ressource(contexte.ressources, "/icon-256.png", std::string(configuration::dossier_interface_secours));
  if (!icone) return;
  GdkPixbufLoader* chargeur = gdk_pixbuf_loader_new();
  // Both the write and the close must succeed before the pixbuf is used.
  if (gdk_pixbuf_loader_write(chargeur, reinterpret_cast<const guchar*>(icone->contenu.data()), icone->contenu.size(),
                              nullptr) &&
      gdk_pixbuf_loader_close(chargeur, nullptr)) {
    if (GdkPixbuf* image = gdk_pixbuf_loader_get_pixbuf(chargeur)) gtk_window_set_icon(fenetre, image);
  } else {
    // The loader is closed on failure too, before it is released.
    gdk_pixbuf_loader_close(chargeur, nullptr);
  }
  g_object_unref(chargeur);
}

// Returns the decompressed bridge script, or an empty string when it is absent or fails to
// decompress; an empty script is then injected.
std::string script_pont() {
  const auto table = table_script_pont();
  for (const auto& e : table)
    if (e.cle == "/pont.js")
      if (auto s = decompresser(e)) return *s;
  return {};
}

}  // namespace

// Returns false only when GTK cannot start. Otherwise it blocks in gtk_main until the window is
// destroyed, then returns true.
bool lancer_shell(int& argc, char**& argv, const ContexteApplication& contexte, const OptionsShell& options) {
  // Names are set before gtk_init so GTK picks them up.
  g_set_prgname(nom_application);
  g_set_application_name(std::string(configuration::nom_produit).c_str());
  if (!gtk_init_check(&argc, &argv)) return false;

  // The Shell lives on this stack frame; every handler gets its address, which stays valid through
  // gtk_main.
  Shell shell{contexte, options, nullptr, nullptr, {}, nullptr, GTK_PAGE_ORIENTATION_PORTRAIT, {}, {}};
  // In development, pages come from the development server's origin; body calls still accept only
  // origine_app.
  shell.origine = options.developpement ? std::string(configuration::source_developpement) : origine_app;
  // The queue exists before the page loads, so no message can arrive without workers.
  shell.travaux = std::make_unique<FileTravaux>(4);

  // Lasting storage (IndexedDB, local storage) under the application's data folder.
  const auto donnees = (options.dossier_donnees / "webview").string();
  const auto cache = (options.dossier_donnees / "cache").string();
  WebKitWebsiteDataManager* gestionnaire = webkit_website_data_manager_new(
      "base-data-directory", donnees.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* contexte_web = webkit_web_context_new_with_website_data_manager(gestionnaire);
  // The web context keeps its own reference to the data manager.
  g_object_unref(gestionnaire);

  // No destroy notify is given; the Shell outlives the context's use of it.
  webkit_web_context_register_uri_scheme(contexte_web, schema, servir_ressource, &shell, nullptr);
  WebKitSecurityManager* securite = webkit_web_context_get_security_manager(contexte_web);
  // Registered as secure and CORS-enabled, so the app's pages get a secure context and can fetch
  // across the scheme.
  webkit_security_manager_register_uri_scheme_as_secure(securite, schema);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(securite, schema);

  if (options.automatisation) {
    webkit_web_context_set_automation_allowed(contexte_web, TRUE);
    g_signal_connect(contexte_web, "automation-started", G_CALLBACK(automatisation_demarree), &shell);
  }

  WebKitUserContentManager* contenu = webkit_user_content_manager_new();
  const std::string pont = script_pont();
  // Injected into the top frame at document start, so the bridge exists before any page script
  // runs.
  WebKitUserScript* script = webkit_user_script_new(pont.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(contenu, script);
  webkit_user_script_unref(script);
  // The detailed signal name limits this handler to messages on the bridge channel.
  g_signal_connect(contenu, (std::string("script-message-with-reply-received::") + nom_canal).c_str(),
                   G_CALLBACK(message_recu), &shell);
  webkit_user_content_manager_register_script_message_handler_with_reply(contenu, nom_canal, nullptr);

  // The view is built with the context, content manager and automation flag in one call.
  shell.vue =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", contexte_web, "user-content-manager", contenu,
                                   "is-controlled-by-automation", options.automatisation ? TRUE : FALSE, nullptr));
  // The view now holds the content manager.
  g_object_unref(contenu);
  WebKitSettings* reglages = webkit_web_view_get_settings(shell.vue);
  // Developer tools are enabled only in development.
  webkit_settings_set_enable_developer_extras(reglages, options.developpement);
  webkit_settings_set_javascript_can_access_clipboard(reglages, TRUE);
  g_signal_connect(shell.vue, "decide-policy", G_CALLBACK(decider), &shell);
  installer_impression(shell);
  // Measuring mode connects the load handler that ends the run after the first paint.
  if (options.mesurer_affichage) g_signal_connect(shell.vue, "load-changed", G_CALLBACK(chargement_change), &shell);

  shell.fenetre = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(shell.fenetre), std::string(configuration::titre_fenetre).c_str());
  // Computes the starting size from the configured size and minimum, the work area and the frame
  // height.
  const Taille taille = taille_fenetre_initiale({configuration::largeur_fenetre, configuration::hauteur_fenetre},
                                                {configuration::largeur_min, configuration::hauteur_min},
                                                zone_de_travail(), hauteur_cadre_fenetre);
  gtk_window_set_default_size(GTK_WINDOW(shell.fenetre), taille.largeur, taille.hauteur);
  GdkGeometry minimum{};
  minimum.min_width = configuration::largeur_min;
  minimum.min_height = configuration::hauteur_min;
  // The configured minimum is also enforced as a geometry hint.
  gtk_window_set_geometry_hints(GTK_WINDOW(shell.fenetre), nullptr, &minimum, GDK_HINT_MIN_SIZE);
  gtk_widget_set_name(shell.fenetre, std::string(configuration::libelle_fenetre).c_str());
  poser_icone(GTK_WINDOW(shell.fenetre), contexte);
  gtk_container_add(GTK_CONTAINER(shell.fenetre), GTK_WIDGET(shell.vue));
  // Closing the window ends gtk_main.
  g_signal_connect(shell.fenetre, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  // In development the origin alone is loaded; otherwise the configured content path is appended
  // to it.
  const std::string adresse =
      shell.origine + (options.developpement ? "" : std::string(configuration::contenu_fenetre));
  webkit_web_view_load_uri(shell.vue, adresse.c_str());
  gtk_widget_show_all(shell.fenetre);

  gtk_main();

  // Workers finish their commands before the state they use goes away.
  shell.travaux.reset();
  // Releases the context created above, after the workers are gone.
  g_object_unref(contexte_web);
  return true;
}

}  // namespace korvel
