// Payment means offered by the order and cash-book modules.
export const MODES_PAIEMENT = [
  'Espèces',
  'MTN Mobile Money',
  'Airtel Money',
  'Orange Money',
  'Wave',
] as const;
