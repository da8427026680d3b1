// Time texts shared by the whole interface.

/** ISO 8601 UTC with milliseconds and Z: 2026-11-29T08:15:42.123Z. */
export function horodatageIso(instant: Date | number = Date.now()): string {
  return new Date(instant).toISOString();
}

/** Today's date as JJ/MM/AAAA in the device's local calendar. */
export function dateDuJour(maintenant: Date = new Date()): string {
  const jj = String(maintenant.getDate()).padStart(2, '0');
  const mm = String(maintenant.getMonth() + 1).padStart(2, '0');
  const aaaa = String(maintenant.getFullYear()).padStart(4, '0');
  return `${jj}/${mm}/${aaaa}`;
}
