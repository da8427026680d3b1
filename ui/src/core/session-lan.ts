// A secondary device connected to the principal's LAN server, as the server
// lists it: read by the LAN wrappers and shown by the team screen's card.

export interface SessionLan {
  token: string;
  identifiant: string;
  nom_complet: string;
  role: string;
  device_label: string;
  derniere_activite_ms: number;
  [champ: string]: unknown;
}
