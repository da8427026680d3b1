import { APPLICATION } from '../core/application';

// Name shown at the top of the access cards (assistant, lock screen).
export const NOM_APPLICATION = APPLICATION.nom;
