export declare const CIBLE: string;
export declare function genererSource(): string;
