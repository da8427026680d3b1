#pragma once
// What sockets do differently from one system to the other: waiting for
// readiness, not being inherited by programs the application starts,
// cutting a connection from another thread, taking a port back at restart.
#include <chrono>

#include <asio.hpp>

namespace korvel::plateforme {

using DescripteurSocket = asio::ip::tcp::socket::native_handle_type;

// Waits until the socket can be read (or written); false on time-out or error.
bool attendre_socket(DescripteurSocket descripteur, bool lecture, std::chrono::milliseconds delai);

// Programs opened from the application (a viewer for a saved file) must not
// inherit the server's sockets: one still holding the listener would keep
// the port taken, and peers waiting, after the server has stopped.
void garder_pour_soi(DescripteurSocket descripteur);

// Ends both directions, so a thread blocked on the socket wakes up.
void couper_socket(DescripteurSocket descripteur);

// Lets a restart bind the port again while old connections linger in
// TIME_WAIT, where the system allows it without letting another program
// steal a port in use.
void permettre_reprise_port(asio::ip::tcp::acceptor& ecoute);

}  // namespace korvel::plateforme
