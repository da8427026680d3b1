// The Windows window's decisions, checked on every build.
#include <gtest/gtest.h>

#include "shell/webview2/protocole.hpp"

namespace korvel::webview2 {
namespace {

// IndexedDB belongs to the origin: changing it would leave every workshop's
// records behind in the old one.
TEST(WebView2Protocole, OrigineFixe) {
  EXPECT_EQ(origine, "https://vestora.korvel.example");
  EXPECT_EQ(filtre_ressources, "https://vestora.korvel.example/*");
}

// The check requires the exact scheme and host, ended by the end of the text or a "/". A longer
// host that starts with the origin, a shorter host, plain http, the origin appearing only in a
// query, and an empty source are all refused.
TEST(WebView2Protocole, SourcesAutorisees) {
  const struct {
    const char* source;
    bool autorisee;
  } cas[] = {{"https://vestora.korvel.example/index.html", true},
             {"https://vestora.korvel.example/", true},
             {"https://vestora.korvel.example", true},
             {"https://vestora.korvel.example.evil.example/", false},
             {"https://vestora.korvel.exampl/", false},
             {"http://vestora.korvel.example/", false},
             {"https://evil.example/?https://vestora.korvel.example/", false},
             {"", false}};
  for (const auto& c : cas) EXPECT_EQ(source_autorisee(c.source), c.autorisee) << c.source;
  // Navigation also admits a blob: address whose inner origin is the allowed one, and a data:
  // address, while an about: address such as about:srcdoc2 is refused.
  EXPECT_TRUE(navigation_permise("blob:https://vestora.korvel.example/6c1d"));
  EXPECT_FALSE(navigation_permise("blob:https://evil.example/6c1d"));
  EXPECT_TRUE(navigation_permise("data:text/html,x"));
  EXPECT_FALSE(navigation_permise("about:srcdoc2"));
}

TEST(WebView2Protocole, DemandesEtReponsesDuPont) {
  // The id is kept as a JSON value, and the message is the request without its id; the other
  // members keep their order and their non-ASCII text.
  auto d = lire_demande(R"({"id":7,"commande":"etat_serveur_wifi","args":{"a":"é"}})");
  ASSERT_TRUE(d);
  EXPECT_EQ(boost::json::serialize(d->id), "7");
  EXPECT_EQ(d->message, R"({"commande":"etat_serveur_wifi","args":{"a":"é"}})");
  ASSERT_TRUE(lire_demande(R"({"id":"a1","commande":"x"})"));
  // A request gets no answer when its id is missing, null, a fractional number or an object, or
  // when the text is not a JSON object at all. A string id such as "a1" is accepted.
  for (const char* sans_reponse : {R"({"commande":"x"})", R"({"id":1.5,"commande":"x"})", R"({"id":null})", "[1]",
                                   "pas du json", R"({"id":{"x":1}})"})
    EXPECT_FALSE(lire_demande(sans_reponse)) << sans_reponse;

  // An answer writes id first, then ok, then either valeur or erreur. Backslashes are escaped once
  // by JSON, accents are written as they are, and a null success value still appears as
  // "valeur":null.
  EXPECT_EQ(reponse_pont(7, ResultatCommande::succes(boost::json::value("C:\\Users\\Aïcha\\a.pdf"))),
            R"({"id":7,"ok":true,"valeur":"C:\\Users\\Aïcha\\a.pdf"})");
  EXPECT_EQ(reponse_pont("a1", ResultatCommande::echec("Caractère base64 invalide")),
            R"({"id":"a1","ok":false,"erreur":"Caractère base64 invalide"})");
  EXPECT_EQ(reponse_pont(2, ResultatCommande::succes(nullptr)), R"({"id":2,"ok":true,"valeur":null})");
}

}  // namespace
}  // namespace korvel::webview2
