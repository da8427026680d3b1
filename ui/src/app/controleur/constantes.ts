import { APPLICATION } from '../../core/application';

export const TEXTE_CHARGEMENT = `Chargement de ${APPLICATION.nom}...`;
