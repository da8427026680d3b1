// Name shown at the top of the access cards (assistant, lock screen).
export const NOM_APPLICATION = 'KORVEL Vestora';
