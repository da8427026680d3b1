/*
 * Finds an IPv4 address of this machine worth announcing on the local network. For each probe in
 * turn, it lets the system pick the source address toward that probe, then filters out
 * unspecified, loopback and link-local results.
 */
#include "lan/adresse_reseau.hpp"

#include <asio.hpp>

namespace korvel {

bool adresse_annoncable(std::string_view ipv4) {
  asio::error_code ec;
  const auto a = asio::ip::make_address_v4(std::string(ipv4), ec);
  if (ec) return false;
  const auto octets = a.to_bytes();
  // Any 127.x.x.x address is loopback, not only 127.0.0.1.
  if (a.is_unspecified() || octets[0] == 127) return false;
  return !(octets[0] == 169 && octets[1] == 254);
}

std::string adresse_locale(const std::vector<std::string>& sondes) {
  for (const auto& sonde : sondes) {
    asio::error_code ec;
    const auto cible = asio::ip::make_address_v4(sonde, ec);
    if (ec) continue;
    asio::io_context contexte;
    asio::ip::udp::socket s(contexte);
    s.open(asio::ip::udp::v4(), ec);
    if (ec) continue;
    s.bind({asio::ip::address_v4::any(), 0}, ec);
    if (ec) continue;
    s.connect({cible, 80}, ec);
    if (ec) continue;
    const auto locale = s.local_endpoint(ec);
    if (ec || !locale.address().is_v4()) continue;
    const auto texte = locale.address().to_v4().to_string();
    if (adresse_annoncable(texte)) return texte;
  }
  return "127.0.0.1";
}

}  // namespace korvel
