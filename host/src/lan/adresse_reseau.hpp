#pragma once
// Which address of this machine the other devices of the workshop can reach.
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// IPv4 in dotted decimal, not 0.0.0.0, not loopback, not link-local.
bool adresse_annoncable(std::string_view ipv4);

// For each probe in turn, "connects" a UDP socket to it (nothing is sent) and
// keeps the local address the system picked; 127.0.0.1 when none will do.
std::string adresse_locale(const std::vector<std::string>& sondes);

}  // namespace korvel
